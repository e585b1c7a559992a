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
        EXPECT_EQ(shown, "Invalid sysex file: a.syx\nIt is cut short");
        EXPECT_EQ(buttons.size(), 2);
        EXPECT_TRUE(buttons.contains(kSalvageChoice)) << buttons.join(',').toStdString();
    }
}
