#pragma once

#include <QAbstractSpinBox>

#include <cstdint>

// A number field with up/down arrows that keeps whatever digits are typed: the text is checked
// against the range only when the page is left or applied, so a typed 63 is not turned into 64
// behind the user's back. The arrows step within the range.
class CNumberEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    CNumberEdit(int64_t min, int64_t max, QWidget* parent);

    int64_t GetMin() const { return min; }
    int64_t GetMax() const { return max; }
    void SetValue(int64_t value);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    bool Read(int64_t& value) const;

    int64_t min;
    int64_t max;
};
