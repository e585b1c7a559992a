/*
 * Carries one import through a single job object: the selection sets its targets, the dialog gives
 * it the file and options, and the import itself runs only after OK. The document is marked
 * modified only once that import has succeeded.
 */
#include "ui/qt/tools/ImportCommand.h"

#include "midifile/MidiImport.h"
#include "ui/Prompter.h"
#include "ui/qt/tools/MidiImportDlg.h"

bool RunImportCommand(QWidget* parent, CMmt8Document& document, const CSelection& selection,
                      CRegistryKey& key, IPrompter& prompter, const std::string& path) {
    CMidiImport job(document);
    SetImportTargets(job, document, selection);
    std::string message;
    if (!CheckImportTargets(job, message)) {
        prompter.ShowError(message);
        return false;
    }
    CMidiImportDlg dialog(job, key, prompter, parent);
    if (dialog.Run(path) != QDialog::Accepted)
        return false;
    // An empty message marks a failure that is passed back without an error box.
    if (!job.RunImport(message)) {
        if (!message.empty())
            prompter.ShowError(message);
        return false;
    }
    document.SetModified(true);
    // What did not fit is said, one line for each kind.
    std::string leftOut;
    for (const std::string& line : job.leftOut)
        leftOut += line;
    if (!leftOut.empty())
        prompter.ShowError(leftOut);
    return true;
}
