/*
 * Edits the steps of one song on a working copy. The step field chooses which step is current, and
 * the part list and track boxes write into that step. ShowStep carries data the other way, from
 * the copy into the widgets, with the showing flag set so that the refill is not taken for an
 * edit. The document is only read; after OK the caller takes the whole list of steps from Value.
 */
#include "ui/qt/dialogs/StepPropertiesDlg.h"

#include "ui/qt/dialogs/DialogSupport.h"
#include "ui/qt/dialogs/NumberField.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QShortcut>

#include <algorithm>

namespace {

// A song number out of range gives an empty list, which the dialog then treats like a song without
// steps.
std::vector<CMmt8Step> SongSteps(const CMmt8Document& document, uint32_t song) {
    return song < kSongCount ? document.songs[song].steps : std::vector<CMmt8Step>{};
}

} // namespace

// The field's range is computed from steps, so steps must stay declared before stepField in the
// class. The max keeps the range at 1..1 when there are no steps.
CStepPropertiesDlg::CStepPropertiesDlg(const CMmt8Document& document, uint32_t song, uint32_t step,
                                       QWidget* parent)
    : QDialog(parent), steps(SongSteps(document, song), step),
      stepField(
          new CNumberField(1, static_cast<uint32_t>(std::max<size_t>(steps.Count(), 1)), this)),
      partList(new QComboBox(this)) {
    FillNumberedNames(partList,
                      [&](uint32_t i) -> const std::string& { return document.parts[i].name; });
    auto* stepLabel = new QLabel(QStringLiteral("&Step:"), this);
    stepLabel->setBuddy(stepField);
    auto* partLabel = new QLabel(QStringLiteral("&Part:"), this);
    partLabel->setBuddy(partList);

    // The boxes carry no text of their own: the numbers stand above them, and Alt+1..8 reach
    // them as their mnemonics would.
    auto* tracks = new QGroupBox(QStringLiteral("Enabled tracks:"), this);
    auto* trackGrid = new QGridLayout(tracks);
    for (uint32_t k = 0; k < kTrackCount; ++k) {
        const QString number = QString::number(k + 1);
        trackGrid->addWidget(new QLabel(number, tracks), 0, static_cast<int>(k), Qt::AlignHCenter);
        QCheckBox* box = trackBoxes[k] = new QCheckBox(tracks);
        box->setAccessibleName(number);
        trackGrid->addWidget(box, 1, static_cast<int>(k), Qt::AlignHCenter);
        // clicked is emitted for the user's click and for click(), but not for setChecked, so
        // ShowStep can fill the boxes without the mask being written back.
        connect(box, &QCheckBox::clicked, this, [this] { steps.SetMask(MaskFromBoxes()); });
        auto* mnemonic = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + k)), this);
        connect(mnemonic, &QShortcut::activated, box, [box] {
            box->setFocus(Qt::ShortcutFocusReason);
            box->click();
        });
    }

    auto* grid = new QGridLayout;
    grid->addWidget(stepLabel, 0, 0);
    grid->addWidget(stepField, 1, 0);
    grid->addWidget(partLabel, 0, 1);
    grid->addWidget(partList, 1, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    AddOkCancel(this, buttons);
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(tracks);
    column->addLayout(buttons);
    SetUpFixedDialog(this, "Song step properties");

    connect(stepField, &CNumberField::TextEdited, this, [this] { OnStepFieldChanged(false); });
    connect(stepField, &CNumberField::editingFinished, this, [this] { OnStepFieldChanged(true); });
    // This signal also fires when ShowStep sets the index, hence the showing test. An index of -1,
    // no part selected, leaves the step's part as it is.
    connect(partList, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!showing && index >= 0)
            steps.SetPart(static_cast<uint8_t>(index));
    });
    if (!steps.IsEmpty())
        ShowStep(true);
    stepField->SelectAll();
}

int CStepPropertiesDlg::exec() {
    if (steps.IsEmpty()) {
        setResult(Rejected);
        return Rejected;
    }
    return QDialog::exec();
}

std::optional<std::vector<CMmt8Step>> CStepPropertiesDlg::Value() const {
    if (steps.IsEmpty())
        return std::nullopt;
    return IfAccepted(*this, steps.Steps());
}

void CStepPropertiesDlg::OnStepFieldChanged(bool finished) {
    if (steps.IsEmpty())
        return;
    const std::string text = stepField->Text().toStdString();
    // Selecting comes first: namesStep below compares the typed number with the step that is
    // current afterwards.
    steps.SelectFromField(text);
    // While typing, an empty field or one that already names the step is left alone, so that
    // the user can clear it and type another number.
    const bool namesStep = ParseFieldNumber(text) == steps.Current() + 1;
    ShowStep(finished || (!text.empty() && !namesStep));
}

void CStepPropertiesDlg::ShowStep(bool rewriteField) {
    showing = true;
    const CMmt8Step& step = steps.CurrentStep();
    if (rewriteField)
        stepField->SetNumber(static_cast<uint32_t>(steps.Current() + 1));
    // A part number out of range shows as no selection, and the step keeps it until the user picks
    // a part.
    partList->setCurrentIndex(step.partNumber < kPartCount ? step.partNumber : -1);
    for (uint32_t k = 0; k < kTrackCount; ++k)
        trackBoxes[k]->setChecked((step.trackMask >> k) & 1);
    showing = false;
}

// The reverse of the loop in ShowStep: bit k stands for box k + 1, so boxes 1 and 3 checked give 1
// | 4 = 5.
uint8_t CStepPropertiesDlg::MaskFromBoxes() const {
    uint8_t mask = 0;
    for (uint32_t k = 0; k < kTrackCount; ++k) {
        if (trackBoxes[k]->isChecked())
            mask |= static_cast<uint8_t>(1u << k);
    }
    return mask;
}
