/*
 * Checks the read-only text window: how raw text is converted for display, which keys close it and
 * with what result, how the field follows the window's size, and which font is chosen when the
 * wanted one cannot be used.
 */
#include "ui/qt/dialogs/TextViewDlg.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QFont SystemFixedFont() {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

TEST(TextViewTest, ShowsTheTextWholeWithItsLineBreaks) {
    const struct {
        std::string text;
        QString shown;
    } cases[] = {
        {"", "<<Empty>>\n"},
        {"Track 1\r\n  0000 Note\r\n", "Track 1\n  0000 Note\n"},
        {"Caf\xE9", QString::fromUtf8("Café")},
        {std::string(70000, 'x') + "\r\nend", QString(70000, u'x') + "\nend"},
    };
    for (const auto& c : cases) {
        CTextViewDlg dialog("MMT8 Track Dump", c.text, SystemFixedFont());
        EXPECT_EQ(dialog.Edit()->toPlainText(), c.shown);
        EXPECT_EQ(dialog.windowTitle(), "MMT8 Track Dump");
        EXPECT_TRUE(dialog.Edit()->isReadOnly());
        EXPECT_EQ(dialog.Edit()->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(dialog.Edit()->textCursor().position(), 0);
    }
}

TEST(TextViewTest, EnterAndEscClose) {
    const struct {
        Qt::Key key;
        int result;
    } cases[] = {{Qt::Key_Return, QDialog::Accepted},
                 {Qt::Key_Enter, QDialog::Accepted},
                 {Qt::Key_Escape, QDialog::Rejected}};
    for (const auto& c : cases) {
        CTextViewDlg dialog("", "text", SystemFixedFont());
        dialog.show();
        // A new dialog's result already equals Rejected, so without -1 the Escape case could pass
        // without the key setting anything.
        dialog.setResult(-1);
        QTest::keyClick(dialog.Edit(), c.key);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.result);
    }
}

TEST(TextViewTest, GrowsWithTheWindowAndNeverShrinksBelowItsOpeningSize) {
    CTextViewDlg dialog("", "text", SystemFixedFont());
    dialog.show();
    const QSize opening = dialog.size();
    const QSize field = dialog.Edit()->size();
    dialog.resize(opening + QSize(120, 80));
    // Lets pending layout work finish before the field is measured.
    QApplication::processEvents();
    EXPECT_EQ(dialog.Edit()->size(), field + QSize(120, 80));
    dialog.resize(opening - QSize(100, 50));
    EXPECT_EQ(dialog.size(), opening);
}

TEST(TextViewTest, UnknownFaceOrUnusableSizeFallsBackToTheSystemFixedFont) {
    const QFont fixed = SystemFixedFont();
    // Face and size fall back separately: an unknown face keeps the wanted 14 points, while size 0
    // keeps the face and takes the system font's size.
    QFont font = ChooseFixedFont("No Such Face", 14);
    EXPECT_EQ(font.family(), fixed.family());
    EXPECT_EQ(font.pointSize(), 14);
    font = ChooseFixedFont(fixed.family().toStdString(), 0);
    EXPECT_EQ(font.family(), fixed.family());
    EXPECT_EQ(font.pointSize(), fixed.pointSize());

    const QStringList families = QFontDatabase::families();
    if (families.isEmpty())
        GTEST_SKIP() << "no fonts installed";
    font = ChooseFixedFont(families.last().toStdString(), 9);
    EXPECT_EQ(font.family(), families.last());
    EXPECT_EQ(font.pointSize(), 9);
}

} // namespace
