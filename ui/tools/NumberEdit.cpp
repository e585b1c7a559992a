/*
 * A spin box for 64-bit integers whose only value is its text. Typing is checked for form alone,
 * and the limits apply just to stepping, so a caller of Read must check the range itself.
 */
#include "ui/tools/NumberEdit.h"

#include "ui/tools/NumberText.h"

#include <QLineEdit>

#include <algorithm>

CNumberEdit::CNumberEdit(int64_t min, int64_t max, QWidget* parent)
    : QAbstractSpinBox(parent), min(min), max(max) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
}

void CNumberEdit::SetValue(int64_t value) {
    lineEdit()->setText(QString::number(value));
}

bool CNumberEdit::Read(int64_t& value) const {
    // Reads against the full 64-bit range, so a number outside min and max still succeeds.
    return CheckNumberText(text().toStdString(), INT64_MIN, INT64_MAX, value) == NumberCheck::Ok;
}

QValidator::State CNumberEdit::validate(QString& input, int&) const {
    // Digits with an optional leading minus; the range is checked later, with a message.
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (!input[i].isDigit() && !(i == 0 && input[i] == '-'))
            return QValidator::Invalid;
    }
    // An empty text and a lone minus pass as well; they are states on the way to a number.
    return QValidator::Acceptable;
}

// Leaves the text as typed.
void CNumberEdit::fixup(QString&) const {}

void CNumberEdit::stepBy(int steps) {
    int64_t value = 0;
    if (!Read(value))
        value = min;
    else
        value = std::clamp<int64_t>(value + steps, min, max);
    SetValue(value);
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled CNumberEdit::stepEnabled() const {
    int64_t value = 0;
    // Both arrows stay on for unreadable text, since either one resets it to min.
    if (!Read(value))
        return StepUpEnabled | StepDownEnabled;
    StepEnabled enabled = StepNone;
    if (value < max)
        enabled |= StepUpEnabled;
    if (value > min)
        enabled |= StepDownEnabled;
    return enabled;
}
