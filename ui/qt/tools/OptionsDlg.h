#pragma once

#include "midi/MidiSettings.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class CAppSettings;
class CMidiInDevice;
class CMidiOutDevice;
class CNumberField;
class IPrompter;
class QAbstractButton;
class QRadioButton;
class QComboBox;
class QDialogButtonBox;
class QTabWidget;

// What the options dialog edits and re-opens, and where it reports.
struct OptionsTarget {
    CAppSettings& settings;
    CMidiInDevice& in;
    CMidiOutDevice& out;
    IPrompter& prompter;
    // Status pane 0 while the devices open; may be empty.
    std::function<void(const std::string&)> status;
};

enum class OptionsPage { General, Midi };
// The control focused when the MIDI page is first shown: the output port list by default.
enum class OptionsFocus { Default, InputPorts, OutputPorts };

// The "Options" dialog with its "General" and "MIDI" pages. A page is filled when first shown
// and applied (OK, Apply) only if it was shown; applying the MIDI page re-opens the devices.
class COptionsSheet : public QDialog {
    Q_OBJECT
public:
    COptionsSheet(const OptionsTarget& aTarget, OptionsPage page, OptionsFocus aFocus,
                  QWidget* parent);

    // Applies every page shown so far; false, with the dialog on the failing page, when a
    // field is refused or the devices do not open.
    bool Apply();
    void accept() override;

    QTabWidget* GetTabs() const { return tabs; }
    // The start-up choices: receive from the device, open the last file; they and "Do nothing"
    // exclude each other.
    QAbstractButton* GetStartBox(size_t i) const { return generalBoxes[i]; }
    QRadioButton* GetStartNothing() const { return startNothing; }
    QAbstractButton* GetMiscBox(size_t i) const { return generalBoxes[2 + i]; }
    QComboBox* GetPortList(bool input) const { return input ? inPorts : outPorts; }
    // In control order: input buffer size, number; output buffer size, number, sysex delay,
    // buffer delay.
    CNumberField* GetNumberEdit(size_t i) const { return numberEdits[i]; }
    QDialogButtonBox* GetButtons() const { return buttons; }

protected:
    // The system's beep for a field that holds no number.
    virtual void Beep();

private:
    void ShowPage(int index);
    void FillGeneral();
    void FillMidi();
    void ReadGeneral();
    bool ReadMidi();
    void MarkChanged();

    OptionsTarget target;
    QTabWidget* tabs;
    QDialogButtonBox* buttons;
    std::array<QAbstractButton*, 6> generalBoxes{};
    QRadioButton* startNothing = nullptr;
    QComboBox* inPorts = nullptr;
    QComboBox* outPorts = nullptr;
    std::array<CNumberField*, 6> numberEdits{};
    std::array<bool, 2> shown{};
    std::array<bool, 6> general{};
    MidiSettings midi;
    OptionsFocus focus;
    int currentPage = -1;
    bool switching = false;
    bool filling = false;
};

// Options command: RunOptions(parent, target, OptionsPage::General, OptionsFocus::Default);
// status pane 1 or 2 double-click: the MIDI page with the input or output list focused. The
// caller refreshes the views afterwards. True when the dialog ended with OK.
bool RunOptions(QWidget* parent, const OptionsTarget& target, OptionsPage page, OptionsFocus focus);
