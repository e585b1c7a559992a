#pragma once

#include "model/Mmt8Document.h"
#include "ui/dialogs/DialogValues.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class CNumberField;
class QCheckBox;
class QComboBox;

// The steps of one song, edited one at a time on a copy that OK hands back whole.
class CStepPropertiesDlg : public QDialog {
    Q_OBJECT
public:
    CStepPropertiesDlg(const CMmt8Document& document, uint32_t song, uint32_t step,
                       QWidget* parent = nullptr);

    // A song without steps has nothing to edit: the dialog ends at once as cancelled.
    int exec() override;
    std::optional<std::vector<CMmt8Step>> Value() const;

    CNumberField* StepField() const { return stepField; }
    QComboBox* PartList() const { return partList; }
    QCheckBox* TrackBox(uint32_t track) const { return trackBoxes[track]; }

private:
    void ShowStep(bool rewriteField);
    void OnStepFieldChanged(bool finished);
    uint8_t MaskFromBoxes() const;

    CStepWorkingCopy steps;
    CNumberField* stepField;
    QComboBox* partList;
    std::array<QCheckBox*, kTrackCount> trackBoxes{};
    bool showing = false;
};
