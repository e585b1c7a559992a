/*
 * Edits a number as plain text, which is the only place the value is held; Number() parses it anew
 * when the arrows need it. The limits bound stepping but not typing, so with a maximum of 255 a
 * typed 999 stays as it is.
 */
#include "ui/qt/dialogs/NumberField.h"

#include "ui/dialogs/DialogValues.h"

#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

CNumberField::CNumberField(uint32_t minimum_, uint32_t maximum_, QWidget* parent)
    : QAbstractSpinBox(parent), minimum(minimum_), maximum(maximum_) {
    connect(lineEdit(), &QLineEdit::textEdited, this, &CNumberField::TextEdited);
}

void CNumberField::SetRange(uint32_t minimum_, uint32_t maximum_) {
    minimum = minimum_;
    maximum = maximum_;
}

// setText() does not raise textEdited, so setting a number from code sends no TextEdited; stepBy()
// emits it itself.
void CNumberField::SetNumber(uint32_t value) {
    lineEdit()->setText(QString::number(value));
}

QString CNumberField::Text() const {
    return lineEdit()->text();
}

void CNumberField::SelectAll() {
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

std::optional<uint32_t> CNumberField::Number() const {
    return ParseFieldNumber(Text().toStdString());
}

// An empty text passes, so the user can clear the field before typing.
QValidator::State CNumberField::validate(QString& input, int&) const {
    for (QChar c : input) {
        if (c < u'0' || c > u'9')
            return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

void CNumberField::stepBy(int steps) {
    // Text that is no number counts as the minimum: from 20, one step up gives 21. The sum is
    // signed and 64 bits wide, so 0 - 1 is clamped to 0 instead of wrapping round.
    const int64_t from = Number().value_or(minimum);
    const int64_t to = std::clamp<int64_t>(from + steps, minimum, maximum);
    SetNumber(static_cast<uint32_t>(to));
    selectAll();
    emit TextEdited(Text());
}

QAbstractSpinBox::StepEnabled CNumberField::stepEnabled() const {
    const std::optional<uint32_t> value = Number();
    // Both arrows stay enabled here, as a step brings back a valid number.
    if (!value)
        return StepUpEnabled | StepDownEnabled;
    StepEnabled enabled = StepNone;
    if (*value < maximum)
        enabled |= StepUpEnabled;
    if (*value > minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

// Room for the longest number the arrows reach, with one digit to spare.
QSize CNumberField::sizeHint() const {
    QSize size = QAbstractSpinBox::sizeHint();
    const QString widest(std::max<qsizetype>(QString::number(maximum).size(), 3) + 1, u'0');
    size.rwidth() += fontMetrics().horizontalAdvance(widest);
    return size;
}

QSize CNumberField::minimumSizeHint() const {
    return sizeHint();
}
