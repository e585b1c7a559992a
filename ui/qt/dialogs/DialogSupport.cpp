/*
 * Supplies what several dialogs have in common: feedback, names as text, numbered lists, buttons
 * and font-based sizes. SetUpFixedDialog() has to run after the dialog has its layout, since
 * without one the size is not fixed.
 */
#include "ui/qt/dialogs/DialogSupport.h"

#include "model/Mmt8Document.h"
#include "ui/dialogs/DialogValues.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>

DialogFeedback::DialogFeedback()
    : beep([] { QApplication::beep(); }), showError([](QWidget* parent, const QString& text) {
          QMessageBox box(QMessageBox::Critical, QStringLiteral("Orvane"), text, QMessageBox::Ok,
                          parent);
          box.exec();
      }) {}

QString FromLatin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// FillNumberedNames() counts to kPartCount for songs as well; with unequal counts it would ask for
// songs that do not exist or leave some out.
static_assert(kPartCount == kSongCount);

void FillNumberedNames(QComboBox* list, const std::function<const std::string&(uint32_t)>& name) {
    // The 3 is for the two digits and the space before the name.
    list->setMinimumContentsLength(static_cast<int>(3 + kNameLength));
    for (uint32_t i = 0; i < kPartCount; ++i)
        list->addItem(FromLatin1(NumberedName(i, name(i))));
}

void AddOkCancel(QDialog* dialog, QBoxLayout* layout) {
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addWidget(ok);
    layout->addWidget(cancel);
}

void SetUpFixedDialog(QDialog* dialog, const char* title) {
    dialog->setWindowTitle(QString::fromLatin1(title));
    dialog->setModal(true);
    if (dialog->layout())
        dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QSize DialogUnitsToPixels(const QFontMetrics& metrics, int width, int height) {
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters divided by 26 give twice the average width, and adding 1 before halving
    // rounds it. With 364 pixels this is 14, then 15 / 2 = 7, so a width of 132 units becomes 132
    // * 7 / 4 = 231 pixels.
    const int across = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    return {width * across / 4, height * metrics.height() / 8};
}
