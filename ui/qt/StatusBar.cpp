/*
 * Shows one text and a warning icon at the left and two port panes at the right. Memory text,
 * message and prompt are stored apart, and their setters call ShowText, which picks the one to
 * show, so a covered text comes back when the one above it is emptied. The timer just reports that
 * a message's time is up: the message stays until ShowMessage is called with an empty text.
 */
#include "ui/qt/StatusBar.h"

#include "ui/qt/dialogs/Icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>

namespace {

// A message gives way to the memory text after this long.
constexpr int kMessageMs = 5000;

} // namespace

CStatusBar::CStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(true);
    // A little taller than the text, so that the sockets' IN and OUT can be read.
    const int iconSize =
        std::max(style()->pixelMetric(QStyle::PM_SmallIconSize), fontMetrics().height() + 4);
    auto iconLabel = [iconSize](const char* name) {
        auto* label = new QLabel;
        label->setPixmap(OwnIcon(name).pixmap(iconSize, iconSize));
        return label;
    };
    auto* memoryPane = new QWidget;
    auto* memoryLayout = new QHBoxLayout(memoryPane);
    memoryLayout->setContentsMargins(2, 0, 2, 0);
    warningIcon = iconLabel("warning");
    warningIcon->hide();
    memoryText = new QLabel;
    messageTimer = new QTimer(this);
    messageTimer->setSingleShot(true);
    connect(messageTimer, &QTimer::timeout, this, &CStatusBar::MessageExpired);
    memoryLayout->addWidget(warningIcon);
    memoryLayout->addWidget(memoryText, 1);
    addWidget(memoryPane, 1);

    // Ten caption buttons wide, as the port names need; the memory text keeps the rest.
    const int width = 10 * std::max(16, style()->pixelMetric(QStyle::PM_TitleBarButtonSize));
    const char* const icons[2] = {"midi-in", "midi-out"};
    for (size_t i = 0; i < 2; ++i) {
        auto* pane = new QWidget;
        auto* layout = new QHBoxLayout(pane);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->addWidget(iconLabel(icons[i]));
        portTexts[i] = new QLabel;
        layout->addWidget(portTexts[i], 1);
        pane->setFixedWidth(width);
        // The labels do not take mouse clicks, so a double-click on the icon or the text reaches
        // the pane and its filter.
        pane->installEventFilter(this);
        addPermanentWidget(pane);
        portPanes[i] = pane;
    }
}

void CStatusBar::SetMemory(const QString& text, bool exceeds) {
    memory = text;
    warningIcon->setVisible(exceeds);
    ShowText();
}

void CStatusBar::ShowMessage(const QString& text) {
    message = text;
    // Starting a running timer begins the time afresh: with a second message after 3000 ms, the
    // time is up at 8000 ms. Clearing stops it, so MessageExpired is not sent for a message
    // already gone.
    if (text.isEmpty())
        messageTimer->stop();
    else
        messageTimer->start(kMessageMs);
    ShowText();
}

void CStatusBar::SetPrompt(const QString& text) {
    prompt = text;
    ShowText();
}

void CStatusBar::ShowText() {
    memoryText->setText(!prompt.isEmpty() ? prompt : !message.isEmpty() ? message : memory);
}

void CStatusBar::SetPort(int pane, const QString& text, const QString& tooltip) {
    // pane has to be 1 or 2, as pane - 1 is the index.
    QLabel* label = portTexts[static_cast<size_t>(pane - 1)];
    const QString shown =
        label->width() > 0 ? label->fontMetrics().elidedText(text, Qt::ElideRight, label->width())
                           : text;
    if (label->text() != shown)
        label->setText(shown);
    Pane(pane)->setToolTip(tooltip);
}

QString CStatusBar::Text(int pane) const {
    if (pane == 0)
        return memoryText->text();
    return pane == 1 || pane == 2 ? Pane(pane)->toolTip() : QString();
}

bool CStatusBar::IsWarningShown() const {
    // isVisible would be false while the window is not shown; isHidden tells whether the icon
    // itself was hidden.
    return !warningIcon->isHidden();
}

bool CStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int pane = 1; pane <= 2; ++pane) {
            if (watched == Pane(pane)) {
                emit PortPaneDoubleClicked(pane);
                return true;
            }
        }
    }
    return QStatusBar::eventFilter(watched, event);
}
