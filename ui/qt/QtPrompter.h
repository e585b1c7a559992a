#pragma once

#include "ui/Prompter.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

class CAppSettings;

// Message boxes, file dialogs, the property dialogs and the text view, modal over the window.
class CQtPrompter : public IPrompter {
public:
    explicit CQtPrompter(const CAppSettings& aSettings) : settings(aSettings) {}
    void SetOwner(QWidget* window) { owner = window; }
    // A script that drives the window has no user to close an error box: the errors go to
    // sink instead, and OK is the answer.
    void SendErrorsTo(std::function<void(const std::string&)> sink) { errorSink = std::move(sink); }

    void ShowError(const std::string& text) override;
    bool ShowErrorWithChoice(const std::string& text, const std::string& choice) override;
    void ShowNote(const std::string& text) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    SaveAnswer AskSaveChanges(const std::string& text, bool offerNewWindow) override;
    std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override;
    std::optional<uint32_t> AskPartLength(uint32_t beatCount) override;
    std::optional<uint32_t> AskTrackChannel(uint32_t channel) override;
    std::optional<uint32_t> AskSongTempo(uint32_t tempo) override;
    std::optional<AssignPartsValue> AskAssignParts(const CMmt8Document& document,
                                                   const AssignPartsValue& start) override;
    std::optional<std::vector<CMmt8Step>> AskStepProperties(const CMmt8Document& document,
                                                            uint32_t song, uint32_t step) override;
    void ShowText(const std::string& title, std::string_view text) override;
    std::optional<std::string> ChooseFolder(const std::string& caption,
                                            const std::string& initialFolder) override;

private:
    QWidget* Owner() const;
    std::optional<std::string> ChooseFile(const FileDialogRequest& request, bool save);

    const CAppSettings& settings;
    QPointer<QWidget> owner;
    std::function<void(const std::string&)> errorSink;
};

// A message as a box shows it: without the line feed the texts end with.
QString MessageText(const std::string& text);
