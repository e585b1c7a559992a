/*
 * Drives the property dialogs through key presses, clicks and their accept and reject calls, then
 * reads the result from Value(), which stays empty until a dialog accepts valid input. The number
 * dialogs report bad input through replaceable callbacks, which lets the tests count beeps and
 * collect messages without a box opening. The step tests share a fixture whose song 1 has five
 * distinguishable steps, so what the dialog shows tells which step it stands on.
 */
#include "ui/qt/dialogs/AssignPartsDlg.h"
#include "ui/qt/dialogs/NumberDlg.h"
#include "ui/qt/dialogs/NumberField.h"
#include "ui/qt/dialogs/StepPropertiesDlg.h"
#include "ui/qt/dialogs/TrackChannelDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records what a number dialog tells the user instead of beeping or showing a box.
struct Told {
    int beeps = 0;
    QStringList errors;

    // The callbacks capture this object's address, so it must stay in place while the dialog can
    // still report something.
    void Attach(CNumberDlg& dialog) {
        dialog.feedback.beep = [this] { ++beeps; };
        dialog.feedback.showError = [this](QWidget*, const QString& text) { errors << text; };
    }
};

// Replaces the whole text with real key events, so the field's own filtering and stepping take
// part. An empty string has no keys to send, so one Backspace removes the selected text instead.
void Type(CNumberField* field, const QString& text) {
    field->Edit()->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

// A mouse click, which takes the focus away from the field.
void ClickOk(QDialog& dialog) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == "OK")
            QTest::mouseClick(button, Qt::LeftButton);
    }
}

// One input and its outcome. An empty value means OK is refused and the dialog stays open; a null
// error means no message is shown, though a beep may still be expected.
struct NumberCase {
    bool tempo;
    const char* typed;
    std::optional<uint32_t> value;
    int beeps;
    const char* error;
};

TEST(PropertyDialogsTest, NumberDialogsCheckTheirFieldOnOk) {
    const char* beatError = "Invalid beat count value. Please enter an integer between 0 and 682.";
    const char* tempoError =
        "Invalid song tempo value. Please enter an integer between 20 and 255.";
    // Both ends of each range are tried with the nearest value outside: 682 passes and 683 fails,
    // 20 passes and 19 fails. An empty field only beeps. Letters are dropped while typing, so
    // "1a2b0" leaves 120.
    const NumberCase cases[] = {
        {false, "682", 682, 0, nullptr}, {false, "683", {}, 0, beatError},
        {false, "", {}, 1, nullptr},     {false, "0", 0, 0, nullptr},
        {true, "20", 20, 0, nullptr},    {true, "255", 255, 0, nullptr},
        {true, "19", {}, 0, tempoError}, {true, "256", {}, 0, tempoError},
        {true, "", {}, 1, nullptr},      {true, "1a2b0", 120, 0, nullptr},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string(c.tempo ? "tempo " : "beats ") + c.typed);
        std::unique_ptr<CNumberDlg> dialog;
        if (c.tempo)
            dialog = std::make_unique<CSongTempoDlg>(100);
        else
            dialog = std::make_unique<CPartLengthDlg>(16);
        Told told;
        told.Attach(*dialog);
        dialog->show();
        Type(dialog->Field(), c.typed);
        ClickOk(*dialog);

        EXPECT_EQ(dialog->Value(), c.value);
        EXPECT_EQ(dialog->isVisible(), !c.value);
        EXPECT_EQ(told.beeps, c.beeps);
        EXPECT_EQ(told.errors, c.error ? QStringList{c.error} : QStringList{});
        // A refusal brings the focus back from the OK button to the field. After an error message
        // the rejected text is selected, so the next key replaces it; after a beep the field is
        // empty and there is nothing to select.
        if (!c.value) {
            EXPECT_EQ(dialog->focusWidget(), dialog->Field());
            EXPECT_EQ(dialog->Field()->Edit()->selectedText(),
                      c.error ? QString::fromLatin1(c.typed) : QString());
        }
    }
}

TEST(PropertyDialogsTest, NumberDialogsShowTheStartAndStepWithTheArrows) {
    // A starting tempo of 0 is shown as it is, although OK would accept only 20 to 255.
    CSongTempoDlg cleared(0);
    EXPECT_EQ(cleared.Field()->Text(), "0");
    CSongTempoDlg tempo(254);
    // The second press in each pair checks the limit: 254 goes to 255 and stays, and below 1 goes
    // to 0 and stays.
    QTest::keyClick(tempo.Field(), Qt::Key_Up);
    QTest::keyClick(tempo.Field(), Qt::Key_Up);
    EXPECT_EQ(tempo.Field()->Text(), "255");
    CPartLengthDlg length(1);
    QTest::keyClick(length.Field(), Qt::Key_Down);
    QTest::keyClick(length.Field(), Qt::Key_Down);
    EXPECT_EQ(length.Field()->Text(), "0");
}

TEST(PropertyDialogsTest, CancelKeepsTheValue) {
    CPartLengthDlg dialog(16);
    dialog.show();
    Type(dialog.Field(), "4");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    // Neither the typed 4 nor the starting 16 comes back, so a caller can tell Cancel from an
    // accepted value.
    EXPECT_EQ(dialog.Value(), std::nullopt);
}

TEST(PropertyDialogsTest, TrackChannelListsUnchangedAndTheSixteenChannels) {
    CTrackChannelDlg dialog(0);
    // "Unchanged" takes index 0, which makes the index equal to the channel number: entry 16 reads
    // "16", and choosing index 5 returns 5.
    ASSERT_EQ(dialog.List()->count(), 17);
    EXPECT_EQ(dialog.List()->currentText(), "Unchanged");
    EXPECT_EQ(dialog.List()->itemText(16), "16");
    dialog.List()->setCurrentIndex(5);
    dialog.accept();
    EXPECT_EQ(dialog.Value(), 5u);

    // 17 is one past the last index, so no entry is selected, and accepting is refused until there
    // is a choice.
    CTrackChannelDlg beyond(17);
    EXPECT_EQ(beyond.List()->currentIndex(), -1);
    beyond.show();
    beyond.accept();
    EXPECT_TRUE(beyond.isVisible());
    EXPECT_EQ(beyond.Value(), std::nullopt);
}

TEST(PropertyDialogsTest, AssignPartsListsTheSongsAndTakesTheName) {
    CMmt8Document document;
    // Song names hold one byte per character, with E9 for é. The list must convert them for
    // display, and the name field must convert back, as "Fin\xE9" checks below.
    document.songs[3].name = "\xE9t\xE9";
    document.songs[4].name = "Verse";
    CAssignPartsDlg dialog(document, {});
    ASSERT_EQ(dialog.List()->count(), 100);
    EXPECT_EQ(dialog.List()->currentIndex(), 0);
    EXPECT_EQ(dialog.List()->itemText(3), QString::fromUtf8("03 été"));
    EXPECT_EQ(dialog.List()->itemText(99), "99 ");

    dialog.List()->setCurrentIndex(4);
    dialog.accept();
    const std::optional<AssignPartsValue> value = dialog.Value();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->song, 4u);
    // The name field does not take over the chosen song's name. Assigning with an empty name keeps
    // "Verse", so leaving the field blank does not erase it.
    EXPECT_EQ(value->name, "");
    const uint32_t parts[] = {3, 1, 7};
    document.AssignParts(value->song, value->name, parts);
    EXPECT_EQ(document.songs[4].name, "Verse");

    CAssignPartsDlg named(document, {2, "Old"});
    EXPECT_EQ(named.NameField()->text(), "Old");
    named.NameField()->setText(QString::fromUtf8("Fin\u00E9"));
    named.accept();
    EXPECT_EQ(named.Value()->song, 2u);
    EXPECT_EQ(named.Value()->name, "Fin\xE9");
}

class StepPropertiesTest : public testing::Test {
protected:
    // Step number n, counted from 1 as on screen, plays part 9 + n with all eight tracks on, so
    // the part shown identifies the step.
    StepPropertiesTest() {
        for (uint8_t i = 0; i < 5; ++i)
            document.songs[1].AppendStep(static_cast<uint8_t>(10 + i), 0xFF);
        document.parts[12].name = "Drums";
    }

    // Where the dialog stands: the field's text, the part shown and the mask ticked.
    static std::tuple<QString, int, uint8_t> Shown(const CStepPropertiesDlg& dialog) {
        uint8_t mask = 0;
        for (uint32_t k = 0; k < kTrackCount; ++k)
            mask |= dialog.TrackBox(k)->isChecked() ? (1 << k) : 0;
        return {dialog.StepField()->Text(), dialog.PartList()->currentIndex(), mask};
    }

    CMmt8Document document;
};

TEST_F(StepPropertiesTest, StepFieldShowsAStepOfTheSong) {
    // Only the first step differs in its mask: 0x05 ticks the boxes at index 0 and 2.
    document.songs[1].steps[0].trackMask = 0x05;
    // The step passed in counts from 0 while the field counts from 1, so 3 shows as "4" with part
    // 13.
    CStepPropertiesDlg dialog(document, 1, 3);
    dialog.show();
    ASSERT_EQ(dialog.PartList()->count(), 100);
    EXPECT_EQ(dialog.PartList()->itemText(12), "12 Drums");
    EXPECT_EQ(Shown(dialog), std::make_tuple(QString("4"), 13, uint8_t{0xFF}));
    // Numbers outside the song are pulled to its nearest step: 9 becomes 5, the last one, and 0
    // becomes 1.
    Type(dialog.StepField(), "9");
    EXPECT_EQ(Shown(dialog), std::make_tuple(QString("5"), 14, uint8_t{0xFF}));
    Type(dialog.StepField(), "0");
    EXPECT_EQ(Shown(dialog), std::make_tuple(QString("1"), 10, uint8_t{0x05}));
    QTest::keyClick(dialog.StepField(), Qt::Key_Up);
    EXPECT_EQ(Shown(dialog), std::make_tuple(QString("2"), 11, uint8_t{0xFF}));
    // An emptied field waits for the next digit, and shows step 1 when left.
    Type(dialog.StepField(), "");
    EXPECT_EQ(Shown(dialog), std::make_tuple(QString(""), 10, uint8_t{0x05}));
    // Emitting the signal stands in for the focus leaving the field.
    emit dialog.StepField()->editingFinished();
    EXPECT_EQ(dialog.StepField()->Text(), "1");
}

TEST_F(StepPropertiesTest, OkAppliesEveryEditedStepAndCancelNone) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        CStepPropertiesDlg dialog(document, 1, 0);
        dialog.show();
        // Moving from step 2 to step 4 must keep the part just chosen for step 2. Unticking box 7
        // then clears bit 0x80 of step 4, turning 0xFF into 0x7F.
        Type(dialog.StepField(), "2");
        dialog.PartList()->setCurrentIndex(42);
        Type(dialog.StepField(), "4");
        dialog.TrackBox(7)->click();
        if (ok)
            QTest::keyClick(dialog.StepField(), Qt::Key_Return);
        else
            dialog.reject();

        if (!ok) {
            EXPECT_EQ(dialog.Value(), std::nullopt);
            continue;
        }
        std::vector<CMmt8Step> expected = document.songs[1].steps;
        expected[1].partNumber = 42;
        expected[3].trackMask = 0x7F;
        EXPECT_EQ(dialog.Value(), expected);
    }
}

TEST_F(StepPropertiesTest, AltAndTheTrackNumberTogglesItsBox) {
    CStepPropertiesDlg dialog(document, 1, 0);
    dialog.show();
    // Qt delivers keyboard shortcuts only in the active window, so the Alt key below would do
    // nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_3, Qt::AltModifier);
    EXPECT_FALSE(dialog.TrackBox(2)->isChecked());
    EXPECT_EQ(dialog.focusWidget(), dialog.TrackBox(2));
    dialog.accept();
    // Alt+3 reaches the box at index 2, so bit 0x04 is cleared from 0xFF.
    EXPECT_EQ(dialog.Value()->at(0).trackMask, 0xFB);
}

TEST_F(StepPropertiesTest, SongWithoutStepsEndsAtOnce) {
    CStepPropertiesDlg dialog(document, 2, 0);
    // With no step to show, exec() must return by itself; if it waited for the user, the test
    // would hang here. Song 100 below lies past the last index, 99, and ends the same way.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.Value(), std::nullopt);
    CStepPropertiesDlg beyond(document, 100, 0);
    EXPECT_EQ(beyond.exec(), QDialog::Rejected);
}

} // namespace
