#include "ui/tools/MidiFileDumpTool.h"

#include "midifile/MidiFileDump.h"
#include "streams/Exceptions.h"
#include "ui/Prompter.h"
#include "ui/tools/MidiFileCheck.h"

void RunMidiFileDump(IPrompter& prompter) {
    const auto path = prompter.ChooseOpenFile({{kMidiFilesFilter, kAllFilesFilter}, "mid", ""});
    if (!path)
        return;
    std::string text;
    try {
        text = BuildMidiFileDump(*path).GetText();
    } catch (const CMessageException& e) {
        prompter.ShowError(e.GetMessage());
        return;
    }
    std::string message;
    if (!CheckStandardMidiFile(*path, message)) {
        prompter.ShowError(message);
        return;
    }
    prompter.ShowText("MIDI File Dump", text);
}
