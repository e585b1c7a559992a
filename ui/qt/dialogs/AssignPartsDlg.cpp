/*
 * Asks for a target song and the name it should get. The constructor fills the list and the field
 * from the start values, accept() copies both into value on OK, and Value() gives out that copy.
 */
#include "ui/qt/dialogs/AssignPartsDlg.h"

#include "ui/qt/dialogs/DialogSupport.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

CAssignPartsDlg::CAssignPartsDlg(const CMmt8Document& document, const AssignPartsValue& start,
                                 QWidget* parent)
    : QDialog(parent), list(new QComboBox(this)), nameField(new QLineEdit(this)), value(start) {
    FillNumberedNames(list,
                      [&](uint32_t i) -> const std::string& { return document.songs[i].name; });
    // A song number of kSongCount or more opens the list with nothing selected. If the user picks
    // none, accept() leaves that number in value, so the caller must be ready to get it back.
    list->setCurrentIndex(start.song < kSongCount ? static_cast<int>(start.song) : -1);
    nameField->setText(FromLatin1(start.name));
    list->setMinimumWidth(DialogUnitsToPixels(fontMetrics(), 132, 0).width());

    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("Select target song:"), this));
    column->addWidget(list);
    column->addWidget(new QLabel(QStringLiteral("Set target song name to:"), this));
    column->addWidget(nameField);
    auto* buttons = new QHBoxLayout;
    AddOkCancel(this, buttons);
    buttons->addStretch();
    column->addLayout(buttons);
    SetUpFixedDialog(this, "Assign parts to song");
    list->setFocus();
}

std::optional<AssignPartsValue> CAssignPartsDlg::Value() const {
    return IfAccepted(*this, value);
}

void CAssignPartsDlg::accept() {
    if (list->currentIndex() >= 0)
        value.song = static_cast<uint32_t>(list->currentIndex());
    // One byte for each character, the reverse of FromLatin1(); characters outside Latin-1 are
    // lost.
    const QByteArray name = nameField->text().toLatin1();
    value.name.assign(name.constData(), static_cast<size_t>(name.size()));
    QDialog::accept();
}
