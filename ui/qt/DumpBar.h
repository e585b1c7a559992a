#pragma once

#include <QFrame>

#include <functional>
#include <string>

class QLabel;
class QPushButton;

// The bar above the panes that offers a dump the device sent unasked, without stopping the
// work in the window: Open in a new window, Replace this memory, Save As…, Dismiss.
class CDumpBar : public QFrame {
    Q_OBJECT
public:
    // What the buttons do; the bar's holder hides it on Replace and Dismiss.
    struct Actions {
        std::function<void()> replace;
        std::function<void()> saveAs;
        std::function<void()> dismiss;
        std::function<void()> openInNewWindow;
    };
    CDumpBar(Actions actions, QWidget* parent);

    // Sets the text; a damaged dump cannot replace the memory, but may still be saved.
    void Offer(const std::string& text, bool canReplace);
    QString GetText() const;
    QPushButton* ReplaceButton() const { return replaceButton; }
    QPushButton* SaveAsButton() const { return saveAsButton; }
    QPushButton* DismissButton() const { return dismissButton; }
    // Shown where the program can open another window.
    QPushButton* NewWindowButton() const { return newWindowButton; }

private:
    QLabel* textControl;
    QPushButton* replaceButton;
    QPushButton* saveAsButton;
    QPushButton* dismissButton;
    QPushButton* newWindowButton;
};
