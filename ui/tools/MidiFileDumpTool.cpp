#include "ui/tools/MidiFileDumpTool.h"

#include "midifile/MidiFile.h"
#include "midifile/MidiFileDump.h"
#include "ui/Prompter.h"
#include "ui/tools/FileFilters.h"

void RunMidiFileDump(IPrompter& prompter) {
    const auto path = prompter.ChooseOpenFile({{kMidiFilesFilter, kAllFilesFilter}, "mid", ""});
    if (!path)
        return;
    CMidiReadResult result;
    const std::string text = BuildMidiFileDump(*path, result).GetText();
    // A file cut short is listed as far as it goes, after the reason.
    if (!result.IsGood())
        prompter.ShowError(result.message);
    if (result.isMidiFile)
        prompter.ShowText("MIDI File Dump", text);
}
