#pragma once

#include <QDialog>
#include <QFont>

#include <cstdint>
#include <string>
#include <string_view>

class QPlainTextEdit;

// Shows text read-only in the fixed font named by the settings, modal over parent.
void ShowTextView(QWidget* parent, const std::string& title, std::string_view text,
                  const std::string& fontName, uint32_t fontSize);

// The face and size of the settings, or the system's fixed font where the face is not installed
// (the size kept when it is usable).
QFont ChooseFixedFont(const std::string& fontName, uint32_t fontSize);

// A long listing in a resizable window that never gets smaller than it opened; Enter closes it
// with OK, Esc with Cancel.
class CTextViewDlg : public QDialog {
    Q_OBJECT
public:
    CTextViewDlg(const std::string& title, std::string_view text, const QFont& font,
                 QWidget* parent = nullptr);

    QPlainTextEdit* Edit() const { return edit; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPlainTextEdit* edit;
};
