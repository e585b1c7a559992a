/*
 * Drives the window that searches a folder of .syx dumps for parts, starting from the main window.
 * The fixture writes real dumps into a temporary directory, opens one as the current memory and
 * reaches the search window through its menu command. Tests then set the folder and what to look
 * for, start the search and read the rows, the summary and the state of the main window. A search
 * goes on while events are handled, so its end must be awaited before results are read. Folder
 * choices and save questions go to the scripted prompter, whose answers must be queued before the
 * click that asks.
 */
#include "ui/qt/MainFrame.h"

#include "midi/MidiInDevice.h"
#include "midi/MidiOutDevice.h"
#include "midi/virtual/VirtualBackend.h"
#include "model/Mmt8Event.h"
#include "settings/AppSettings.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"
#include "tests/ui-qt/FrameTest.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/qt/tools/BackupFindDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Builds a part whose only event is one note at the start of the first track. Two parts made with
// the same note thus hold the same music whatever their names, which the music search relies on.
CMmt8Part MakePart(const std::string& name, uint8_t note) {
    CMmt8Part part;
    part.SetName(name);
    part.beatCount = 4;
    part.tracks[0].AppendEvent(test::At(CMmt8Event::Note(0, note, 100, 24), 0));
    return part;
}

// Creates the folders on the way and returns the path, so that it can initialise a field. It uses
// EXPECT because ASSERT works only in functions that return nothing.
std::string SaveParts(const std::string& path,
                      std::initializer_list<std::pair<uint32_t, CMmt8Part>> parts) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    CMmt8Document document;
    for (const auto& [number, part] : parts)
        document.parts[number] = part;
    std::string message;
    EXPECT_TRUE(SaveSysexFile(document, path, message)) << message;
    return path;
}

// The field initialisers write the dumps, in the order of declaration: dir must come before the
// paths, and backups before the files below it.
class BackupFindFrameTest : public test::FrameTest {
protected:
    test::TempDir& dir = configDir;
    // The open memory, beside its backups: part 3 plays note 60.
    std::string mine = SaveParts(dir.File("work/mine.syx"), {{3, MakePart("R&B GROOVE", 60)}});
    std::string backups = dir.File("work/backups");
    // This dump lies directly in the searched folder and the next one in a subfolder, so finding
    // both shows that subfolders are searched. The part "lead 2" matches LEAD by name and the open
    // memory's part 3 by its note 60.
    std::string older = SaveParts(backups + "/a.syx", {{0, MakePart("LEAD", 62)}});
    std::string newer =
        SaveParts(backups + "/2026/b.syx", {{2, MakePart("PAD", 64)}, {5, MakePart("lead 2", 60)}});

    void SetUp() override {
        // A dump that breaks off after four bytes, and a text file that contains the word searched
        // for but is no .syx file.
        test::WriteFile(backups + "/broken.syx", test::Bytes({0xF0, 0x00, 0x00, 0x0E}));
        test::WriteFile(backups + "/notes.txt", test::Bytes({'L', 'E', 'A', 'D'}));
        const std::string arguments[] = {mine};
        OpenFrame(arguments);
    }
    // Goes through the command each time and returns the window the frame holds, so a second call
    // shows whether the same window is used again.
    CBackupFindDlg& Open() {
        frame->Dispatch(Command::FindInBackups);
        Idle();
        CBackupFindDlg* find = frame->FindInBackups();
        EXPECT_NE(find, nullptr);
        return *find;
    }
    // The buttons are checked straight after the click, before the wait lets events run and the
    // search can report its end.
    void Search(CBackupFindDlg& find) {
        ASSERT_TRUE(find.FindButton()->isEnabled());
        find.FindButton()->click();
        EXPECT_FALSE(find.FindButton()->isEnabled());
        EXPECT_TRUE(find.CancelButton()->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !find.IsSearching(); }));
    }
    // Joins the first three columns of each row, as in "a.syx|00|LEAD". The date in the fourth
    // column differs from run to run and is left out.
    std::vector<std::string> Rows(const CBackupFindDlg& find) {
        std::vector<std::string> rows;
        for (int i = 0; i < find.HitList()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = find.HitList()->topLevelItem(i);
            rows.push_back(QStringList{item->text(0), item->text(1), item->text(2)}
                               .join(QLatin1Char('|'))
                               .toStdString());
        }
        return rows;
    }
};

TEST_F(BackupFindFrameTest, TheToolsMenuOffersItAndTheFolderIsChosenThroughThePrompter) {
    QMenu* tools = nullptr;
    for (QAction* menu : frame->menuBar()->actions()) {
        if (menu->text() == "&Tools")
            tools = menu->menu();
    }
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->actions().contains(frame->Action(Command::FindInBackups)));
    EXPECT_EQ(frame->Action(Command::FindInBackups)->text(), "Find in &Backups...");

    CBackupFindDlg& find = Open();
    EXPECT_TRUE(find.isVisible());
    EXPECT_EQ(find.windowTitle(), "Find in Backups");
    // It starts at the open file's folder.
    EXPECT_EQ(find.FolderField()->text().toStdString(), dir.File("work"));
    // A folder alone is not enough to search: no name is typed and no music is chosen yet.
    EXPECT_FALSE(find.FindButton()->isEnabled());
    EXPECT_FALSE(find.OpenButton()->isEnabled());

    // An empty answer plays a cancelled folder dialog, after which the field must keep its folder.
    prompter.folders.push_back(std::nullopt);
    find.ChooseButton()->click();
    EXPECT_EQ(find.FolderField()->text().toStdString(), dir.File("work"));
    prompter.folders.push_back(backups);
    find.ChooseButton()->click();
    ASSERT_EQ(prompter.folderRequests.size(), 2u);
    // The dialog is asked to start at the folder the field showed at that moment, still the old
    // one after the cancel.
    EXPECT_EQ(prompter.folderRequests[1].second, dir.File("work"));
    EXPECT_EQ(find.FolderField()->text().toStdString(), backups);

    // One window: the command shows it again as it was left.
    find.close();
    // The same address shows that closing only hid the window.
    EXPECT_EQ(&Open(), &find);
    EXPECT_EQ(find.FolderField()->text().toStdString(), backups);
}

TEST_F(BackupFindFrameTest, AHitOpensItsFileAfterTheSaveQuestionAtItsPart) {
    CBackupFindDlg& find = Open();
    find.FolderField()->setText(QString::fromStdString(backups));
    // Mixed case finds both "LEAD" and "lead 2", so case is ignored and part of a name is enough.
    QTest::keyClicks(find.NameField(), "LeAd");
    Search(find);
    EXPECT_EQ(Rows(find), (std::vector<std::string>{"2026/b.syx|05|lead 2", "a.syx|00|LEAD"}));
    // The three files are a.syx, b.syx and broken.syx, the last being the unreadable one.
    // notes.txt is not counted.
    EXPECT_EQ(find.GetSummary().toStdString(),
              "2 parts found in 3 files. 1 file could not be read.");
    // Only the length can be fixed here, since the date depends on when the test runs.
    EXPECT_TRUE(find.GetHits()[0].date.size() == 16) << find.GetHits()[0].date;
    EXPECT_EQ(find.HitList()->topLevelItem(0)->text(3).toStdString(), find.GetHits()[0].date);
    EXPECT_TRUE(prompter.errors.empty());

    // A changed memory asks first; Cancel leaves everything.
    frame->Session().Edit("Rename", [](CMmt8Document& document) {
        document.parts[3].SetName("CHANGED");
        return true;
    });
    Idle();
    find.HitList()->setCurrentItem(find.HitList()->topLevelItem(0));
    ASSERT_TRUE(find.OpenButton()->isEnabled());
    // Queued before the click, because the question comes up while the click is being handled.
    prompter.saveAnswers.push_back(IPrompter::SaveAnswer::Cancel);
    find.OpenButton()->click();
    EXPECT_EQ(prompter.questions, (std::vector<std::string>{"Save changes to mine.syx?"}));
    EXPECT_EQ(frame->Session().Path(), mine);
    EXPECT_EQ(frame->Session().Document().parts[3].name, "CHANGED");

    prompter.saveAnswers.push_back(IPrompter::SaveAnswer::Discard);
    // The rectangle is in viewport coordinates and the viewport receives the mouse events, so both
    // clicks go there. As with a real mouse, a single click precedes the double-click.
    const QPoint first = find.HitList()->visualItemRect(find.HitList()->topLevelItem(0)).center();
    QTest::mouseClick(find.HitList()->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(find.HitList()->viewport(), Qt::LeftButton, {}, first);
    Idle();
    EXPECT_EQ(frame->Session().Path(), newer);
    EXPECT_EQ(frame->CurrentNode(), (NodeKey{NodeKind::OnePart, 5}));
    EXPECT_EQ(frame->ActivePane(), Pane::Tree);
    EXPECT_TRUE(find.isVisible());

    // The other hit, with nothing to save.
    find.HitList()->setCurrentItem(find.HitList()->topLevelItem(1));
    find.OpenHit();
    Idle();
    EXPECT_EQ(frame->Session().Path(), older);
    EXPECT_EQ(frame->CurrentNode(), (NodeKey{NodeKind::OnePart, 0}));
    // Still the two questions from the cancelled and the discarded attempt: the file opened in
    // between has no changes, so the last hit opens without asking.
    EXPECT_EQ(prompter.questions.size(), 2u);
}

TEST_F(BackupFindFrameTest, TheSameMusicAsThePartTheWindowShows) {
    CBackupFindDlg& find = Open();
    find.FolderField()->setText(QString::fromStdString(backups));
    EXPECT_FALSE(find.MusicChoice()->isEnabled());
    EXPECT_EQ(find.MusicChoice()->text().toStdString(), "&Same music as the selected part");

    // The user goes to the main window, chooses the part and comes back.
    frame->activateWindow();
    // Activation takes effect later, through the window system. The choice is read again only
    // after the search window has become active once more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == frame.get(); }));
    frame->SelectNode({NodeKind::OnePart, 3});
    Idle();
    find.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &find; }));
    EXPECT_TRUE(find.MusicChoice()->isEnabled());
    // The ampersand in the part's name is doubled, as a single one would be taken for a mnemonic.
    EXPECT_EQ(find.MusicChoice()->text().toStdString(),
              "&Same music as part 03 \u201cR&&B GROOVE\u201d");
    find.MusicChoice()->setChecked(true);
    Search(find);
    // Only this part plays note 60 like part 3; the others play 62 and 64. The differing name does
    // not matter.
    EXPECT_EQ(Rows(find), (std::vector<std::string>{"2026/b.syx|05|lead 2"}));
    EXPECT_EQ(find.GetSummary().toStdString(),
              "1 part found in 3 files. 1 file could not be read.");
}

TEST_F(BackupFindFrameTest, AFolderWithoutDumpsOrThatIsMissingSaysSo) {
    CBackupFindDlg& find = Open();
    find.NameField()->setText("lead");
    find.FolderField()->setText(QString::fromStdString(dir.File("config")));
    std::filesystem::create_directories(dir.File("config"));
    Search(find);
    EXPECT_EQ(find.GetSummary().toStdString(), "There are no dumps (.syx files) in this folder.");
    find.FolderField()->setText(QString::fromStdString(dir.File("nowhere")));
    Search(find);
    // What follows the colon is the reason for the failure, which may vary by platform, so only
    // the beginning is compared.
    EXPECT_TRUE(find.GetSummary().startsWith(
        QString::fromStdString("Can't read the folder " + dir.File("nowhere") + ": ")))
        << find.GetSummary().toStdString();
    EXPECT_TRUE(Rows(find).empty());
    EXPECT_FALSE(find.OpenButton()->isEnabled());
}

TEST_F(BackupFindFrameTest, TheMainWindowClosesWhileASearchRuns) {
    // Enough files to keep the search busy when the window goes.
    for (int i = 0; i < 300; ++i)
        SaveParts(backups + "/many/" + std::to_string(i) + ".syx", {{0, MakePart("LEAD", 62)}});
    CBackupFindDlg& find = Open();
    find.FolderField()->setText(QString::fromStdString(backups));
    find.NameField()->setText("lead");
    find.FindButton()->click();
    // Destroys the main window right after the click, with no wait in between. There is nothing to
    // expect afterwards: the test passes when the destruction returns without a crash or a hang.
    frame.reset();
}

} // namespace
