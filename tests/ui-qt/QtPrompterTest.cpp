/*
 * Runs the prompter's real message boxes and checks their text, their buttons and the answer each
 * button gives. A driver is set up before each call, because the call blocks until its box is
 * closed; the driver's callback notes what the box shows and clicks a button. The prompter's
 * return value is then compared with the button that was clicked.
 */
#include "ui/qt/QtPrompter.h"
#include "settings/AppSettings.h"
#include "settings/RegistryKey.h"
#include "tests/support/TestSupport.h"
#include "tests/ui-qt-tools/ModalDriver.h"
#include "ui/FileCommands.h"

#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class QtPrompterTest : public testing::Test {
protected:
    // Members are initialised in the order declared, which matters here: the directory exists
    // before its path goes into the variable, and the variable is set before the key, the settings
    // and the prompter are built.
    test::TempDir configDir;
    bool configSet = qputenv("ORVANE_CONFIG_DIR", configDir.Path().string().c_str());
    CRegistryKey key{"Tamsel", "Orvane", ""};
    CAppSettings settings{key};
    CQtPrompter prompter{settings};
};

} // namespace

TEST_F(QtPrompterTest, AnErrorWithAChoiceOffersItBesideOk) {
    for (const bool take : {true, false}) {
        QString shown;
        QStringList buttons;
        test::ModalDriver<QMessageBox> driver([&](QMessageBox& box) {
            shown = box.text();
            for (QAbstractButton* button : box.buttons())
                buttons << button->text().remove(QLatin1Char('&'));
            for (QAbstractButton* button : box.buttons()) {
                // With take true this matches the salvage button, with take false the first button
                // that is not it, so one condition covers both answers.
                if ((button->text() == kSalvageChoice) == take) {
                    button->click();
                    return true;
                }
            }
            return false;
        });
        EXPECT_EQ(prompter.ShowErrorWithChoice("Invalid sysex file: a.syx\nIt is cut short\n",
                                               kSalvageChoice),
                  take);
        // The line break at the end of the message is dropped, the one inside it stays.
        EXPECT_EQ(shown, "Invalid sysex file: a.syx\nIt is cut short");
        EXPECT_EQ(buttons.size(), 2);
        EXPECT_TRUE(buttons.contains(kSalvageChoice)) << buttons.join(',').toStdString();
    }
}

// The save-changes question: each button gives its answer, the fourth only where offered.
TEST_F(QtPrompterTest, TheSaveChangesQuestionOffersANewWindowAsAFourthButton) {
    using Answer = IPrompter::SaveAnswer;
    const struct {
        bool offered;
        QString button;
        Answer answer;
    } cases[] = {
        {true, kNewWindowChoice, Answer::NewWindow}, {true, "Save", Answer::Save},
        {true, "Discard", Answer::Discard},          {true, "Cancel", Answer::Cancel},
        {false, "Discard", Answer::Discard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        QStringList buttons;
        test::ModalDriver<QMessageBox> driver([&](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons())
                buttons << button->text().remove(QLatin1Char('&'));
            for (QAbstractButton* button : box.buttons()) {
                // Qt may put a mnemonic ampersand into a button's text, so it is removed before
                // comparing.
                if (button->text().remove(QLatin1Char('&')) == c.button) {
                    button->click();
                    return true;
                }
            }
            return false;
        });
        EXPECT_EQ(prompter.AskSaveChanges("Save changes to a.syx?\n", c.offered), c.answer);
        // The offer adds exactly one button to Save, Discard and Cancel.
        EXPECT_EQ(buttons.size(), c.offered ? 4 : 3) << buttons.join(',').toStdString();
        EXPECT_EQ(buttons.contains(kNewWindowChoice), c.offered);
    }
}
