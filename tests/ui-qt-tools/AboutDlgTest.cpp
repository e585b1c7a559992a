/*
 * Checks the About dialog against the texts the build supplies, so no wording but the title is
 * fixed here. A subclass records link targets, which lets the test follow a link without leaving
 * the process. The dialog is shown first, compared label by label, and closed last with the Return
 * key, as its result is set by closing.
 */
#include "ui/qt/tools/AboutDlg.h"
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
    ASSERT_FALSE(texts.links.empty());
    for (size_t i = 0; i < texts.links.size(); ++i) {
        const QString link = QString::fromStdString(texts.links[i]);
        ASSERT_NE(about.GetLink(i), nullptr);
        EXPECT_TRUE(about.GetLink(i)->text().contains(">" + link + "<"));
    }
    // One index past the last link must give null.
    EXPECT_EQ(about.GetLink(texts.links.size()), nullptr);
    const QString first = QString::fromStdString(texts.links[0]);
    // Emitting the label's signal stands in for a click, whose position would depend on the font.
    emit about.GetLink(0)->linkActivated(first);
    EXPECT_EQ(about.opened, std::vector<QString>{first});
    EXPECT_EQ(about.GetLicence()->isVisibleTo(&about), !texts.licence.empty());
    EXPECT_FALSE(about.GetIcon()->pixmap().isNull()) << "the program icon";
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

} // namespace
