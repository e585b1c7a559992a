/*
 * Shows a text in a modal, read-only dialog and returns once the user closes it.
 */
#include "ui/dialogs/TextViewDlg.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// Stand-in until the text view arrives.
void ShowTextView(QWidget* parent, const std::string& title, std::string_view text,
                  const std::string&, uint32_t) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromStdString(title));
    auto* edit =
        new QPlainTextEdit(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    edit->setReadOnly(true);
    // The layout gives the edit field to the dialog, which deletes it on leaving the function.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    dialog.exec();
}
