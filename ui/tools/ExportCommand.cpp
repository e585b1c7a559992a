/*
 * Carries out an export in three steps, each of which can end it: the selection becomes a request,
 * the user picks a file, and the request is written there. A refused selection is reported before
 * any dialog opens.
 */
#include "ui/tools/ExportCommand.h"

#include "midifile/MidiExport.h"
#include "ui/Prompter.h"
#include "ui/tools/ExportName.h"
#include "ui/tools/FileFilters.h"

bool RunExportCommand(const CMmt8Document& document, const CSelection& selection,
                      IPrompter& prompter) {
    CExportRequest request;
    std::string message;
    if (!GetExportRequest(document, selection, request, message)) {
        prompter.ShowError(message);
        return false;
    }
    // The request must be filled by now, as the proposed name is taken from its first song or
    // part.
    const auto path = prompter.ChooseSaveFile({{kMidiSaveFilter, kAllFilesFilter},
                                               "mid",
                                               ProposeExportName(document, selection, request),
                                               "Export"});
    if (!path)
        return false;
    if (!ExportMidiFile(document, request, *path, message)) {
        prompter.ShowError(message);
        return false;
    }
    return true;
}
