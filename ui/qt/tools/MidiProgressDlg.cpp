/*
 * Drives a transfer from a timer and shows how far it is. The first show opens the transfer and
 * starts the timer; each timeout moves the transfer on, redraws the text and bar, and closes the
 * window once the transfer is no longer active. Accept, reject and Cancel all pass through done,
 * which stops the timer and ends the transfer a single time.
 */
#include "ui/qt/tools/MidiProgressDlg.h"

#include "midi/MidiTransfer.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

int ToInt(uint32_t value) {
    // The bar counts in signed ints, so 3000000000 is held at 2147483647 instead of turning
    // negative.
    return static_cast<int>(std::min<uint32_t>(value, INT_MAX));
}

} // namespace

CMidiProgressDlg::CMidiProgressDlg(CMidiTransfer& aTransfer, QWidget* parent)
    : QDialog(parent), transfer(aTransfer), textControl(new QLabel(this)),
      barControl(new QProgressBar(this)), timer(new QTimer(this)) {
    setWindowTitle("Midi progress");
    setModal(true);
    textControl->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    textControl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textControl->setMinimumSize(textControl->fontMetrics().averageCharWidth() * 52,
                                textControl->fontMetrics().lineSpacing() * 4);
    textControl->setWordWrap(true);
    barControl->setTextVisible(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textControl);
    layout->addWidget(barControl);
    layout->addWidget(buttons);
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, &CMidiProgressDlg::Tick);
}

void CMidiProgressDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window that is hidden and shown again gets another show event, which must not open the
    // transfer twice.
    if (opened)
        return;
    opened = true;
    transfer.Open();
    ShowProgress();
    timer->start();
}

void CMidiProgressDlg::Tick() {
    const bool active = transfer.Tick();
    // Drawn before the check, so the controls hold the transfer's last state when the window
    // closes.
    ShowProgress();
    if (active)
        return;
    // A failed reception ends the window too; its caller shows why.
    if (transfer.GetError().empty())
        accept();
    else
        reject();
}

void CMidiProgressDlg::ShowProgress() {
    QString text = QString::fromStdString(transfer.GetText());
    while (text.endsWith('\n'))
        text.chop(1);
    textControl->setText(text);
    // Qt shows a busy indicator for a range of 0 to 0, so the maximum is at least 1.
    barControl->setRange(0, std::max(ToInt(transfer.GetRange()), 1));
    // QProgressBar ignores a value outside its range; position 12 with a range of 10 is therefore
    // set as 10.
    barControl->setValue(std::min(ToInt(transfer.GetPosition()), barControl->maximum()));
}

void CMidiProgressDlg::done(int result) {
    // Stopped first, so that no further Tick reaches a transfer that has ended.
    timer->stop();
    if (!ended) {
        ended = true;
        transfer.End();
    }
    QDialog::done(result);
}

QString CMidiProgressDlg::GetText() const {
    return textControl->text();
}
int CMidiProgressDlg::GetPosition() const {
    return barControl->value();
}
int CMidiProgressDlg::GetRange() const {
    return barControl->maximum();
}
