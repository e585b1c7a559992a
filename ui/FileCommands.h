#pragma once

#include "settings/RecentFileList.h"
#include "settings/RegistryKey.h"
#include "ui/DocumentSession.h"
#include "ui/Prompter.h"

#include <functional>
#include <span>
#include <string>

// The File menu's commands that replace or name the document. A file that does not load
// leaves the document, its file and its modified state exactly as they were.
class CFileCommands {
public:
    CFileCommands(CDocumentSession& aSession, IPrompter& aPrompter, CRecentFileList& aRecentFiles,
                  CRegistryKey& aKey);

    // What a new window opens with: the memory, its file path and title, whether modified.
    using NewWindowSink = std::function<void(CMmt8Document document, const std::string& path,
                                             const std::string& title, bool modified)>;
    // With a sink, Open, Open Recent and a dropped file offer to open in a new window when
    // the document has changes.
    void SetNewWindowSink(NewWindowSink sink) { newWindowSink = std::move(sink); }

    // True: go on (nothing to save, saved, or changes discarded); false: stop.
    bool QuerySaveChanges();
    enum class SaveChoice { Replace, Stop, NewWindow };
    // The question before a file or the device's memory replaces the document, with the new
    // window offered when there is a sink.
    SaveChoice QuerySaveChangesForFile();
    void Init();
    void Open();
    // Loads the file under that title; on failure the loader's message is shown. A damaged
    // dump is refused with the offer to open what can be read as a new document without a
    // file; the result is then false, as the file did not load as itself.
    bool OpenFile(const std::string& path, const std::string& title);
    void OpenRecent(size_t index);
    // A file dropped on the window: as Open without the file dialog.
    void OpenDropped(const std::string& path);
    // Save without a file runs Save As. True when the document was saved.
    bool Save();
    bool SaveAs();
    // Saves under that path and makes it the current file.
    bool SaveTo(const std::string& path);
    // Every argument not beginning with "-" names a file, opened in order. True when one was
    // named, whether it loaded or not.
    bool OpenCommandLine(std::span<const std::string> arguments);

    static const FileDialogRequest& DumpFileDialog();

private:
    using Target = std::function<void(CMmt8Document document, const std::string& path,
                                      const std::string& title, bool modified)>;
    // Loads the file into the target, as OpenFile does into the session.
    bool LoadFile(const std::string& path, const std::string& title, const Target& target);
    // Opens the file here or, as chosen, in a new window; false when it did not load.
    bool OpenAs(SaveChoice choice, const std::string& path);
    void OpenSalvaged(const std::string& path, const std::string& title, const Target& target);
    SaveChoice Ask(bool offerNewWindow);
    // False, after saying why, when the document does not fit the device.
    bool CheckCapacity();
    void AddRecent(const std::string& path);

    CDocumentSession& session;
    IPrompter& prompter;
    CRecentFileList& recentFiles;
    CRegistryKey& key;
    NewWindowSink newWindowSink;
};

inline constexpr const char* kSalvageChoice = "Open what can be read";

// The file's name behind its last slash, or the whole path without one.
std::string GetFileTitle(const std::string& path);
// Why a document that is too large is neither saved nor sent, and what to do; empty while it
// fits.
std::string GetCapacityRefusal(uint32_t imageSize);
