/*
 * Picks a channel from a list whose row number is the value itself: row 0 is "Unchanged", rows 1
 * to 16 are the channels. accept copies the row into value, and Value hands it out through
 * IfAccepted.
 */
#include "ui/qt/dialogs/TrackChannelDlg.h"

#include "ui/qt/dialogs/DialogSupport.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>

CTrackChannelDlg::CTrackChannelDlg(uint32_t channel, QWidget* parent)
    : QDialog(parent), list(new QComboBox(this)), value(channel) {
    list->addItem(QStringLiteral("Unchanged"));
    for (int i = 1; i <= 16; ++i)
        list->addItem(QString::number(i));
    // A channel beyond 16 selects nothing, and OK then waits for a choice.
    list->setCurrentIndex(channel < static_cast<uint32_t>(list->count()) ? static_cast<int>(channel)
                                                                         : -1);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Track channel:"), this));
    left->addWidget(list);
    left->addStretch();
    auto* right = new QVBoxLayout;
    AddOkCancel(this, right);
    right->addStretch();
    auto* row = new QHBoxLayout(this);
    row->addLayout(left);
    row->addLayout(right);
    SetUpFixedDialog(this, "Track channel");
    list->setFocus();
}

std::optional<uint32_t> CTrackChannelDlg::Value() const {
    return IfAccepted(*this, value);
}

void CTrackChannelDlg::accept() {
    // With nothing selected the dialog stays open, so the -1 is never cast to a huge unsigned
    // channel.
    if (list->currentIndex() < 0)
        return;
    value = static_cast<uint32_t>(list->currentIndex());
    QDialog::accept();
}
