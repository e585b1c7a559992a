#pragma once

#include <QDialog>

class CMidiTransfer;
class QLabel;
class QProgressBar;
class QTimer;

// The modal "Midi progress" window: shows what a transfer reports every 100 ms and ends by
// itself when the transfer is over: with OK, or rejected when the transfer has an error. It
// only polls; it never waits on a device.
class CMidiProgressDlg : public QDialog {
    Q_OBJECT
public:
    CMidiProgressDlg(CMidiTransfer& aTransfer, QWidget* parent);

    void done(int result) override;

    QString GetText() const;
    int GetPosition() const;
    int GetRange() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Tick();
    void ShowProgress();

    CMidiTransfer& transfer;
    QLabel* textControl;
    QProgressBar* barControl;
    QTimer* timer;
    bool opened = false;
    bool ended = false;
};
