/*
 * Asks and tells the user things through modal Qt dialogs and turns the answers into plain C++
 * values, with an empty optional where a file or folder choice is cancelled. Owner picks the
 * parent window anew for each dialog. When errorSink is set, both error calls go there and show no
 * box; the notes, questions and file dialogs do not look at it.
 */
#include "ui/qt/QtPrompter.h"

#include "settings/AppSettings.h"
#include "ui/qt/dialogs/PropertyDialogs.h"
#include "ui/qt/dialogs/TextViewDlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The boxes carry the program's name; the window system would add a display name to every
// title, so there is none.
const QString kCaption = QStringLiteral("Orvane");

} // namespace

QString MessageText(const std::string& text) {
    QString message = QString::fromStdString(text);
    // A loop, so that several line feeds at the end all go, while those inside the text stay.
    while (message.endsWith(QLatin1Char('\n')))
        message.chop(1);
    return message;
}

QWidget* CQtPrompter::Owner() const {
    // An open dialog comes first: a box owned by the window beneath it could end up behind it.
    if (QWidget* active = QApplication::activeModalWidget())
        return active;
    // With several windows the box belongs to the one the user works in.
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // A QPointer, so this is null once the window is destroyed, and the dialog then has no parent.
    return owner.data();
}

void CQtPrompter::ShowError(const std::string& text) {
    if (errorSink) {
        errorSink(text);
        return;
    }
    QMessageBox::critical(Owner(), kCaption, MessageText(text));
}

bool CQtPrompter::ShowErrorWithChoice(const std::string& text, const std::string& choice) {
    if (errorSink) {
        errorSink(text);
        // As if OK was pressed: the choice is not taken without a user.
        return false;
    }
    QMessageBox box(QMessageBox::Critical, kCaption, MessageText(text), QMessageBox::Ok, Owner());
    QPushButton* taken = box.addButton(QString::fromStdString(choice), QMessageBox::AcceptRole);
    // Enter gives OK, so the offered choice has to be picked on purpose. Closing the box counts as
    // OK too, as just the added button returns true.
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return box.clickedButton() == taken;
}

void CQtPrompter::ShowNote(const std::string& text) {
    QMessageBox::information(Owner(), kCaption, MessageText(text));
}

bool CQtPrompter::AskYesNo(const std::string& text, const std::string& caption) {
    // No is both the default button and the answer to Escape, so just a chosen Yes goes ahead.
    return QMessageBox::warning(Owner(), QString::fromStdString(caption), MessageText(text),
                                QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
}

IPrompter::SaveAnswer CQtPrompter::AskSaveChanges(const std::string& text, bool offerNewWindow) {
    QMessageBox box(QMessageBox::Question, kCaption, MessageText(text),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, Owner());
    box.setDefaultButton(QMessageBox::Save);
    QPushButton* newWindow = offerNewWindow ? box.addButton(QString::fromLatin1(kNewWindowChoice),
                                                            QMessageBox::ActionRole)
                                            : nullptr;
    box.exec();
    // The added button is not a standard button, so in the switch below it would count as Cancel.
    // The null test matters when no new window is offered, as clickedButton can be null as well.
    if (newWindow != nullptr && box.clickedButton() == newWindow)
        return SaveAnswer::NewWindow;
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Save:
        return SaveAnswer::Save;
    case QMessageBox::Discard:
        return SaveAnswer::Discard;
    // Cancel, Escape and closing the box all land here, so none of them is taken for Save or
    // Discard.
    default:
        return SaveAnswer::Cancel;
    }
}

std::optional<std::string> CQtPrompter::ChooseFile(const FileDialogRequest& request, bool save) {
    const QString caption = !request.caption.empty() ? QString::fromStdString(request.caption)
                            : save                   ? QStringLiteral("Save As")
                                                     : QStringLiteral("Open");
    QFileDialog dialog(Owner(), caption);
    QStringList filters;
    for (const std::string& filter : request.filters)
        filters << QString::fromStdString(filter);
    dialog.setNameFilters(filters);
    // Added to a typed name that has no suffix: with txt, notes becomes notes.txt.
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.initialName.empty())
        dialog.selectFile(QString::fromStdString(request.initialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> CQtPrompter::ChooseOpenFile(const FileDialogRequest& request) {
    return ChooseFile(request, false);
}

std::optional<std::string> CQtPrompter::ChooseSaveFile(const FileDialogRequest& request) {
    return ChooseFile(request, true);
}

std::optional<uint32_t> CQtPrompter::AskPartLength(uint32_t beatCount) {
    return RunPartLengthDlg(Owner(), beatCount);
}

std::optional<uint32_t> CQtPrompter::AskTrackChannel(uint32_t channel) {
    return RunTrackChannelDlg(Owner(), channel);
}

std::optional<uint32_t> CQtPrompter::AskSongTempo(uint32_t tempo) {
    return RunSongTempoDlg(Owner(), tempo);
}

std::optional<AssignPartsValue> CQtPrompter::AskAssignParts(const CMmt8Document& document,
                                                            const AssignPartsValue& start) {
    return RunAssignPartsDlg(Owner(), document, start);
}

std::optional<std::vector<CMmt8Step>> CQtPrompter::AskStepProperties(const CMmt8Document& document,
                                                                     uint32_t song, uint32_t step) {
    return RunStepPropertiesDlg(Owner(), document, song, step);
}

void CQtPrompter::ShowText(const std::string& title, std::string_view text) {
    // settings is a reference, so the font is the one set at the time of the call; the settings
    // must outlive this object.
    ShowTextView(Owner(), title, text, settings.fixedFontName, settings.fixedFontSize);
}

std::optional<std::string> CQtPrompter::ChooseFolder(const std::string& caption,
                                                     const std::string& initialFolder) {
    const QString folder = QFileDialog::getExistingDirectory(
        Owner(), QString::fromStdString(caption), QString::fromStdString(initialFolder));
    // Qt gives an empty string when the user cancels.
    if (folder.isEmpty())
        return std::nullopt;
    return folder.toStdString();
}
