/*
 * Shows the about box and compares its labels with GetAboutTexts, so the expected texts follow the
 * build. The subclass overrides OpenLink to record each target, which lets the test follow a link
 * from the label's signal to the call.
 */
#include "ui/tools/AboutDlg.h"
#include "ui/tools/AboutText.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keeps the links it was asked to open instead of starting a browser.
class About : public CAboutDlg {
public:
    About() : CAboutDlg(nullptr) {}
    std::vector<QString> opened;

protected:
    bool OpenLink(const QString& target) override {
        opened.push_back(target);
        // Reports success, as if the link had been opened.
        return true;
    }
};

TEST(AboutDialog, ShowsTheBuildsTextsAndOpensItsLinks) {
    About about;
    about.show();
    const AboutTexts texts = GetAboutTexts();
    EXPECT_EQ(about.windowTitle(), "About Orvane");
    EXPECT_EQ(about.GetVersionLine()->text().toStdString(), texts.versionLine);
    EXPECT_EQ(about.GetLegalNotice()->text().toStdString(), texts.legalNotice);
    const QString mail = QString::fromStdString(texts.mailLink);
    // The angle brackets match the text between the tags, so the address must be readable and not
    // only the link's target.
    EXPECT_TRUE(about.GetLink(1)->text().contains(">" + mail + "<"));
    emit about.GetLink(1)->linkActivated(mail);
    EXPECT_EQ(about.opened, std::vector<QString>{mail});
    EXPECT_FALSE(about.GetIcon()->pixmap().isNull()) << "the program icon";
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

} // namespace
