#pragma once

#include "ui/dialogs/DialogValues.h"
#include "ui/qt/dialogs/DialogSupport.h"

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string_view>

class CNumberField;

// A dialog of one number field, checked when OK is pressed.
class CNumberDlg : public QDialog {
    Q_OBJECT
public:
    // The value on OK, nothing otherwise.
    std::optional<uint32_t> Value() const;
    CNumberField* Field() const { return field; }
    void accept() override;

    DialogFeedback feedback;

protected:
    struct Texts {
        const char* title;
        const char* label;
        const char* note; // below the field, or nullptr
    };
    using Check = FieldCheck (*)(std::string_view text);

    CNumberDlg(const Texts& texts, uint32_t minimum, uint32_t maximum, Check check, uint32_t value,
               QWidget* parent);

private:
    CNumberField* field;
    Check check;
    uint32_t value;
};

// The beat count of parts, 0..682.
class CPartLengthDlg : public CNumberDlg {
    Q_OBJECT
public:
    explicit CPartLengthDlg(uint32_t beatCount, QWidget* parent = nullptr);
};

// The tempo of songs, 20..255.
class CSongTempoDlg : public CNumberDlg {
    Q_OBJECT
public:
    explicit CSongTempoDlg(uint32_t tempo, QWidget* parent = nullptr);
};
