/*
 * Offers to verify a send: a window that doesn't block the caller keeps its own copy of the sent
 * document, and its check button receives a dump into a fresh document and hands both to
 * ShowSendCheck. OfferSendCheck is the way in and closes earlier offers under the same parent
 * first. The devices and the prompter are held by reference, so they must outlive the window.
 */
#include "ui/qt/tools/SendCheckDlg.h"

#include "midi/MidiTransfer.h"
#include "ui/SendCheck.h"
#include "ui/qt/tools/TransferCommands.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

CSendCheckDlg::CSendCheckDlg(CMidiInDevice& aIn, CMidiOutDevice& aOut, CMmt8Document aSent,
                             const std::string& sentText, IPrompter& aPrompter, QWidget* parent)
    : QDialog(parent), in(aIn), out(aOut), sent(std::move(aSent)), prompter(aPrompter),
      textControl(new QLabel(this)) {
    setWindowTitle("Midi progress");
    setAttribute(Qt::WA_DeleteOnClose);
    QString text = QString::fromStdString(sentText);
    while (text.endsWith('\n'))
        text.chop(1);
    textControl->setText(text + "\n\nTo make sure the device holds exactly what was sent, "
                                "choose Check it, then start the dump on the device.");
    textControl->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    textControl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textControl->setMinimumSize(textControl->fontMetrics().averageCharWidth() * 52,
                                textControl->fontMetrics().lineSpacing() * 4);
    textControl->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    checkButton =
        buttons->addButton(QString::fromLatin1(kSendCheckChoice), QDialogButtonBox::ActionRole);
    buttons->setCenterButtons(true);
    // Enter closes: checking asks the user to go to the device, so it is chosen on purpose.
    checkButton->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Close)->setDefault(true);
    buttons->button(QDialogButtonBox::Close)->setFocus();
    // Close has the reject role and so arrives here. The check button's ActionRole triggers
    // nothing by itself, hence its own connection.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(checkButton, &QPushButton::clicked, this, &CSendCheckDlg::Check);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textControl);
    layout->addWidget(buttons);
}

QString CSendCheckDlg::GetText() const {
    return textControl->text();
}

void CSendCheckDlg::Check() {
    // The wait for the dump takes the place of this window.
    hide();
    CMmt8Document held;
    // The parent carries the progress window because this one is hidden. After a cancel or failure
    // held has no dump in it, so there is nothing to compare.
    if (ReceiveDump(parentWidget(), in, out, held, prompter))
        ShowSendCheck(sent, held, prompter);
    // Hiding alone would leave the object alive as a child of the parent; closing sets off
    // WA_DeleteOnClose even while hidden.
    close();
}

void OfferSendCheck(QWidget* parent, CMidiInDevice& in, CMidiOutDevice& out,
                    const CMmt8Document& sent, const std::string& sentText, IPrompter& prompter) {
    // The parent must not be null.
    for (CSendCheckDlg* earlier : parent->findChildren<CSendCheckDlg*>())
        earlier->close();
    auto* offer = new CSendCheckDlg(in, out, sent, sentText, prompter, parent);
    offer->show();
}
