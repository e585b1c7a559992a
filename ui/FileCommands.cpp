/*
 * Opens and saves dump files for the document session and keeps the recent files list in step.
 * Before a file chosen, dropped or picked from that list is opened, Ask settles what happens to
 * unsaved changes; OpenAs then loads into the session or the new window sink. LoadFile reads into
 * a separate document and hands it to its target after success, while a damaged file can go
 * through OpenSalvaged instead. Save and SaveAs both end in SaveTo, which checks the capacity,
 * writes, and then marks the session as saved.
 */
#include "ui/FileCommands.h"

#include "model/ImageCodec.h"
#include "sysex/SysexFile.h"

#include <utility>

std::string GetFileTitle(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetCapacityRefusal(uint32_t imageSize) {
    bool exceeds = false;
    const std::string memoryText = GetMemoryText(imageSize, &exceeds);
    // The return for an image that fits comes before the unsigned subtraction below, which would
    // wrap for a size under the capacity.
    if (!exceeds)
        return {};
    return memoryText + "\nDelete or shorten parts to free " +
           std::to_string(imageSize - kUsableCapacity) + " bytes.\n";
}

CFileCommands::CFileCommands(CDocumentSession& aSession, IPrompter& aPrompter,
                             CRecentFileList& aRecentFiles, CRegistryKey& aKey)
    : session(aSession), prompter(aPrompter), recentFiles(aRecentFiles), key(aKey) {}

const FileDialogRequest& CFileCommands::DumpFileDialog() {
    static const FileDialogRequest request{{"SysEx Files (*.syx)", kAllFilesFilter}, "syx", ""};
    return request;
}

bool CFileCommands::QuerySaveChanges() {
    // Without the offer Ask cannot return NewWindow, so anything but Replace means stop.
    return Ask(false) == SaveChoice::Replace;
}

CFileCommands::SaveChoice CFileCommands::QuerySaveChangesForFile() {
    return Ask(static_cast<bool>(newWindowSink));
}

CFileCommands::SaveChoice CFileCommands::Ask(bool offerNewWindow) {
    if (!session.IsModified())
        return SaveChoice::Replace;
    const std::string& title = session.FileTitle();
    // Without a file the question must not read as if it would send to the device.
    const std::string text = title.empty() ? std::string("Save the changes to a new file?")
                                           : "Save changes to " + title + "?";
    switch (prompter.AskSaveChanges(text, offerNewWindow)) {
    case IPrompter::SaveAnswer::Save:
        // A save that fails or is cancelled stops the command, so the unsaved document is not
        // replaced.
        return Save() ? SaveChoice::Replace : SaveChoice::Stop;
    case IPrompter::SaveAnswer::Discard:
        return SaveChoice::Replace;
    case IPrompter::SaveAnswer::NewWindow:
        return offerNewWindow ? SaveChoice::NewWindow : SaveChoice::Stop;
    default:
        return SaveChoice::Stop;
    }
}

void CFileCommands::Init() {
    if (!QuerySaveChanges())
        return;
    session.Replace(CMmt8Document{}, "", "", false);
}

void CFileCommands::Open() {
    FileDialogRequest request = DumpFileDialog();
    request.initialName = session.FileTitle();
    const auto path = prompter.ChooseOpenFile(request);
    if (!path)
        return;
    // The question about changes comes after the file dialog, so cancelling the dialog asks
    // nothing further.
    if (OpenAs(QuerySaveChangesForFile(), *path))
        AddRecent(*path);
}

bool CFileCommands::OpenAs(SaveChoice choice, const std::string& path) {
    switch (choice) {
    case SaveChoice::Replace:
        return OpenFile(path, GetFileTitle(path));
    case SaveChoice::NewWindow:
        // The sink is set here: NewWindow comes out of Ask only when the offer was made, and
        // QuerySaveChangesForFile makes it only with a sink.
        return LoadFile(path, GetFileTitle(path), newWindowSink);
    default:
        return false;
    }
}

bool CFileCommands::OpenFile(const std::string& path, const std::string& title) {
    return LoadFile(path, title,
                    [this](CMmt8Document document, const std::string& newPath,
                           const std::string& newTitle, bool modified) {
                        session.Replace(std::move(document), newPath, newTitle, modified);
                    });
}

bool CFileCommands::LoadFile(const std::string& path, const std::string& title,
                             const Target& target) {
    // Loaded aside, so that a file that does not load changes nothing.
    CMmt8Document loaded;
    std::string message;
    DumpLoadReport report;
    if (!LoadSysexFile(loaded, path, message, DamagedDump::Refuse, &report)) {
        // A damaged file gets the offer to salvage it, other failures just the message. The result
        // is false either way, so Open and OpenDropped do not list such a file as recent.
        if (!report.damaged)
            prompter.ShowError(message);
        else if (prompter.ShowErrorWithChoice(message, kSalvageChoice))
            OpenSalvaged(path, title, target);
        return false;
    }
    target(std::move(loaded), path, title, false);
    if (!report.note.empty())
        prompter.ShowNote(report.note);
    return true;
}

void CFileCommands::OpenSalvaged(const std::string& path, const std::string& title,
                                 const Target& target) {
    CMmt8Document salvaged;
    std::string message;
    DumpLoadReport report;
    if (!LoadSysexFile(salvaged, path, message, DamagedDump::Salvage, &report)) {
        prompter.ShowError(message);
        return;
    }
    // Without a file, so that no Save writes over the damaged one; modified, so that closing
    // asks.
    target(std::move(salvaged), "", "", true);
    prompter.ShowText("What was left out of " + title, path + " is damaged: " + report.reason +
                                                           "\n\nThese were left out and are " +
                                                           "empty: " + report.leftOut + "\n");
}

void CFileCommands::OpenRecent(size_t index) {
    if (index >= recentFiles.Entries().size())
        return;
    // The path is held as its own string, since a save during the question below adds to the same
    // list and can move its entries.
    const std::string path = recentFiles.Entries()[index];
    const SaveChoice choice = QuerySaveChangesForFile();
    // Stopping at the question says nothing about the file, so the list is not updated for it.
    if (choice == SaveChoice::Stop)
        return;
    if (!path.empty() && OpenAs(choice, path))
        recentFiles.Add(path);
    else
        recentFiles.Remove(index);
    // Other windows read the list when they show it.
    recentFiles.Write(key);
}

void CFileCommands::OpenDropped(const std::string& path) {
    if (OpenAs(QuerySaveChangesForFile(), path))
        AddRecent(path);
}

bool CFileCommands::Save() {
    if (session.Path().empty())
        return SaveAs();
    return SaveTo(session.Path());
}

bool CFileCommands::CheckCapacity() {
    const std::string refusal = GetCapacityRefusal(session.Document().GetImageSize());
    if (!refusal.empty())
        prompter.ShowError(refusal);
    return refusal.empty();
}

bool CFileCommands::SaveAs() {
    // Checked before the dialog, so that nobody picks a name for a document that cannot be saved.
    // SaveTo checks again because Save reaches it directly.
    if (!CheckCapacity())
        return false;
    FileDialogRequest request = DumpFileDialog();
    request.initialName = session.FileTitle();
    const auto path = prompter.ChooseSaveFile(request);
    return path && SaveTo(*path);
}

bool CFileCommands::SaveTo(const std::string& path) {
    if (!CheckCapacity())
        return false;
    std::string message;
    if (!SaveSysexFile(session.Document(), path, message)) {
        prompter.ShowError(message);
        return false;
    }
    // Only a finished write gets here; after a failed one the session keeps its old path and
    // modified state.
    session.MarkSaved(path, GetFileTitle(path));
    AddRecent(path);
    return true;
}

void CFileCommands::AddRecent(const std::string& path) {
    recentFiles.Add(path);
    recentFiles.Write(key);
}

bool CFileCommands::OpenCommandLine(std::span<const std::string> arguments) {
    bool named = false;
    for (const std::string& argument : arguments) {
        // The empty test must come first, as front() of an empty string is undefined.
        if (argument.empty() || argument.front() == '-')
            continue;
        named = true;
        // With several names, each file that loads replaces the one before it, so the last that
        // loads stays open.
        OpenFile(argument, GetFileTitle(argument));
    }
    return named;
}
