/*
 * Edits the general settings and the MIDI ports and buffers on two tabs, then writes them to the
 * settings and opens the devices with them. The members general and midi are a working copy
 * between the controls and the settings. ShowPage fills a page from that copy when it is first
 * shown and reads the controls back when the page is left; Apply reads the page in view and writes
 * out the copy for the pages that were shown. The filling and switching flags keep the dialog's
 * own changes to its controls from acting like the user's.
 */
#include "ui/qt/tools/OptionsDlg.h"

#include "midi/MidiInDevice.h"
#include "midi/MidiOutDevice.h"
#include "midi/OpenDevices.h"
#include "settings/AppSettings.h"
#include "ui/Prompter.h"
#include "ui/qt/dialogs/NumberField.h"
#include "ui/tools/NumberText.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// These are tab indexes, so they must follow the order of the addTab calls; they also index the
// shown array.
enum Page { GeneralPage, MidiPage };

// The port lists show names this long without cutting them.
constexpr int kPortNameChars = 30;

struct GeneralBox {
    const char* text;
    bool CAppSettings::*setting;
};
// Top to bottom: the two start-up actions, then the four others.
constexpr GeneralBox kGeneralBoxes[6] = {
    {"Load &device settings", &CAppSettings::loadDeviceOnStart},
    {"Load last SysEx &file", &CAppSettings::loadLastFileOnStart},
    {"Show &toolbar button text", &CAppSettings::showToolBarButtonText},
    {"Show MIDI &note name", &CAppSettings::showMidiNoteName},
    {"Show MIDI &program name", &CAppSettings::showMidiProgramName},
    {"Show MIDI &controller name", &CAppSettings::showMidiControllerName},
};

struct NumberField {
    const char* label;
    uint32_t MidiSettings::*field;
    const MidiNumberSetting& range;
    const char* unit; // shown after the field; nullptr for a count
};
// In control order; the first two belong to the input, the others to the output.
const NumberField kNumberFields[6] = {
    {"&Buffer size:", &MidiSettings::midiInBufSize, kMidiInBufSize, "bytes"},
    {"N&umber:", &MidiSettings::midiInBufNumber, kMidiInBufNumber, nullptr},
    {"Bu&ffer size:", &MidiSettings::midiOutBufSize, kMidiOutBufSize, "bytes"},
    {"Nu&mber:", &MidiSettings::midiOutBufNumber, kMidiOutBufNumber, nullptr},
    {"Sysex &delay:", &MidiSettings::midiOutSyxDelay, kMidiOutSyxDelay, "ms"},
    {"Buf d&elay:", &MidiSettings::midiOutBufDelay, kMidiOutBufDelay, "ms"},
};
constexpr size_t kInputNumbers = 2;

// First entry of both port lists. ReadMidi knows it by its position and stores an empty name for
// it, not this text.
constexpr const char* kNoPort = "<none>";

} // namespace

// The target is copied, but it holds references: the settings, the devices and the prompter must
// outlive the dialog.
COptionsSheet::COptionsSheet(const OptionsTarget& aTarget, OptionsPage page, OptionsFocus aFocus,
                             QWidget* parent)
    : QDialog(parent), target(aTarget), tabs(new QTabWidget(this)),
      buttons(new QDialogButtonBox(
          QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this)),
      midi(aTarget.settings.GetMidiSettings()),
      focus(aFocus == OptionsFocus::Default ? OptionsFocus::OutputPorts : aFocus) {
    setWindowTitle("Options");
    // Copied at once for all six, whichever page opens first; the controls get the values only
    // when their page is shown.
    for (size_t i = 0; i < general.size(); ++i)
        general[i] = target.settings.*kGeneralBoxes[i].setting;

    auto* generalPage = new QWidget;
    auto* starting = new QGroupBox("When starting", generalPage);
    auto* misc = new QGroupBox("Miscellaneous", generalPage);
    auto* startingLayout = new QVBoxLayout(starting);
    auto* miscLayout = new QVBoxLayout(misc);
    // The start-up actions exclude each other: radio buttons, with one for neither.
    auto* startChoices = new QButtonGroup(this);
    for (size_t i = 0; i < generalBoxes.size(); ++i) {
        if (i < 2)
            generalBoxes[i] = new QRadioButton(kGeneralBoxes[i].text, starting);
        else
            generalBoxes[i] = new QCheckBox(kGeneralBoxes[i].text, misc);
        (i < 2 ? startingLayout : miscLayout)->addWidget(generalBoxes[i]);
        connect(generalBoxes[i], &QAbstractButton::clicked, this, &COptionsSheet::MarkChanged);
        if (i < 2)
            startChoices->addButton(generalBoxes[i]);
    }
    startNothing = new QRadioButton("Do n&othing", starting);
    startingLayout->addWidget(startNothing);
    startChoices->addButton(startNothing);
    connect(startNothing, &QAbstractButton::clicked, this, &COptionsSheet::MarkChanged);
    auto* generalLayout = new QVBoxLayout(generalPage);
    generalLayout->addWidget(starting);
    generalLayout->addWidget(misc);
    generalLayout->addStretch();

    auto* midiPage = new QWidget;
    auto* input = new QGroupBox("MIDI Input", midiPage);
    auto* output = new QGroupBox("MIDI Output", midiPage);
    auto* inputForm = new QFormLayout(input);
    auto* outputForm = new QFormLayout(output);
    inPorts = new QComboBox(input);
    outPorts = new QComboBox(output);
    inputForm->addRow("&Port name:", inPorts);
    outputForm->addRow("P&ort name:", outPorts);
    for (QComboBox* list : {inPorts, outPorts}) {
        // Wide enough for names such as "JACK system:midi_capture_1" before the lists are filled.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(kPortNameChars);
        connect(list, &QComboBox::activated, this, &COptionsSheet::MarkChanged);
    }
    for (size_t i = 0; i < numberEdits.size(); ++i) {
        const NumberField& field = kNumberFields[i];
        QGroupBox* group = i < kInputNumbers ? input : output;
        QFormLayout* form = i < kInputNumbers ? inputForm : outputForm;
        numberEdits[i] = new CNumberField(field.range.min, field.range.max, group);
        // The field with its unit after it; the label's letter still reaches the field.
        auto* row = new QHBoxLayout;
        row->addWidget(numberEdits[i]);
        if (field.unit != nullptr)
            row->addWidget(new QLabel(field.unit, group));
        row->addStretch();
        auto* label = new QLabel(field.label, group);
        // A form row whose field is a layout gets no buddy from Qt, so the label is tied to the
        // field by hand.
        label->setBuddy(numberEdits[i]);
        form->addRow(label, row);
        // Unlike clicked and activated, textChanged also comes when the program sets the text.
        // This is why MarkChanged checks the filling flag.
        connect(numberEdits[i]->Edit(), &QLineEdit::textChanged, this, &COptionsSheet::MarkChanged);
    }
    // The fields of both groups begin at the same place.
    std::vector<QWidget*> labels;
    // Each row above was added with a label, so itemAt finds one here. A row spanning both columns
    // has no label item, and this loop would then go through a null pointer.
    for (QFormLayout* form : {inputForm, outputForm}) {
        for (int row = 0; row < form->rowCount(); ++row)
            labels.push_back(form->itemAt(row, QFormLayout::LabelRole)->widget());
    }
    int labelWidth = 0;
    // With label widths of 60 and 85 the labels in both groups become at least 85 wide.
    for (QWidget* label : labels)
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (QWidget* label : labels)
        label->setMinimumWidth(labelWidth);
    auto* midiLayout = new QVBoxLayout(midiPage);
    midiLayout->addWidget(input);
    midiLayout->addWidget(output);
    midiLayout->addStretch();

    tabs->addTab(generalPage, "General");
    tabs->addTab(midiPage, "MIDI");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Apply)->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] {
        // After a failed Apply the button stays enabled, so the user can correct the field and try
        // again.
        if (Apply())
            buttons->button(QDialogButtonBox::Apply)->setEnabled(false);
    });

    // The tab is chosen before the signal is connected, and ShowPage is then called directly:
    // choosing the tab that is already current emits nothing, and the first page would stay
    // unfilled.
    tabs->setCurrentIndex(page == OptionsPage::Midi ? MidiPage : GeneralPage);
    connect(tabs, &QTabWidget::currentChanged, this, &COptionsSheet::ShowPage);
    ShowPage(tabs->currentIndex());
}

void COptionsSheet::ShowPage(int index) {
    if (switching)
        return;
    // The tabs have already changed when the signal comes, while currentPage still names the page
    // being left. If a number there is not accepted, the MIDI tab is brought back, and the
    // switching flag makes the nested call return at once. At the first call currentPage is -1, so
    // nothing is read.
    if (currentPage == MidiPage && index != MidiPage && !ReadMidi()) {
        switching = true;
        tabs->setCurrentIndex(MidiPage);
        switching = false;
        return;
    }
    if (currentPage == GeneralPage && index != GeneralPage)
        ReadGeneral();
    currentPage = index;
    // Qt gives -1 when there is no current tab. A page seen before keeps its controls as they are
    // and is not filled again.
    if (index < 0 || shown[index])
        return;
    shown[index] = true;
    if (index == GeneralPage) {
        FillGeneral();
        return;
    }
    FillMidi();
    // Focused once the page is on screen.
    QComboBox* list = focus == OptionsFocus::InputPorts ? inPorts : outPorts;
    // A zero timer runs when control is back in the event loop. With the list as context, the call
    // is dropped if the list is destroyed first.
    QTimer::singleShot(0, list, [list] { list->setFocus(Qt::OtherFocusReason); });
}

void COptionsSheet::FillGeneral() {
    filling = true;
    // The radio buttons share an exclusive group. With both start-up flags set, the loop checks
    // button 0, then button 1, which releases button 0; with neither set, no button is checked
    // here and startNothing gets the mark below.
    for (size_t i = 0; i < generalBoxes.size(); ++i)
        generalBoxes[i]->setChecked(general[i]);
    // Settings that ask for both open the last file, as the start-up does.
    if (general[1])
        generalBoxes[1]->setChecked(true);
    else if (!general[0])
        startNothing->setChecked(true);
    filling = false;
}

void COptionsSheet::FillMidi() {
    filling = true;
    auto fill = [](QComboBox* list, CMidiDevice& device, const std::string& name) {
        list->clear();
        list->addItem(kNoPort);
        int selected = 0;
        const uint32_t count = device.GetNumDevs();
        for (uint32_t port = 0; port < count; ++port) {
            std::string portName;
            if (!device.GetDeviceName(port, portName))
                continue;
            list->addItem(QString::fromStdString(portName));
            if (portName == name)
                selected = list->count() - 1;
        }
        list->setCurrentIndex(selected);
    };
    fill(inPorts, target.in, midi.midiInDevice);
    fill(outPorts, target.out, midi.midiOutDevice);
    for (size_t i = 0; i < numberEdits.size(); ++i)
        numberEdits[i]->SetNumber(midi.*kNumberFields[i].field);
    filling = false;
}

// Settings that had both start-up flags on read back with only the second on, since the exclusive
// buttons cannot show both.
void COptionsSheet::ReadGeneral() {
    for (size_t i = 0; i < generalBoxes.size(); ++i)
        general[i] = generalBoxes[i]->isChecked();
}

// Stops at the first number that is not accepted. The ports and the fields before it are then
// already in midi, while the later fields keep their former values; that mixture does not reach
// the settings, because neither leaving the page nor Apply goes on until a read succeeds.
bool COptionsSheet::ReadMidi() {
    auto portName = [](QComboBox* list) {
        return list->currentIndex() >= 1 ? list->currentText().toStdString() : std::string();
    };
    midi.midiInDevice = portName(inPorts);
    midi.midiOutDevice = portName(outPorts);
    for (size_t i = 0; i < numberEdits.size(); ++i) {
        const NumberField& field = kNumberFields[i];
        CNumberField* edit = numberEdits[i];
        const FieldCheck check =
            CheckOptionsNumber(edit->Text().toStdString(), field.range.min, field.range.max);
        switch (check.verdict) {
        case FieldCheck::Verdict::Accept:
            midi.*field.field = check.value;
            // Goes on with the next field: continue belongs to the for loop, not to the switch.
            continue;
        case FieldCheck::Verdict::Beep:
            Beep();
            edit->setFocus(Qt::OtherFocusReason);
            return false;
        case FieldCheck::Verdict::Refuse:
            // Selected before the message, so that the refused text can be typed over once the
            // message is closed.
            edit->SelectAll();
            target.prompter.ShowError(check.message);
            return false;
        }
    }
    return true;
}

void COptionsSheet::MarkChanged() {
    if (!filling)
        buttons->button(QDialogButtonBox::Apply)->setEnabled(true);
}

void COptionsSheet::Beep() {
    QApplication::beep();
}

bool COptionsSheet::Apply() {
    // The page in view is left first, as switching pages would.
    if (currentPage == MidiPage && !ReadMidi())
        return false;
    if (currentPage == GeneralPage)
        ReadGeneral();
    // When the MIDI page is in view, general still holds what ShowPage read as the General page
    // was left.
    if (shown[GeneralPage]) {
        for (size_t i = 0; i < general.size(); ++i)
            target.settings.*kGeneralBoxes[i].setting = general[i];
    }
    // With only the General page shown, Apply ends here and the devices are not touched.
    if (!shown[MidiPage])
        return true;
    CAppSettings& settings = target.settings;
    // Written before the devices are opened, since OpenDevices gets its values back from these
    // settings. A failed opening does not undo them.
    settings.midiInDevice = midi.midiInDevice;
    settings.midiInBufSize = midi.midiInBufSize;
    settings.midiInBufNumber = midi.midiInBufNumber;
    settings.midiOutDevice = midi.midiOutDevice;
    settings.midiOutBufSize = midi.midiOutBufSize;
    settings.midiOutBufNumber = midi.midiOutBufNumber;
    settings.midiOutSyxDelay = midi.midiOutSyxDelay;
    settings.midiOutBufDelay = midi.midiOutBufDelay;
    OpenDevicesReport report;
    report.status = target.status;
    report.error = [this](const std::string& text) { target.prompter.ShowError(text); };
    if (OpenDevices(target.in, target.out, settings.GetMidiSettings(), report))
        return true;
    // Apply can be pressed with the General page in view; the port choices are brought up so that
    // the failure can be dealt with there.
    tabs->setCurrentIndex(MidiPage);
    return false;
}

void COptionsSheet::accept() {
    // A failure keeps the dialog open. The state of the Apply button plays no part: OK applies the
    // pages shown even if nothing was changed.
    if (Apply())
        QDialog::accept();
}

bool RunOptions(QWidget* parent, const OptionsTarget& target, OptionsPage page,
                OptionsFocus focus) {
    COptionsSheet sheet(target, page, focus, parent);
    // False does not mean that nothing changed, as Apply may have been used before Cancel.
    return sheet.exec() == QDialog::Accepted;
}
