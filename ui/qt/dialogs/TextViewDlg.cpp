/*
 * Shows a long text read-only in a modal window. ShowTextView picks the font, builds the dialog on
 * the stack and returns when exec() ends.
 */
#include "ui/qt/dialogs/TextViewDlg.h"

#include "ui/dialogs/DialogValues.h"
#include "ui/qt/dialogs/DialogSupport.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kLargestFontSize = 200;

} // namespace

QFont ChooseFixedFont(const std::string& fontName, uint32_t fontSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // An unusable size drops the face as well: with size 0 the system's fixed font comes back
    // unchanged, even where fontName is installed.
    if (fontSize == 0 || fontSize > kLargestFontSize)
        return font;
    const QString face = QString::fromStdString(fontName);
    if (QFontDatabase::families().contains(face, Qt::CaseInsensitive))
        font.setFamily(face);
    font.setPointSize(static_cast<int>(fontSize));
    return font;
}

void ShowTextView(QWidget* parent, const std::string& title, std::string_view text,
                  const std::string& fontName, uint32_t fontSize) {
    CTextViewDlg dialog(title, text, ChooseFixedFont(fontName, fontSize), parent);
    dialog.exec();
}

CTextViewDlg::CTextViewDlg(const std::string& title, std::string_view text, const QFont& font,
                           QWidget* parent)
    : QDialog(parent), edit(new QPlainTextEdit(this)) {
    setWindowTitle(QString::fromStdString(title));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setSizeGripEnabled(true);

    edit->setReadOnly(true);
    edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setFont(font);
    edit->setPlainText(FromLatin1(TextForView(text)));
    edit->moveCursor(QTextCursor::Start);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);

    // Measured in the dialog's own font, not the text's, so a large fixed font shows fewer lines
    // instead of opening a larger window.
    const QSize opening = DialogUnitsToPixels(fontMetrics(), 345, 154);
    resize(opening);
    setMinimumSize(opening);
    edit->setFocus();
}

void CTextViewDlg::keyPressEvent(QKeyEvent* event) {
    // The dialog has no default button for QDialog to press on Enter, so the key is handled here.
    // Other keys, Esc among them, go to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
