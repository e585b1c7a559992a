#pragma once

#include <QAbstractSpinBox>

#include <cstdint>
#include <optional>

// A digits-only field with up/down arrows. Unlike QSpinBox it never corrects what was typed:
// the dialog checks the number on OK and tells the user what is wrong.
class CNumberField : public QAbstractSpinBox {
    Q_OBJECT
public:
    CNumberField(uint32_t minimum, uint32_t maximum, QWidget* parent = nullptr);

    void SetRange(uint32_t minimum, uint32_t maximum);
    void SetNumber(uint32_t value);
    QString Text() const;
    QLineEdit* Edit() const { return lineEdit(); }
    // Selects the whole text and takes the focus, for a refused value.
    void SelectAll();

    QValidator::State validate(QString& input, int& pos) const override;
    void stepBy(int steps) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void TextEdited(const QString& text);

protected:
    StepEnabled stepEnabled() const override;

private:
    std::optional<uint32_t> Number() const;

    uint32_t minimum;
    uint32_t maximum;
};
