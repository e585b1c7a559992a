#include "ui/qt/MainFrame.h"

#include "midi/MidiInDevice.h"
#include "midi/MidiOutDevice.h"
#include "midi/virtual/VirtualBackend.h"
#include "model/MemoryCompare.h"
#include "model/Selection.h"
#include "settings/AppSettings.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/FrameRules.h"
#include "ui/qt/PaneViews.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> VisibleTexts(const QMenu* menu) {
    std::vector<std::string> texts;
    for (const QAction* action : menu->actions()) {
        if (action->isVisible())
            texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    }
    return texts;
}

bool Shows(const QMenu* menu, const std::string& text) {
    const std::vector<std::string> texts = VisibleTexts(menu);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A dump of parts 0 to 4, each with a beat; part 3 named as given.
std::string SaveDump(const std::string& path, const std::string& partThree) {
    CMmt8Document document;
    for (uint32_t part = 0; part < 5; ++part) {
        document.parts[part].SetName(part == 3 ? partThree : "PART");
        document.parts[part].beatCount = 4;
    }
    std::string message;
    EXPECT_TRUE(SaveSysexFile(document, path, message)) << message;
    return path;
}

class CompareFrameTest : public testing::Test {
protected:
    test::TempDir dir;
    bool configSet = qputenv("ORVANE_CONFIG_DIR", dir.Path().string().c_str());
    CRegistryKey key{"Tamsel", "Orvane", ""};
    std::shared_ptr<CVirtualBackend> backend = std::make_shared<CVirtualBackend>();
    CMidiPortList inputs{MidiDirection::Input, {backend}};
    CMidiPortList outputs{MidiDirection::Output, {backend}};
    CMidiInDevice midiIn{inputs};
    CMidiOutDevice midiOut{outputs};
    std::unique_ptr<CAppSettings> settings = std::make_unique<CAppSettings>(key);
    test::ScriptedPrompter prompter;
    test::MemoryClipboard clipboard;
    std::unique_ptr<CMainFrame> frame;
    std::string mine = SaveDump(dir.File("mine.syx"), "MINE");
    std::string theirs = SaveDump(dir.File("theirs.syx"), "THEIRS");

    void TearDown() override { frame.reset(); }

    void Open(std::vector<std::string> arguments) {
        frame = std::make_unique<CMainFrame>(
            FrameServices{*settings, key, midiIn, midiOut, prompter, clipboard});
        frame->ShowPlaced();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        frame->Start(arguments);
        Idle();
    }
    void Idle() {
        QApplication::processEvents();
        frame->RunIdleUpdate();
    }
    CMmt8Document& Document() { return frame->Session().Document(); }
    QAbstractItemModel* List() { return frame->List()->model(); }
    std::string Cell(int row, int column) {
        return List()->index(row, column).data().toString().toStdString();
    }
    std::string Header(int column) {
        return List()->headerData(column, Qt::Horizontal).toString().toStdString();
    }
    std::string TreeText(int part) {
        QAbstractItemModel* tree = frame->Tree()->model();
        return tree->index(part, 0, tree->index(0, 0)).data().toString().toStdString();
    }
    bool Enabled(Command command) {
        Idle();
        return frame->Action(command)->isEnabled();
    }
    void SelectRows(uint32_t node, std::vector<uint32_t> rows) {
        frame->SelectNode(node);
        frame->FocusPane(Pane::List);
        frame->SelectRows(rows);
        Idle();
    }
};

TEST_F(CompareFrameTest, ThePartThatDiffersIsMarkedAndTakingTheOthersUndoes) {
    Open({mine});
    prompter.files.push_back(theirs);
    frame->Dispatch(Command::CompareWith);
    ASSERT_EQ(prompter.fileRequests.size(), 1u);
    EXPECT_EQ(prompter.fileRequests[0].caption, "Compare With");
    EXPECT_TRUE(prompter.errors.empty());
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(prompter.texts[0].title, "Differences from theirs.syx");
    CMmt8Document other;
    std::string message;
    ASSERT_TRUE(LoadSysexFile(other, theirs, message));
    EXPECT_EQ(prompter.texts[0].text,
              DescribeComparison(CompareMemories(Document(), other), "this memory", "theirs.syx"));

    // The row and the tree node of part 3, and nothing else.
    ASSERT_EQ(List()->columnCount(), 5);
    EXPECT_EQ(Header(4), "Changes");
    EXPECT_EQ(Header(3), "Size in bytes");
    EXPECT_EQ(Cell(3, 1), "\u2260 MINE");
    EXPECT_EQ(Cell(3, 4), "name");
    EXPECT_EQ(Cell(2, 1), "PART");
    EXPECT_EQ(Cell(2, 4), "");
    EXPECT_EQ(TreeText(3), "03 \u2260 MINE");
    EXPECT_EQ(TreeText(2), "02  PART");

    SelectRows(kAllParts, {2});
    EXPECT_FALSE(Enabled(Command::TakeOther));
    EXPECT_TRUE(Shows(frame->ContextMenu(Pane::List), "Ta&ke the other's"));
    SelectRows(kAllParts, {2, 3});
    ASSERT_TRUE(Enabled(Command::TakeOther));
    frame->Dispatch(Command::TakeOther);
    EXPECT_EQ(Document().parts[3].name, "THEIRS");
    EXPECT_EQ(Cell(3, 1), "THEIRS");
    EXPECT_EQ(Cell(3, 4), "");
    EXPECT_EQ(TreeText(3), "03  THEIRS");
    EXPECT_FALSE(Enabled(Command::TakeOther));
    EXPECT_EQ(frame->Action(Command::Undo)->text().toStdString(), "&Undo Take the Other's Part 03");
    EXPECT_EQ(frame->windowTitle(), "Orvane - mine.syx *");

    frame->Dispatch(Command::Undo);
    EXPECT_EQ(Document().parts[3].name, "MINE");
    EXPECT_EQ(Cell(3, 1), "\u2260 MINE");
    EXPECT_TRUE(Enabled(Command::TakeOther));
    EXPECT_EQ(frame->windowTitle(), "Orvane - mine.syx");

    // Ending the comparison brings the plain list back.
    ASSERT_TRUE(Enabled(Command::EndCompare));
    frame->Dispatch(Command::EndCompare);
    EXPECT_EQ(List()->columnCount(), 4);
    EXPECT_EQ(Cell(3, 1), "MINE");
    EXPECT_EQ(TreeText(3), "03  MINE");
    EXPECT_FALSE(Shows(frame->ContextMenu(Pane::List), "Ta&ke the other's"));
    EXPECT_FALSE(Enabled(Command::EndCompare));
}

TEST_F(CompareFrameTest, TheTreesPartTakesTheOthersToo) {
    Open({mine});
    ASSERT_TRUE(frame->CompareWith(theirs));
    frame->SelectNode(MakeNodeKey(kOnePart, 3));
    EXPECT_TRUE(Shows(frame->ContextMenu(Pane::Tree), "Ta&ke the other's"));
    ASSERT_TRUE(Enabled(Command::TakeOther));
    frame->Dispatch(Command::TakeOther);
    EXPECT_EQ(Document().parts[3].name, "THEIRS");
    Idle();
    EXPECT_EQ(frame->Action(Command::Undo)->text().toStdString(), "&Undo Take the Other's Part 03");
    frame->SelectNode(MakeNodeKey(kOnePart, 2));
    EXPECT_FALSE(Enabled(Command::TakeOther));
}

TEST_F(CompareFrameTest, TheSavedVersionShowsWhatChangedSinceTheSave) {
    Open({});
    EXPECT_FALSE(Enabled(Command::CompareSaved));
    frame->Dispatch(Command::CompareSaved);
    EXPECT_TRUE(prompter.texts.empty() && prompter.notes.empty());

    ASSERT_TRUE(frame->Files().OpenFile(mine, "mine.syx"));
    Idle();
    ASSERT_TRUE(Enabled(Command::CompareSaved));
    frame->Dispatch(Command::CompareSaved);
    EXPECT_EQ(prompter.notes, std::vector<std::string>{"This memory and the saved version hold "
                                                       "the same parts, songs and settings.\n"});
    // The comparison follows every edit.
    frame->Session().Edit([](CMmt8Document& document) {
        document.songs[6].tempo = 99;
        document.songs[6].AppendStep(1, 0xFF);
        return true;
    });
    SelectRows(kAllSongs, {6});
    EXPECT_EQ(Cell(6, 4), "empty in the saved version");
    EXPECT_EQ(Cell(6, 1), "\u2260 ");
    EXPECT_TRUE(Enabled(Command::TakeOther));
    frame->Dispatch(Command::TakeOther);
    EXPECT_TRUE(Document().songs[6].IsEmpty());
    EXPECT_EQ(Cell(6, 4), "");
}

TEST_F(CompareFrameTest, AFileThatDoesNotLoadSaysWhyAndChangesNothing) {
    Open({mine});
    const std::string missing = dir.File("missing.syx");
    CMmt8Document unused;
    std::string message;
    ASSERT_FALSE(LoadSysexFile(unused, missing, message));
    prompter.files.push_back(missing);
    frame->Dispatch(Command::CompareWith);
    EXPECT_EQ(prompter.errors, std::vector<std::string>{message});
    EXPECT_TRUE(prompter.texts.empty());
    EXPECT_FALSE(frame->Comparison().IsActive());
    EXPECT_EQ(List()->columnCount(), 4);
    EXPECT_FALSE(Enabled(Command::EndCompare));
    EXPECT_FALSE(frame->Session().IsModified());
    // A cancelled dialog does nothing at all.
    frame->Dispatch(Command::CompareWith);
    EXPECT_EQ(prompter.errors.size(), 1u);
    EXPECT_FALSE(frame->Comparison().IsActive());
}

TEST_F(CompareFrameTest, WhileComparingNoTwoItemsOfAMenuShareAMnemonic) {
    Open({mine});
    ASSERT_TRUE(frame->CompareWith(theirs));
    std::vector<const QMenu*> menus;
    for (const QAction* action : frame->menuBar()->actions())
        menus.push_back(action->menu());
    for (uint32_t node : std::initializer_list<uint32_t>{kAllParts, MakeNodeKey(kOnePart, 0),
                                                         kAllSongs, MakeNodeKey(kOneSong, 0)}) {
        frame->SelectNode(node);
        menus.push_back(frame->ContextMenu(Pane::Tree));
        menus.push_back(frame->ContextMenu(Pane::List));
    }
    for (const QMenu* menu : menus) {
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(ClashingMnemonics(VisibleTexts(menu)), "") << menu->title().toStdString();
    }
    EXPECT_TRUE(Shows(menus[1], "Ta&ke the other's"));
}

} // namespace
