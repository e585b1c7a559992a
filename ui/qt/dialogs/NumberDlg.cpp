/*
 * Keeps a one-number dialog open until its check function takes the text. accept() hands the raw
 * text to the check: a beep or an error box returns to the field, and acceptance stores the number
 * that Value() then reports. The derived dialogs add only their texts, limits and check.
 */
#include "ui/qt/dialogs/NumberDlg.h"

#include "ui/qt/dialogs/NumberField.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>

// The limits go to the field alone, where they bound the arrows; whether a typed number is taken
// is up to the check, so the two must agree.
CNumberDlg::CNumberDlg(const Texts& texts, uint32_t minimum, uint32_t maximum, Check check_,
                       uint32_t value_, QWidget* parent)
    : QDialog(parent), field(new CNumberField(minimum, maximum, this)), check(check_),
      value(value_) {
    auto* label = new QLabel(QString::fromLatin1(texts.label), this);
    // The buddy makes the letter after the & in the label a shortcut to the field.
    label->setBuddy(field);
    field->SetNumber(value);

    auto* buttons = new QVBoxLayout;
    AddOkCancel(this, buttons);
    buttons->addStretch();

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(field, 0, 1);
    if (texts.note) {
        auto* note = new QLabel(QString::fromLatin1(texts.note), this);
        note->setWordWrap(true);
        grid->addWidget(note, 1, 0, 1, 2);
    }
    grid->addLayout(buttons, 0, 2, 2, 1);
    grid->setRowStretch(1, 1);
    SetUpFixedDialog(this, texts.title);
    field->SelectAll();
}

std::optional<uint32_t> CNumberDlg::Value() const {
    return IfAccepted(*this, value);
}

void CNumberDlg::accept() {
    const FieldCheck verdict = check(field->Text().toStdString());
    switch (verdict.verdict) {
    case FieldCheck::Verdict::Beep:
        feedback.beep();
        field->setFocus(Qt::OtherFocusReason);
        return;
    case FieldCheck::Verdict::Refuse:
        // The number in value stays as it was, and the refused text is selected so that typing
        // replaces it.
        feedback.showError(this, QString::fromStdString(TrimTrailingLineFeeds(verdict.message)));
        field->SelectAll();
        return;
    case FieldCheck::Verdict::Accept:
        value = verdict.value;
        QDialog::accept();
        return;
    }
}

CPartLengthDlg::CPartLengthDlg(uint32_t beatCount, QWidget* parent)
    : CNumberDlg({"Part length", "Number of &beats in part:",
                  "Note: decreasing number of beats deletes all part data beyond new end."},
                 0, kMaxBeats, CheckBeatCountField, beatCount, parent) {}

CSongTempoDlg::CSongTempoDlg(uint32_t tempo, QWidget* parent)
    : CNumberDlg({"Song tempo", "&Beats per minute:", nullptr}, kMinTempo, kMaxTempo,
                 CheckTempoField, tempo, parent) {}
