#pragma once

#include "model/Mmt8Document.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every file dialog offers this choice after its own.
inline constexpr const char* kAllFilesFilter = "All Files (*)";

// The save-changes question's fourth button.
inline constexpr const char* kNewWindowChoice = "Open in New Window";

// One file dialog: filters as "SysEx Files (*.syx)", the suffix added to a bare name, the
// name proposed, and the caption ("Open" or "Save As" when empty).
struct FileDialogRequest {
    std::vector<std::string> filters;
    std::string defaultSuffix;
    std::string initialName;
    std::string caption = {};
};

// What the "Assign parts to song" dialog gives back.
struct AssignPartsValue {
    uint32_t song = 0;
    std::string name;
};

// Every question, message, file choice and dialog of the window goes through here, so that tests
// answer them from a script and never wait on a modal box.
class IPrompter {
public:
    // NewWindow: the new memory opens in another window and this one keeps its changes.
    enum class SaveAnswer { Save, Discard, Cancel, NewWindow };

    virtual ~IPrompter() = default;

    // An error box: stop icon, the default caption, OK.
    virtual void ShowError(const std::string& text) = 0;
    // An error box with a second choice beside OK, a button labelled choice; true when it was
    // taken.
    virtual bool ShowErrorWithChoice(const std::string& text, const std::string& choice) = 0;
    // An information box: the default caption, OK.
    virtual void ShowNote(const std::string& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
    // Save, Discard or Cancel before the document is replaced; with offerNewWindow also
    // "Open in New Window".
    virtual SaveAnswer AskSaveChanges(const std::string& text, bool offerNewWindow) = 0;
    // The chosen full path, or nothing when the dialog was cancelled.
    virtual std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) = 0;

    // The property dialogs: the edited value on OK, nothing on Cancel.
    virtual std::optional<uint32_t> AskPartLength(uint32_t beatCount) = 0;
    virtual std::optional<uint32_t> AskTrackChannel(uint32_t channel) = 0;
    virtual std::optional<uint32_t> AskSongTempo(uint32_t tempo) = 0;
    virtual std::optional<AssignPartsValue> AskAssignParts(const CMmt8Document& document,
                                                           const AssignPartsValue& start) = 0;
    // The song's edited steps on OK; nothing on Cancel or for a song without steps.
    virtual std::optional<std::vector<CMmt8Step>>
    AskStepProperties(const CMmt8Document& document, uint32_t song, uint32_t step) = 0;
    // The text view, modal, with its title.
    virtual void ShowText(const std::string& title, std::string_view text) = 0;
    // A folder dialog with that caption, opening at initialFolder when it is not empty: the
    // chosen folder, or nothing when the dialog was cancelled.
    virtual std::optional<std::string> ChooseFolder(const std::string& caption,
                                                    const std::string& initialFolder) = 0;
};
