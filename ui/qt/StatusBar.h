#pragma once

#include <QStatusBar>
#include <QString>

#include <array>

class QLabel;
class QTimer;

// The window's status bar: pane 0 with the warning sign and a text, panes 1 and 2 with the
// input and output ports. Pane 0 shows a menu item's prompt, else a message, else the memory
// text; the warning sign stays whatever the text, so that a message never hides it.
class CStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CStatusBar(QWidget* parent = nullptr);

    void SetMemory(const QString& text, bool exceeds);
    // Shows the message for a few seconds; empty clears it.
    void ShowMessage(const QString& text);
    QString Message() const { return message; }
    // A menu item's prompt, shown while the pointer is on it; empty for none.
    void SetPrompt(const QString& text);
    // Port pane 1 (input) or 2 (output): the text shown, ended in an ellipsis where it does not
    // fit, and the whole text as the tooltip.
    void SetPort(int pane, const QString& text, const QString& tooltip);

    // Pane 0's text; panes 1 and 2 whole, as their tooltips.
    QString Text(int pane) const;
    QWidget* Pane(int pane) const { return portPanes[pane - 1]; }
    bool IsWarningShown() const;

signals:
    void PortPaneDoubleClicked(int pane);
    // The message's time is up.
    void MessageExpired();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowText();

    QLabel* warningIcon = nullptr;
    QLabel* memoryText = nullptr;
    std::array<QWidget*, 2> portPanes{};
    std::array<QLabel*, 2> portTexts{};
    QTimer* messageTimer = nullptr;
    QString memory;
    QString message;
    QString prompt;
};
