#pragma once

#include "model/Mmt8Document.h"

#include <QDialog>

#include <string>

class CMidiInDevice;
class CMidiOutDevice;
class IPrompter;
class QLabel;
class QPushButton;

// The progress window once a send has ended: it says what went out and offers "Check it",
// which waits for the device's dump and compares it with what was sent. It does not hold up
// the main window, which goes on while it is open.
class CSendCheckDlg : public QDialog {
    Q_OBJECT
public:
    CSendCheckDlg(CMidiInDevice& aIn, CMidiOutDevice& aOut, CMmt8Document aSent,
                  const std::string& sentText, IPrompter& aPrompter, QWidget* parent);

    QString GetText() const;
    QPushButton* CheckButton() const { return checkButton; }

private:
    void Check();

    CMidiInDevice& in;
    CMidiOutDevice& out;
    const CMmt8Document sent;
    IPrompter& prompter;
    QLabel* textControl;
    QPushButton* checkButton;
};

// Shows the offer over parent in place of any earlier one.
void OfferSendCheck(QWidget* parent, CMidiInDevice& in, CMidiOutDevice& out,
                    const CMmt8Document& sent, const std::string& sentText, IPrompter& prompter);
