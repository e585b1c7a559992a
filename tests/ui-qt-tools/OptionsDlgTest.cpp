// The options dialog: pages, ranges, the start-up boxes and re-opening the devices.

#include "ui/qt/tools/OptionsDlg.h"
#include "settings/AppSettings.h"
#include "tests/midi/MidiTestSupport.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/qt/dialogs/NumberField.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts beeps instead of making them.
class Sheet : public COptionsSheet {
public:
    using COptionsSheet::COptionsSheet;
    int beeps = 0;

protected:
    void Beep() override { ++beeps; }
};

// The sheet gets the fixture's settings, ports and prompter, so a test presses a button and then
// looks at these to see what was applied.
class Options : public ::testing::Test {
protected:
    void SetUp() override {
        // Both names are ports the rig offers, so applying the MIDI page can open them unless a
        // test arranges otherwise.
        settings.midiInDevice = "Cable";
        settings.midiOutDevice = "Simulated MMT-8";
    }
    // The sheet is shown at once, since several tests tell an accepted OK from a refused one by
    // whether it is still visible.
    std::unique_ptr<Sheet> Open(OptionsPage page = OptionsPage::General,
                                OptionsFocus focus = OptionsFocus::Default) {
        auto sheet = std::make_unique<Sheet>(OptionsTarget{settings, rig.in, rig.out, prompter, {}},
                                             page, focus, nullptr);
        sheet->show();
        return sheet;
    }
    void Press(Sheet& sheet, QDialogButtonBox::StandardButton button) {
        sheet.GetButtons()->button(button)->click();
    }
    // Sets the whole text in one go. QLineEdit::setText() does not consult a validator, so a value
    // out of range reaches the sheet's own check.
    void Type(CNumberField* edit, const QString& text) { edit->Edit()->setText(text); }

    test::TempDir dir;
    CRegistryKey key{"Tamsel", "Orvane", dir.File("Orvane.reg")};
    CAppSettings settings{key};
    test::VirtualRig rig;
    test::ScriptedPrompter prompter;
};

TEST_F(Options, NumberFieldsRefuseWhatIsOutOfRange) {
    struct Case {
        size_t field;
        const char* text;
        const char* message; // nullptr: accepted
        // A pointer to a member, so one table can check fields that belong to different settings.
        uint32_t CAppSettings::*setting;
    };
    // The values sit at the limits and one step outside: 63 against 64, and 1001 against 1000.
    const Case cases[] = {
        {0, "63", "Please enter integer value from 64 to 65535.\n", &CAppSettings::midiInBufSize},
        {0, "64", nullptr, &CAppSettings::midiInBufSize},
        {0, "65535", nullptr, &CAppSettings::midiInBufSize},
        {4, "0", nullptr, &CAppSettings::midiOutSyxDelay},
        {4, "1001", "Please enter integer value from 0 to 1000.\n", &CAppSettings::midiOutSyxDelay},
    };
    for (const Case& c : cases) {
        // The prompter serves every row, so messages of an earlier row must not count for this
        // one.
        prompter.errors.clear();
        auto sheet = Open(OptionsPage::Midi);
        // Read again for each row, as accepted rows change the settings: after the row with 0 is
        // stored, the refused 1001 has to leave that 0 in place.
        const uint32_t before = settings.*c.setting;
        Type(sheet->GetNumberEdit(c.field), c.text);
        Press(*sheet, QDialogButtonBox::Ok);
        if (c.message) {
            EXPECT_EQ(prompter.errors, std::vector<std::string>{c.message}) << c.text;
            EXPECT_TRUE(sheet->isVisible()) << c.text;
            EXPECT_EQ(sheet->GetNumberEdit(c.field)->Text(), c.text) << "not clamped";
            // The refused text stays selected, so typing replaces it.
            EXPECT_EQ(sheet->GetNumberEdit(c.field)->Edit()->selectedText(), c.text);
            EXPECT_EQ(settings.*c.setting, before) << c.text;
            // Nor can the page be left.
            sheet->GetTabs()->setCurrentIndex(0);
            EXPECT_EQ(sheet->GetTabs()->currentIndex(), 1) << c.text;
        } else {
            EXPECT_TRUE(prompter.errors.empty()) << c.text;
            EXPECT_FALSE(sheet->isVisible()) << c.text;
            EXPECT_EQ(settings.*c.setting, std::stoul(c.text)) << c.text;
        }
    }
}

TEST_F(Options, AFieldWithoutANumberBeeps) {
    auto sheet = Open(OptionsPage::Midi);
    // An empty field has no number to compare with the limits, so the answer is a beep and not a
    // message with a range.
    Type(sheet->GetNumberEdit(1), "");
    Press(*sheet, QDialogButtonBox::Apply);
    EXPECT_EQ(sheet->beeps, 1);
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(Options, TheStartUpActionsExcludeEachOther) {
    auto sheet = Open();
    EXPECT_TRUE(sheet->GetStartNothing()->isChecked());
    EXPECT_NE(qobject_cast<QRadioButton*>(sheet->GetStartBox(0)), nullptr);
    // Box 0 stands for loading from the device and box 1 for loading the last file. Each click
    // must clear the other box, and the third button clears both.
    sheet->GetStartBox(0)->click();
    sheet->GetStartBox(1)->click();
    EXPECT_FALSE(sheet->GetStartBox(0)->isChecked());
    sheet->GetStartBox(0)->click();
    EXPECT_FALSE(sheet->GetStartBox(1)->isChecked());
    sheet->GetStartNothing()->click();
    EXPECT_FALSE(sheet->GetStartBox(0)->isChecked());
    // Stores the state with neither action chosen, so the OK further down has to change the one
    // flag and leave the other off.
    Press(*sheet, QDialogButtonBox::Apply);
    EXPECT_FALSE(settings.loadDeviceOnStart);
    EXPECT_FALSE(settings.loadLastFileOnStart);
    sheet->GetStartBox(1)->click();
    Press(*sheet, QDialogButtonBox::Ok);
    EXPECT_FALSE(settings.loadDeviceOnStart);
    EXPECT_TRUE(settings.loadLastFileOnStart);
    // Both asked for, as an older settings file may: the last file, which the start-up takes.
    settings.loadDeviceOnStart = true;
    sheet = Open();
    EXPECT_TRUE(sheet->GetStartBox(1)->isChecked());
    EXPECT_FALSE(sheet->GetStartBox(0)->isChecked());
}

TEST_F(Options, NumberFieldsShowTheirUnits) {
    auto sheet = Open(OptionsPage::Midi);
    // The layout has to place the labels first, because the units are found by position.
    QApplication::processEvents();
    // In the order of the field indices; an empty text stands for a field with no unit beside it.
    const std::vector<std::string> expected = {"bytes", "", "bytes", "", "ms", "ms"};
    std::vector<std::string> units;
    for (size_t i = 0; i < expected.size(); ++i) {
        const QWidget* field = sheet->GetNumberEdit(i);
        std::string unit;
        // A label with a buddy is the caption of some field, so it is passed over. A field without
        // a match keeps the empty unit.
        for (const QLabel* label : field->parentWidget()->findChildren<QLabel*>()) {
            // The label just right of the field, on its line.
            if (label->buddy() == nullptr && label->x() > field->x() &&
                field->geometry().contains(field->x(), label->geometry().center().y()))
                unit = label->text().toStdString();
        }
        units.push_back(unit);
    }
    EXPECT_EQ(units, expected);
}

TEST_F(Options, AMidiPageNeverShownLeavesTheDevicesAlone) {
    ASSERT_TRUE(rig.in.OpenByName("Cable"));
    settings.midiInDevice = "Simulated MMT-8"; // would re-open the input if applied
    // Opens on the General page and the MIDI page is never visited, so OK must apply one and skip
    // the other.
    auto sheet = Open();
    sheet->GetMiscBox(0)->click();
    EXPECT_TRUE(sheet->GetButtons()->button(QDialogButtonBox::Apply)->isEnabled());
    Press(*sheet, QDialogButtonBox::Ok);
    EXPECT_TRUE(settings.showToolBarButtonText);
    // The input keeps the port opened above although the settings name another, and the output
    // stays closed although the settings name a port for it.
    EXPECT_EQ(rig.in.GetPortName(), "Cable");
    EXPECT_FALSE(rig.out.IsOpen());
}

TEST_F(Options, ApplyReopensTheDevicesFromThePortLists) {
    settings.midiInDevice = "Missing";
    auto sheet = Open(OptionsPage::Midi);
    QComboBox* inputs = sheet->GetPortList(true);
    ASSERT_EQ(inputs->count(), 3);
    EXPECT_EQ(inputs->itemText(0), "<none>");
    // A stored name that matches no port falls back to the first entry.
    EXPECT_EQ(inputs->currentIndex(), 0) << "a port that is not there";
    EXPECT_EQ(sheet->GetPortList(false)->currentText(), "Simulated MMT-8");
    inputs->setCurrentIndex(1);
    // Field 2 is the output's buffer size; it has to reach the reopened port, which is checked
    // below.
    Type(sheet->GetNumberEdit(2), "128");
    Press(*sheet, QDialogButtonBox::Apply);
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_EQ(settings.midiInDevice, "Cable");
    EXPECT_EQ(rig.in.GetPortName(), "Cable");
    EXPECT_EQ(rig.out.GetPortName(), "Simulated MMT-8");
    EXPECT_EQ(rig.out.bufferSize, 128u);
    // Apply goes grey again once there is nothing left to apply.
    EXPECT_FALSE(sheet->GetButtons()->button(QDialogButtonBox::Apply)->isEnabled());
    inputs->setCurrentIndex(0);
    Press(*sheet, QDialogButtonBox::Ok);
    // The first entry is stored as an empty name, not as its text, and the port that was open is
    // closed.
    EXPECT_EQ(settings.midiInDevice, "");
    EXPECT_FALSE(rig.in.IsOpen());
}

TEST_F(Options, APortThatDoesNotOpenKeepsTheMidiPage) {
    // Makes the cable port fail to open, while the rig's other device still works.
    rig.cable->SetSilentOpen(true);
    auto sheet = Open(OptionsPage::Midi);
    // Moves away from the MIDI page, so that finding it in front again shows the sheet went back
    // to the page with the failure.
    sheet->GetTabs()->setCurrentIndex(0);
    Press(*sheet, QDialogButtonBox::Ok);
    ASSERT_EQ(prompter.errors.size(), 1u);
    // Compares just the start of the message, as the reason after it may vary.
    EXPECT_EQ(prompter.errors[0].rfind("Can't open device \"Cable\", error: ", 0), 0u);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->GetTabs()->currentIndex(), 1);
    EXPECT_TRUE(rig.out.IsOpen()) << "the other device still opens";
}

TEST_F(Options, TheMidiPageFocusesAPortList) {
    auto fromStatusBar = Open(OptionsPage::Midi, OptionsFocus::InputPorts);
    // A widget gets the keyboard focus only in an active window, and the focus may come an event
    // later, so both are waited for.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fromStatusBar.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fromStatusBar->GetPortList(true)->hasFocus(); }));
    // Closes the first sheet so that the next one can become the active window.
    fromStatusBar->reject();

    auto fromMenu = Open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fromMenu.get()));
    // Reached by its tab with no special focus asked for, the page puts the focus on the output
    // list instead.
    fromMenu->GetTabs()->setCurrentIndex(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fromMenu->GetPortList(false)->hasFocus(); }));
}

} // namespace
