#pragma once

#include "ui/Prompter.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;

// The target song and its new name for the parts being assigned.
class CAssignPartsDlg : public QDialog {
    Q_OBJECT
public:
    CAssignPartsDlg(const CMmt8Document& document, const AssignPartsValue& start,
                    QWidget* parent = nullptr);

    std::optional<AssignPartsValue> Value() const;
    QComboBox* List() const { return list; }
    QLineEdit* NameField() const { return nameField; }
    void accept() override;

private:
    QComboBox* list;
    QLineEdit* nameField;
    AssignPartsValue value;
};
