/*
 * Lays out a text label that takes the spare width and a row of buttons beside it, wires the
 * buttons' clicks to the callbacks given at construction, and lets later offers change just the
 * text and whether replacing is possible.
 */
#include "ui/qt/DumpBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CDumpBar::CDumpBar(Actions actions, QWidget* parent)
    : QFrame(parent), textControl(new QLabel(this)),
      replaceButton(new QPushButton(QStringLiteral("Replace this memory"), this)),
      saveAsButton(new QPushButton(QStringLiteral("Save As\u2026"), this)),
      dismissButton(new QPushButton(QStringLiteral("Dismiss"), this)),
      newWindowButton(new QPushButton(QStringLiteral("Open in a new window"), this)) {
    setObjectName(QStringLiteral("Orvane_DumpBar"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setAutoFillBackground(true);
    textControl->setWordWrap(true);
    textControl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(textControl, 1);
    for (QPushButton* button : {newWindowButton, replaceButton, saveAsButton, dismissButton}) {
        button->setAutoDefault(false);
        layout->addWidget(button);
    }
    connect(replaceButton, &QPushButton::clicked, this, actions.replace);
    connect(saveAsButton, &QPushButton::clicked, this, actions.saveAs);
    connect(dismissButton, &QPushButton::clicked, this, actions.dismiss);
    // The only callback that may be empty: calling an empty std::function throws, so no connection
    // is made for it.
    if (actions.openInNewWindow)
        connect(newWindowButton, &QPushButton::clicked, this, actions.openInNewWindow);
    // Hidden explicitly, or it would appear with the bar; the holder shows it through
    // NewWindowButton().
    newWindowButton->hide();
}

void CDumpBar::Offer(const std::string& text, bool canReplace) {
    textControl->setText(QString::fromStdString(text));
    // Set on every offer, so an intact dump brings back the button a damaged one hid.
    replaceButton->setVisible(canReplace);
}

QString CDumpBar::GetText() const {
    return textControl->text();
}
