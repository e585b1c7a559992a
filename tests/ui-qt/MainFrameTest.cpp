/*
 * Drives a real main window through its commands, key presses, drops and mouse clicks, then checks
 * the document, the selection, the menus and the status texts that result. Whatever the window
 * reads while it starts, such as settings, saved placement, recent files and MIDI ports, has to be
 * in place before Open(). Answers to questions and file dialogs are queued in the prompter ahead
 * of the command that asks for them. Tests often write to Document() directly, which adds no undo
 * step, and then call Idle(), because action states, the title and the memory text are refreshed
 * by the idle update.
 */
#include "ui/qt/MainFrame.h"

#include "midi/MidiInDevice.h"
#include "midi/MidiOutDevice.h"
#include "midi/simulated/SimulatedMmt8Port.h"
#include "midi/virtual/VirtualBackend.h"
#include "midifile/MidiFile.h"
#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"
#include "model/Selection.h"
#include "settings/AppSettings.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"
#include "tests/ui-qt-tools/ModalDriver.h"
#include "tests/ui-qt/FrameTest.h"
#include "tests/ui-tools/MidiSamples.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/FrameRules.h"
#include "ui/qt/KeyRouter.h"
#include "ui/qt/ListModel.h"
#include "ui/qt/PaneViews.h"
#include "ui/qt/QtClipboard.h"
#include "ui/qt/TreeModel.h"
#include "ui/qt/tools/AboutDlg.h"
#include "ui/qt/tools/MidiImportDlg.h"
#include "ui/qt/tools/OptionsDlg.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using test::ModalDriver;

using test::MenuTexts;

// Adds short ways to open the window and look at its list, commands and drops. The devices,
// settings and prompter come from the base fixture and outlive the window, so a test can still
// inspect them after it has closed.
class MainFrameTest : public test::FrameTest {
protected:
    // The port is there but no setting names it, so a test that leaves the settings alone starts
    // with both ports closed. A test that wants an open output sets the name "Loop" before Open().
    void SetUp() override { backend->AddPort(std::make_shared<CVirtualPort>("Loop")); }

    // Takes a vector so that a test can write the arguments as a braced list. OpenFrame gets a
    // span over it, which stays valid because the vector lives until this call returns.
    void Open(std::vector<std::string> arguments = {}) { OpenFrame(arguments); }

    // Asked from the current window each time, since some tests destroy the window and open a
    // second one, and a model pointer kept from the first would dangle.
    QAbstractItemModel* ListModel() { return frame->List()->model(); }
    // Reads the display role, the text as the list shows it, so leading spaces and padded numbers
    // are part of what the tests compare.
    QString Cell(int row, int column) { return ListModel()->index(row, column).data().toString(); }
    // Gives the state last written to the action. After a change to the document or the selection,
    // call Idle() first or the answer may be an old one.
    bool Enabled(Command command) { return frame->Action(command)->isEnabled(); }
    // A file dragged from a file manager and dropped on the window.
    void Drop(const std::string& path) {
        // Both events keep a bare pointer to this object, so it has to live until the drop has
        // been handled.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        // Sent straight to the window, with no real drag behind it. The drop is handled before
        // sendEvent returns, so a test can check the outcome right after Drop().
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(frame.get(), &enter);
        // In a real drag Qt delivers no drop where the enter event was refused. sendEvent would
        // deliver it regardless, so the acceptance has to be checked here.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame.get(), &drop);
    }
};

// The state with nothing stored: no file, no placement, no ports and an empty recent list.
TEST_F(MainFrameTest, FirstStart) {
    Open();
    EXPECT_EQ(frame->windowTitle(), "Orvane");
    EXPECT_EQ(frame->CurrentNode(), NodeKey{NodeKind::Parts});
    EXPECT_EQ(frame->ActivePane(), Pane::Tree);
    EXPECT_EQ(ListModel()->rowCount(), 100);
    EXPECT_EQ(Cell(0, 0), " 00");
    EXPECT_EQ(Cell(99, 3), "98");
    // Row 0 of the tree's top level is the parts root and row 1 the songs root. Both start
    // collapsed.
    EXPECT_FALSE(frame->Tree()->isExpanded(frame->Tree()->model()->index(0, 0)));
    EXPECT_FALSE(frame->Tree()->isExpanded(frame->Tree()->model()->index(1, 0)));
    EXPECT_EQ(frame->Tree()->model()->headerData(0, Qt::Horizontal).toString(), "Alesis MMT8");
    EXPECT_EQ(frame->SplitterPosition(), 240);
    EXPECT_EQ(frame->StatusText(0), "Memory available: 100%");
    EXPECT_FALSE(frame->IsWarningShown());
    // Greyed out, with a hint where to choose the ports.
    EXPECT_EQ(frame->StatusText(1), "No MIDI input chosen: Tools > Options > MIDI");
    EXPECT_EQ(frame->StatusText(2), "No MIDI output chosen: Tools > Options > MIDI");
    // While a port is closed, its hint serves as the tooltip of the status pane and of the command
    // that needs the port. Once the port is open the command gets its own name back as the
    // tooltip, as the next test shows for Send.
    EXPECT_EQ(frame->StatusPane(1)->toolTip(), frame->StatusText(1));
    EXPECT_EQ(frame->Action(Command::Receive)->toolTip(), frame->StatusText(1));
    EXPECT_EQ(frame->Action(Command::Send)->toolTip(), frame->StatusText(2));
    EXPECT_FALSE(Enabled(Command::Receive));
    EXPECT_FALSE(Enabled(Command::Send));
    // Three different rules meet here: the parts root can be copied as a whole, a root cannot be
    // renamed, and Select all needs the keys to be in the list, while a fresh window has them in
    // the tree.
    EXPECT_TRUE(Enabled(Command::Copy));
    EXPECT_FALSE(Enabled(Command::Rename));
    EXPECT_FALSE(Enabled(Command::SelectAll));
    EXPECT_EQ(MenuTexts(frame->RecentFilesMenu()), std::vector<std::string>{"(empty)"});
    // The list's unit width follows its font; column 3 fills the rest (in a window as wide as
    // the first one on a screen with room).
    frame->resize(960, 600);
    // Lets the resize reach the layout before the column widths are read.
    QApplication::processEvents();
    // The same measure the window uses. With a unit of 40 pixels, for example, the first three
    // columns take 40 + 200 + 160 = 400 pixels and column 3 gets what is left.
    const int unit = frame->List()->fontMetrics().horizontalAdvance("XXXXX");
    EXPECT_EQ(frame->List()->header()->sectionSize(0), unit);
    EXPECT_EQ(frame->List()->header()->sectionSize(1), 5 * unit);
    EXPECT_EQ(frame->List()->header()->sectionSize(2), 4 * unit);
}

// The two ports are opened independently: the unknown input name gives one error, and the output
// still opens.
TEST_F(MainFrameTest, DevicesOpenFromTheSettingsAndAFailureIsReported) {
    settings->midiOutDevice = "Loop";
    settings->midiInDevice = "No such port";
    Open();
    EXPECT_EQ(prompter.errors.size(), 1u);
    EXPECT_TRUE(Enabled(Command::Send));
    EXPECT_FALSE(Enabled(Command::Receive));
    EXPECT_EQ(frame->StatusText(2), "Loop");
    EXPECT_EQ(frame->StatusPane(2)->toolTip(), "Loop");
    EXPECT_EQ(frame->Action(Command::Send)->toolTip(), "Send");
    EXPECT_EQ(frame->StatusText(1), "MIDI input No such port is not open: Tools > Options > MIDI");
    // The window object still exists after close(), so the check that follows shows that closing
    // itself releases the port, without waiting for the destructor.
    frame->close();
    EXPECT_FALSE(midiOut.IsOpen());
}

// With the setting on, Init and Export carry a text while Copy stays a bare icon, so the style has
// to be looked up button by button instead of on the tool bar.
TEST_F(MainFrameTest, ToolbarTextsFollowTheSetting) {
    settings->showToolBarButtonText = true;
    Open();
    auto* toolBar = frame->findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    // widgetForAction gives the button that the tool bar made for the action. The action itself
    // knows nothing of the button's style.
    auto style = [&](Command command) {
        return qobject_cast<QToolButton*>(toolBar->widgetForAction(frame->Action(command)))
            ->toolButtonStyle();
    };
    EXPECT_EQ(style(Command::FileNew), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(style(Command::Export), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(style(Command::Copy), Qt::ToolButtonIconOnly);
    EXPECT_EQ(frame->Action(Command::FileNew)->iconText(), "Init");
    EXPECT_EQ(frame->Action(Command::FileNew)->toolTip(), "Init");
    EXPECT_EQ(frame->Action(Command::FileNew)->statusTip(), "Initialize all parts and songs");
    settings->showToolBarButtonText = false;
    // The setting is picked up again by the idle update, so a change made while the window is open
    // needs no restart.
    Idle();
    EXPECT_EQ(style(Command::FileNew), Qt::ToolButtonIconOnly);
}

// Qt's model tester listens to a model's signals and checks that rows, indexes and parents agree.
// It is attached before the nodes change, so that it sees the list model swap its contents. In
// Fatal mode the first contradiction ends the test program.
TEST_F(MainFrameTest, ModelsPassTheModelTester) {
    Open();
    CMmt8Document& document = Document();
    // The second value is a track mask with bit 0 for track 1. 0x81 has bits 0 and 7 set, so the
    // row's track column reads "1 8 " further down.
    document.songs[4].AppendStep(1, 0x81);
    QAbstractItemModelTester treeTester(frame->Tree()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester listTester(ListModel(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The order matters: it goes from one kind of list to another, then between two songs with
    // different numbers of steps (one in song 4, none in song 5), and ends where it began.
    for (NodeKey node :
         std::initializer_list<NodeKey>{NodeKey{NodeKind::Parts}, NodeKey{NodeKind::OnePart, 3},
                                        NodeKey{NodeKind::Songs}, NodeKey{NodeKind::OneSong, 4},
                                        NodeKey{NodeKind::OneSong, 5}, NodeKey{NodeKind::Parts}})
        frame->SelectNode(node);
    frame->SelectNode(NodeKey{NodeKind::OneSong, 4});
    EXPECT_EQ(ListModel()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 3), "1 8 ");
}

// A disabled QAction does not fire its shortcut, so the key arrives at the pane as an ordinary key
// press. It must still run the command, because the action's state can lag behind the document
// until the next idle update.
TEST_F(MainFrameTest, ADisabledActionsKeyStillReachesItsCommand) {
    Open();
    // Written past the undo history. The deletion below is therefore the first undo step, and
    // undoing it brings back a beat count of 4 and a title without the asterisk.
    Document().parts[5].beatCount = 4;
    frame->SelectNode(NodeKey{NodeKind::OnePart, 5});
    Idle();
    // As between two idle updates: the action looks disabled.
    frame->Action(Command::Delete)->setEnabled(false);
    QTest::keyClick(frame->Tree(), Qt::Key_Delete);
    EXPECT_TRUE(Document().parts[5].IsEmpty());
    Idle();
    EXPECT_EQ(frame->windowTitle(), "Orvane *");
    // The part is empty by now, yet Delete is enabled again: the idle update has overwritten the
    // state forced on the action above.
    EXPECT_TRUE(Enabled(Command::Delete));
    // An enabled one works through its shortcut as well.
    QTest::keyClick(frame->Tree(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Document().parts[5].beatCount, 4u);
    Idle();
    EXPECT_EQ(frame->windowTitle(), "Orvane");
}

// Tab goes back and forth between the panes, and Enter in the tree moves to the list. Entering a
// list with nothing selected selects row 0, so that the commands working on rows have a target.
TEST_F(MainFrameTest, TabAndEnterSwitchPanes) {
    Open();
    QTest::keyClick(frame->Tree(), Qt::Key_Tab);
    EXPECT_EQ(frame->ActivePane(), Pane::List);
    EXPECT_EQ(frame->SelectedRows(), std::vector<uint32_t>{0});
    Idle();
    // These two need the keys in the list and a selected row, which the Tab above has just
    // provided.
    EXPECT_TRUE(Enabled(Command::SelectAll));
    EXPECT_TRUE(Enabled(Command::Beats));
    QTest::keyClick(frame->List(), Qt::Key_Tab);
    EXPECT_EQ(frame->ActivePane(), Pane::Tree);
    QTest::keyClick(frame->Tree(), Qt::Key_Return);
    EXPECT_EQ(frame->ActivePane(), Pane::List);
}

TEST_F(MainFrameTest, EnterOnAPartOpensItsTracksWithTheRowKept) {
    Open();
    frame->FocusPane(Pane::List);
    const std::vector<uint32_t> row3 = {3};
    frame->SelectRows(row3);
    // Enter in the list opens the row instead of changing panes: part 3 becomes the current node,
    // and the list now holds that part's eight tracks. Row 3 stays selected although it now means
    // a track.
    QTest::keyClick(frame->List(), Qt::Key_Return);
    EXPECT_EQ(frame->CurrentNode(), (NodeKey{NodeKind::OnePart, 3}));
    EXPECT_EQ(ListModel()->rowCount(), 8);
    EXPECT_EQ(Cell(0, 1), "Unchanged");
    EXPECT_EQ(frame->SelectedRows(), std::vector<uint32_t>{3});
    // Another part of the same kind only repaints: the row stays.
    frame->SelectNode(NodeKey{NodeKind::OnePart, 4});
    EXPECT_EQ(frame->SelectedRows(), std::vector<uint32_t>{3});
    // Enter on a track shows its dump.
    frame->FocusPane(Pane::List);
    QTest::keyClick(frame->List(), Qt::Key_Return);
    // The dump text goes to the prompter, which records it, so no window has to be closed here.
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(prompter.texts[0].title, "MMT8 Track Dump");
}

// Covers the in-place editor from start to end: the length limit, keys that must stay in the
// field, and the ways to leave it by Enter, Tab and Escape.
TEST_F(MainFrameTest, RenameInPlace) {
    Open();
    Document().parts[7].beatCount = 2;
    // Gives the part some content, so that a Delete that slipped past the editor to the part would
    // show.
    Document().parts[7].tracks[0].AppendEvent(CMmt8Event::Note(0, 60, 100, 10));
    frame->SelectNode(NodeKey{NodeKind::OnePart, 7});
    QTest::keyClick(frame->Tree(), Qt::Key_F2);
    auto* editor = frame->Tree()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(frame->IsLabelEditing());
    editor->selectAll();
    // Twenty letters are typed but the field keeps the first 14, A to N. Deleting the A afterwards
    // leaves the 13 letters B to N, which is the name expected below.
    QTest::keyClicks(editor, "ABCDEFGHIJKLMNOPQRST");
    // Del works in the field and leaves the part alone.
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(Document().parts[7].tracks[0].events.size(), 1u);
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegates commit an Enter through a queued call, so the new name is in the
    // document only after the events have run.
    QApplication::processEvents();
    EXPECT_FALSE(frame->IsLabelEditing());
    EXPECT_EQ(frame->ActivePane(), Pane::Tree); // Enter ends the edit, it does not switch panes
    EXPECT_EQ(Document().parts[7].name, "BCDEFGHIJKLMN");
    EXPECT_EQ(frame->Tree()->currentIndex().data().toString(), "07  BCDEFGHIJKLMN");
    EXPECT_TRUE(Document().IsModified());
    // Tab keeps the name and goes on to the next part's.
    QTest::keyClick(frame->Tree(), Qt::Key_F2);
    // Taken from the focus and not with findChild, because the editor closed before may still be a
    // child of the tree until Qt deletes it.
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText("TABBED");
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(Document().parts[7].name, "TABBED");
    EXPECT_TRUE(frame->IsLabelEditing());
    EXPECT_EQ(frame->CurrentNode(), (NodeKey{NodeKind::OnePart, 8}));
    // Tab has opened a new editor on part 8, so the editor has to be asked for again. Escape
    // closes it and leaves no edit in progress.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(frame->IsLabelEditing());
    // The roots cannot be renamed.
    frame->SelectNode({NodeKind::Songs});
    frame->Dispatch(Command::Rename);
    EXPECT_FALSE(frame->IsLabelEditing());
}

// Deleting must leave a row selected, so that the next key press has something to act on. The
// steps play parts 10 to 14. Without rows 1 and 2 (parts 11 and 12), parts 10, 13 and 14 remain,
// and row 1 is now part 13.
TEST_F(MainFrameTest, DeletingStepsKeepsARowSelected) {
    Open();
    for (uint8_t part : {10, 11, 12, 13, 14})
        Document().songs[2].AppendStep(part, 0xFF);
    frame->SelectNode(NodeKey{NodeKind::OneSong, 2});
    frame->FocusPane(Pane::List);
    const std::vector<uint32_t> rows = {1, 2};
    frame->SelectRows(rows);
    QTest::keyClick(frame->List(), Qt::Key_Delete);
    EXPECT_EQ(ListModel()->rowCount(), 3);
    EXPECT_EQ(frame->SelectedRows(), std::vector<uint32_t>{1});
    EXPECT_EQ(Cell(1, 0), " 13");
    // Keypad + raises the first selected step's part.
    QTest::keyClick(frame->List(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(Cell(1, 0), " 14");
    // On X11 the shortcut map matches keypad keys without their keypad flag, so it passes
    // them on as plain key presses: they reach their command all the same.
    Idle();
    // The command has to be enabled here, as this is the case in which the shortcut map could
    // claim the key before the pane sees it.
    ASSERT_TRUE(Enabled(Command::Decrement));
    QKeyEvent keypadMinus(QEvent::KeyPress, Qt::Key_Minus, Qt::KeypadModifier, "-");
    // The router is found under the tree but is handed an event for the list, so one filter serves
    // both panes. Calling it directly tests the key with its keypad flag on whatever platform the
    // tests run.
    QObject* keys = frame->Tree()->findChild<CKeyRouter*>();
    ASSERT_NE(keys, nullptr);
    // True means the filter has consumed the key, so the list does not handle it a second time.
    EXPECT_TRUE(keys->eventFilter(frame->List(), &keypadMinus));
    EXPECT_EQ(Cell(1, 0), " 13");
    QTest::keyClick(frame->List(), Qt::Key_Insert);
    EXPECT_EQ(ListModel()->rowCount(), 4);
}

// Makes twelve edits of different kinds, takes them back one by one and puts them in again. The
// two Copy commands change nothing in the document and must not count as steps.
TEST_F(MainFrameTest, UndoAndRedoEveryKindOfEdit) {
    Open();
    const CMmt8Document original = Document();
    frame->SelectNode(NodeKey{NodeKind::OnePart, 1});
    // Goes through the model's edit role, as the in-place editor does, so the rename becomes an
    // undo step. Assigning the name in the document directly would not.
    frame->Tree()->model()->setData(frame->Tree()->currentIndex(), "LEAD", Qt::EditRole);
    frame->Dispatch(Command::Copy);
    frame->SelectNode(NodeKey{NodeKind::OnePart, 2});
    frame->Dispatch(Command::Paste);
    frame->SelectNode({NodeKind::Parts});
    frame->FocusPane(Pane::List);
    const std::vector<uint32_t> rows = {1, 2};
    frame->SelectRows(rows);
    prompter.numbers = {8};
    frame->Dispatch(Command::Beats);
    prompter.assign = AssignPartsValue{3, "SONG"};
    frame->Dispatch(Command::Assign);
    // Node first, rows last: moving to another kind of list drops the selected rows, so rows
    // chosen earlier would be lost.
    auto selectInList = [&](NodeKey node, uint32_t row) {
        frame->SelectNode(node);
        frame->FocusPane(Pane::List);
        const uint32_t selected[] = {row};
        frame->SelectRows(selected);
    };
    selectInList(NodeKey{NodeKind::OnePart, 1}, 0);
    prompter.numbers = {5};
    frame->Dispatch(Command::Channel);
    selectInList({NodeKind::Songs}, 3);
    prompter.numbers = {90};
    frame->Dispatch(Command::Tempo);
    frame->Dispatch(Command::Copy);
    selectInList({NodeKind::Songs}, 4);
    frame->Dispatch(Command::Paste);
    selectInList(NodeKey{NodeKind::OneSong, 3}, 0);
    prompter.steps = std::vector<CMmt8Step>{{5, 1}, {6, 2}};
    // Opening the row takes the scripted steps as the song's new contents. This is the eighth
    // edit, after rename, paste, beats, assign, channel, tempo and the pasted song.
    frame->OpenRow(0);
    frame->Dispatch(Command::InsertStep);
    frame->Dispatch(Command::Increment);
    frame->Dispatch(Command::Delete);
    frame->SelectNode({NodeKind::Songs});
    // Deleting from the songs root asks for confirmation, so the answer has to be queued before
    // the command. This is the twelfth edit and it empties song 3 again.
    prompter.yesNo = {true};
    frame->Dispatch(Command::Delete);
    const CMmt8Document edited = Document();
    EXPECT_EQ(edited.parts[2].name, "LEAD");
    EXPECT_EQ(edited.parts[1].tracks[0].channel, 5);
    EXPECT_TRUE(edited.songs[3].steps.empty());

    int steps = 0;
    while (frame->Session().CanUndo()) {
        frame->Dispatch(Command::Undo);
        ++steps;
    }
    // Rename, paste, beats, assign, channel, tempo, song paste, new steps, insert, increment,
    // delete step and delete songs make twelve. A different number means that an edit was split,
    // merged or not recorded.
    EXPECT_EQ(steps, 12);
    EXPECT_EQ(Document().parts, original.parts);
    EXPECT_EQ(Document().songs, original.songs);
    Idle();
    EXPECT_EQ(frame->windowTitle(), "Orvane");
    // Half way back: song 4 holds the pasted song 3 with its tempo, song 3 the edited steps.
    for (int i = 0; i < 7; ++i)
        frame->Dispatch(Command::Redo);
    EXPECT_EQ(Document().songs[4], Document().songs[3]);
    EXPECT_EQ(Document().songs[4].tempo, 90);
    // The eighth redo is the one that sets the steps, so song 3 now differs from its pasted copy
    // in song 4.
    frame->Dispatch(Command::Redo);
    EXPECT_EQ(Document().songs[3].steps, (std::vector<CMmt8Step>{{5, 1}, {6, 2}}));
    while (frame->Session().CanRedo())
        frame->Dispatch(Command::Redo);
    EXPECT_EQ(Document().parts, edited.parts);
    EXPECT_EQ(Document().songs, edited.songs);
    EXPECT_TRUE(Document().IsModified());
}

TEST_F(MainFrameTest, AboveCapacityShowsTheWarning) {
    Open();
    Document().parts[0].beatCount = 600;
    // Spread evenly, 13000 / 8 = 1625 events on each track, which takes the image over the
    // capacity.
    for (int i = 0; i < 13000; ++i)
        Document().parts[0].tracks[i % 8].AppendEvent(CMmt8Event::Note(0, 60, 100, 10));
    Idle();
    // Measured from the document, not written as a number, so the expected text follows the image
    // format and the capacity constant.
    const uint32_t size = Document().GetImageSize();
    EXPECT_EQ(frame->StatusText(0).toStdString(),
              "Size " + std::to_string(size) + " bytes, exceeds Alesis MMT8 memory capacity by " +
                  std::to_string(size - kUsableCapacity) + " bytes");
    EXPECT_TRUE(frame->IsWarningShown());
    // The whole text can be read in a window of the first start's size on a screen with room.
    frame->resize(960, 600);
    QApplication::processEvents();
    // The label is found by its text. Being at least as wide as that text in its own font means
    // that nothing of the message is cut off.
    for (const QLabel* label : frame->statusBar()->findChildren<QLabel*>()) {
        if (label->text() == frame->StatusText(0)) {
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        }
    }
}

// MenuTexts leaves out invisible actions, so these lists are what a user sees, whether another
// item is hidden or not in the menu at all.
TEST_F(MainFrameTest, ContextMenusFollowTheNodeKind) {
    Open();
    using V = std::vector<std::string>;
    EXPECT_EQ(MenuTexts(frame->ContextMenu(Pane::Tree)),
              (V{"&Copy", "&Paste", "-", "&Delete", "-", "I&mport...", "E&xport..."}));
    EXPECT_EQ(MenuTexts(frame->ContextMenu(Pane::List)),
              (V{"&Copy", "&Paste", "-", "Select &all", "-", "&Delete", "-", "I&mport...",
                 "E&xport...", "-", "A&ssign...", "&Beats..."}));
    // A single song can be renamed, so the tree's menu gains Rename, which the root lacked. In the
    // list, the step commands take the place of Assign and Beats.
    frame->SelectNode(NodeKey{NodeKind::OneSong, 0});
    EXPECT_EQ(MenuTexts(frame->ContextMenu(Pane::Tree)).back(), "&Rename");
    EXPECT_EQ(MenuTexts(frame->ContextMenu(Pane::List)),
              (V{"&Copy", "&Paste", "-", "Select &all", "-", "I&ncrement", "D&ecrement", "-",
                 "&Insert", "&Delete", "-", "I&mport...", "E&xport..."}));
}

// Placement and splitter survive a restart through the settings key. The stored values are edges
// and not sizes: 620 - 20 = 600 wide and 430 - 30 = 400 high.
TEST_F(MainFrameTest, SavedPlacementAndSplitter) {
    WindowPlacement placement;
    placement.left = 20;
    placement.top = 30;
    placement.right = 620;
    placement.bottom = 430;
    WriteWindowPlacement(key, placement);
    WriteSplitterPosition(key, 180);
    Open();
    EXPECT_EQ(frame->size(), QSize(600, 400));
    EXPECT_EQ(frame->SplitterPosition(), 180);
    // The tree keeps its width when the window grows.
    frame->resize(900, 400);
    QApplication::processEvents();
    EXPECT_EQ(frame->SplitterPosition(), 180);
    // Destroying the window without closing it is enough for the new width and the splitter to be
    // found in the key.
    frame.reset();
    WindowPlacement saved;
    ASSERT_TRUE(ReadWindowPlacement(key, saved));
    EXPECT_EQ(saved.right - saved.left, 900);
    EXPECT_EQ(ReadSplitterPosition(key), 180);

    // Beyond the screen's right edge: moved back onto the screen, whole.
    placement.left = 100000;
    // Both edges move by the same amount, so the stored width is still 600 and the window must
    // come back with its size unchanged.
    placement.right = 100600;
    WriteWindowPlacement(key, placement);
    Open();
    EXPECT_EQ(frame->size(), QSize(600, 400));
    EXPECT_TRUE(frame->screen()->availableGeometry().contains(frame->geometry()));
}

// Deleting counts as a change even though part 1 holds nothing, so closing has to ask. Cancel
// keeps the window open, which close() reports as false, and Discard lets it go.
TEST_F(MainFrameTest, ClosingAsksToSaveChanges) {
    Open();
    frame->SelectNode(NodeKey{NodeKind::OnePart, 1});
    frame->Dispatch(Command::Delete);
    prompter.saveAnswers = {IPrompter::SaveAnswer::Cancel};
    EXPECT_FALSE(frame->close());
    // The document has no path yet, so the question speaks of a new file.
    EXPECT_EQ(prompter.questions.back(), "Save the changes to a new file?");
    prompter.saveAnswers = {IPrompter::SaveAnswer::Discard};
    EXPECT_TRUE(frame->close());
}

// For tests that open SysEx files. The files share the scratch folder of the settings and go away
// with it.
class MainFrameFileTest : public MainFrameTest {
protected:
    test::TempDir& dir = configDir;

    // Returns the full path of the saved dump. After loading, the given name is found on part 0,
    // which is how the tests tell which file was opened.
    std::string Dump(const std::string& name, const std::string& partName) {
        return test::SaveNamedDump(dir.File(name), partName);
    }
};

// Three arguments give one error: the option is passed over silently, the missing file is
// reported, and the good file after it still opens.
TEST_F(MainFrameFileTest, CommandLineFilesOpenAndABadOneIsReported) {
    const std::string good = Dump("good.syx", "GOOD");
    Open({"--option", dir.File("missing.syx"), good});
    EXPECT_EQ(prompter.errors.size(), 1u);
    EXPECT_EQ(Cell(0, 1), "GOOD");
    // The title carries the bare file name, while the window's file path keeps the whole path.
    EXPECT_EQ(frame->windowTitle().toStdString(), "Orvane - good.syx");
    EXPECT_EQ(frame->windowFilePath().toStdString(), good);
}

TEST_F(MainFrameFileTest, LastFileOpensAtStartWhenAsked) {
    const std::string path = Dump("last.syx", "LAST");
    CRecentFileList recent;
    recent.Add(path);
    // The list has to be in the key before Open(), since the window takes both the file to load
    // and the recent files menu from it.
    recent.Write(key);
    settings->loadLastFileOnStart = true;
    Open();
    QApplication::processEvents();
    EXPECT_EQ(Document().parts[0].name, "LAST");
    EXPECT_EQ(frame->windowTitle(), "Orvane - last.syx");
    EXPECT_EQ(MenuTexts(frame->RecentFilesMenu()), std::vector<std::string>{"&1 " + path});
}

// A drop replaces the document like any other way of opening a file, so the unsaved deletion must
// first lead to exactly one question.
TEST_F(MainFrameFileTest, ADroppedFileOpensAfterTheSaveQuestion) {
    const std::string path = Dump("dropped.syx", "DROPPED");
    Open();
    frame->SelectNode(NodeKey{NodeKind::OnePart, 3});
    frame->Dispatch(Command::Delete);
    prompter.saveAnswers = {IPrompter::SaveAnswer::Discard};
    Drop(path);
    EXPECT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(Document().parts[0].name, "DROPPED");
    EXPECT_EQ(frame->windowTitle(), "Orvane - dropped.syx");
}

TEST_F(MainFrameTest, WhileANameIsEditedCopyAndPasteWorkOnItsText) {
    Open();
    frame->SelectNode(NodeKey{NodeKind::OneSong, 2});
    frame->Dispatch(Command::Rename);
    auto* editor = frame->Tree()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Two clipboards are involved. This flag makes the window's own clipboard report text, which
    // enables Paste. The text field then pastes from Qt's clipboard, so that one is filled as
    // well.
    clipboard.text = true;
    Idle();
    EXPECT_TRUE(Enabled(Command::Paste));
    QGuiApplication::clipboard()->setText("INTRO");
    frame->Dispatch(Command::Paste);
    EXPECT_EQ(editor->text(), "INTRO");
    // The editor's text must not turn into a block of program data on the window's clipboard.
    EXPECT_TRUE(clipboard.blocks.empty());
    editor->selectAll();
    // With a name being edited, Delete clears the selected text and leaves the song alone.
    frame->Dispatch(Command::Delete);
    EXPECT_EQ(editor->text(), "");
}

// The node decides where pasted parts go: part 0, copied, lands on part 99, the last one. On a
// song the same clipboard contents do not fit, so Paste is disabled.
TEST_F(MainFrameTest, PasteOnTheTreeReplacesPartsFromTheNode) {
    Open();
    Document().parts[0].SetName("ZERO");
    frame->SelectNode(NodeKey{NodeKind::OnePart, 0});
    frame->Dispatch(Command::Copy);
    frame->SelectNode(NodeKey{NodeKind::OnePart, 99});
    Idle();
    EXPECT_TRUE(Enabled(Command::Paste));
    frame->Dispatch(Command::Paste);
    EXPECT_EQ(Document().parts[99].name, "ZERO");
    // Parts do not paste on songs.
    frame->SelectNode(NodeKey{NodeKind::OneSong, 0});
    Idle();
    EXPECT_FALSE(Enabled(Command::Paste));
}

// The commands of the transfer, file, tool and help windows, against the simulated MMT-8.
class FrameTools : public MainFrameTest {
protected:
    // Owned jointly with the backend, so the tests can look into the device while the window talks
    // to it as an ordinary port.
    std::shared_ptr<CSimulatedMmt8Port> mmt8 =
        std::make_shared<CSimulatedMmt8Port>(std::chrono::milliseconds(20));
    test::TempDir dir;

    // The port must be known and named in the settings before a test calls Open(), as that is when
    // the window opens its devices.
    void SetUp() override {
        MainFrameTest::SetUp();
        UseSimulatedDevice(mmt8);
    }
    void TearDown() override {
        // Ends a dump still on its way before the base class destroys the window that listens to
        // it.
        mmt8->AbortSend();
        MainFrameTest::TearDown();
    }
    // Fills the simulated device by way of a SysEx file, the form its loader takes. The checks
    // carry the message along, so a failed save or load says why.
    void LoadDevice(const CMmt8Document& memory) {
        std::string message;
        ASSERT_TRUE(SaveSysexFile(memory, dir.File("device.syx"), message)) << message;
        ASSERT_TRUE(mmt8->Device().LoadMemoryFile(dir.File("device.syx"), message)) << message;
    }
    // Sets node, focus and rows in the order that keeps the selection, then runs the idle update
    // so that the commands reflect it.
    void SelectRowsOf(NodeKey node, std::vector<uint32_t> rows) {
        frame->SelectNode(node);
        frame->FocusPane(Pane::List);
        frame->SelectRows(rows);
        Idle();
    }
};

// A received dump is an edit to the open file and not a new file: the title keeps mine.syx and
// gains the asterisk, and Undo brings back the old parts under the same path.
TEST_F(FrameTools, ReceiveReplacesTheDocumentAsAnEditThatUndoes) {
    CMmt8Document memory = test::DocumentOfSize(5000);
    memory.parts[0].SetName("FROM DEVICE");
    LoadDevice(memory);
    Open({test::SaveNamedDump(dir.File("mine.syx"), "MINE")});
    ASSERT_TRUE(Enabled(Command::Receive));
    frame->Dispatch(Command::Receive);
    // The streamed text is evaluated only when the check fails, that is, when there is a first
    // error to show.
    EXPECT_TRUE(prompter.errors.empty()) << prompter.errors.front();
    // Compares encoded dumps, so what counts is the bytes the device would hold.
    EXPECT_EQ(EncodeDump(Document()), EncodeDump(memory));
    Idle();
    EXPECT_EQ(frame->windowTitle().toStdString(), "Orvane - mine.syx *");
    frame->Dispatch(Command::Undo);
    EXPECT_EQ(Document().parts[0].name, "MINE");
    EXPECT_EQ(frame->Session().Path(), dir.File("mine.syx"));
}

TEST_F(FrameTools, SendGoesOutOrIsRefusedOverCapacity) {
    Open();
    const CMmt8Document small = test::DocumentOfSize(3000);
    frame->Session().Replace(small, "", "", false);
    frame->Dispatch(Command::Send);
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_EQ(frame->StatusText(0), QString("Sent %1 bytes").arg(EncodeDump(small).size()));
    // The device takes the dump in on its own time, so its memory is polled and not read once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return mmt8->Device().GetDump() == EncodeDump(small); }));

    // Ten bytes over the limit: Send must refuse and name exactly the excess, (capacity + 10) -
    // capacity = 10.
    frame->Session().Replace(test::DocumentOfSize(kUsableCapacity + 10), "", "", false);
    frame->Dispatch(Command::Send);
    ASSERT_EQ(prompter.errors.size(), 1u);
    EXPECT_EQ(prompter.errors[0], GetMemoryText(kUsableCapacity + 10, nullptr) +
                                      "\nDelete or shorten parts to free 10 bytes.\n");
}

// Reading the exported file back with the program's own reader shows that it is well formed. More
// than one track shows that the selected parts led to real content.
TEST_F(FrameTools, ExportFromThePartsListWritesAReadableFile) {
    Open();
    Document() = test::DocumentOfSize(3000);
    SelectRowsOf({NodeKind::Parts}, {0, 1});
    prompter.files.push_back(dir.File("parts.mid"));
    frame->Dispatch(Command::Export);
    EXPECT_TRUE(prompter.errors.empty());
    CMidiFile file;
    EXPECT_TRUE(file.Read(test::ReadFile(dir.File("parts.mid"))).IsGood());
    EXPECT_GT(file.GetTrackCount(), 1u);
}

TEST_F(FrameTools, ImportIntoAPartsTracksFromTheList) {
    test::WriteSampleFile(dir.File("two.mid"), 2);
    Open();
    SelectRowsOf(NodeKey{NodeKind::OnePart, 5}, {2, 3});
    prompter.files.push_back(dir.File("two.mid"));
    // The driver has to exist before the command runs: the dialog is modal, so Dispatch does not
    // return until the callback has accepted it.
    ModalDriver<CMidiImportDlg> driver([](CMidiImportDlg& dialog) {
        dialog.accept();
        return true;
    });
    frame->Dispatch(Command::Import);
    EXPECT_EQ(driver.Seen(), 1);
    // The two imported tracks go to the selected rows 2 and 3. Track 0 staying empty shows that
    // the import did not simply start at the top.
    EXPECT_FALSE(Document().parts[5].tracks[2].events.empty());
    EXPECT_FALSE(Document().parts[5].tracks[3].events.empty());
    EXPECT_TRUE(Document().parts[5].tracks[0].events.empty());
    EXPECT_TRUE(frame->Session().IsModified());
    EXPECT_TRUE(frame->Session().CanUndo());
}

// The file's kind decides what a drop does: a MIDI file opens the import dialog with its path
// filled in, so no file answer is queued. The document's own path stays as it was, since an import
// is not an open.
TEST_F(FrameTools, ADroppedMidiFileOpensTheImportWithThatFile) {
    test::WriteSampleFile(dir.File("one.mid"), 1);
    Open();
    SelectRowsOf({NodeKind::Parts}, {7});
    QString shownPath;
    ModalDriver<CMidiImportDlg> driver([&](CMidiImportDlg& dialog) {
        shownPath = dialog.GetPathEdit()->text();
        dialog.accept();
        return true;
    });
    Drop(dir.File("one.mid"));
    EXPECT_EQ(shownPath.toStdString(), dir.File("one.mid"));
    EXPECT_FALSE(Document().parts[7].tracks[0].events.empty());
    EXPECT_EQ(frame->Session().Path(), "");
}

TEST_F(FrameTools, StartingReceivesWhenTheSettingsSaySoAndTheInputIsOpen) {
    CMmt8Document memory = test::DocumentOfSize(4000);
    LoadDevice(memory);
    settings->loadDeviceOnStart = true;
    Open();
    // Polled, so the test holds whether the dump is complete when Open() returns or arrives a
    // little later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return EncodeDump(Document()) == EncodeDump(memory); }));
    // What came from the device is not in a file yet, so it counts as unsaved.
    EXPECT_TRUE(frame->Session().IsModified());
}

// Clearing the names undoes the choice made in SetUp. A port that was not chosen is no error,
// unlike one that cannot be found, so neither the start nor the two commands may report anything.
// The commands are dispatched although their actions are disabled.
TEST_F(FrameTools, ReceiveAndSendWithTheirDevicesClosedDoNothing) {
    settings->midiInDevice.clear();
    settings->midiOutDevice.clear();
    settings->loadDeviceOnStart = true;
    Open();
    Document().parts[0].SetName("KEPT");
    for (Command command : {Command::Receive, Command::Send})
        frame->Dispatch(command);
    Idle();
    EXPECT_EQ(Document().parts[0].name, "KEPT");
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_EQ(mmt8->GetDumpsSent(), 0u);
}

// CheckPorts is called by hand, so the test needs no waiting. The first call notices the stop and
// closes both ports, the second finds them still away and changes nothing, and the third, after
// the recovery, opens them again without an error box.
TEST_F(FrameTools, PortsOfAStoppedSystemCloseAndOpenAgainWhenItIsBack) {
    Open();
    ASSERT_TRUE(midiIn.IsOpen() && midiOut.IsOpen());
    mmt8->SetStopped(MidiErrorCode("Virtual: the ports stopped"));
    frame->CheckPorts();
    EXPECT_FALSE(midiIn.IsOpen());
    EXPECT_FALSE(midiOut.IsOpen());
    EXPECT_EQ(frame->StatusText(0),
              "Virtual: the ports stopped. The MIDI ports open again when it is back.");
    EXPECT_EQ(frame->StatusText(1),
              QString("MIDI input %1 is not open: Tools > Options > MIDI").arg(kSimulatedMmt8Name));
    frame->CheckPorts();
    EXPECT_FALSE(midiIn.IsOpen()) << "still away";
    mmt8->SetStopped(MidiResult::Ok);
    frame->CheckPorts();
    EXPECT_TRUE(midiIn.IsOpen());
    EXPECT_TRUE(midiOut.IsOpen());
    EXPECT_EQ(frame->StatusText(0), "The MIDI ports are open again.");
    EXPECT_EQ(frame->StatusText(1), kSimulatedMmt8Name);
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(FrameTools, AStatusPaneDoubleClickOpensTheMidiOptions) {
    Open();
    ASSERT_EQ(frame->StatusText(1), kSimulatedMmt8Name);
    bool inputFocused = false;
    // An impossible page, so the check below fails if the sheet was never shown.
    int page = -1;
    ModalDriver<COptionsSheet> driver([&](COptionsSheet& sheet) {
        page = sheet.GetTabs()->currentIndex();
        // The focus may arrive after the sheet has been shown. Until then the callback returns
        // false and leaves the sheet open, and it rejects the sheet once the input list has the
        // focus.
        inputFocused = sheet.GetPortList(true)->hasFocus();
        if (!inputFocused)
            return false;
        sheet.reject();
        return true;
    });
    QTest::mouseDClick(frame->StatusPane(1), Qt::LeftButton);
    // Tabs count from 0, so this is the sheet's second page.
    EXPECT_EQ(page, 1);
    EXPECT_TRUE(inputFocused);
    EXPECT_TRUE(midiIn.IsOpen());
}

// The device starts this dump itself, with no Receive waiting for it. The user must be told and
// offered another try, while the document stays untouched.
TEST_F(FrameTools, ADumpThatArrivesWhileReceiveIsNotOpenIsNotLostInSilence) {
    LoadDevice(test::DocumentOfSize(3000));
    Open();
    mmt8->PressDumpButtons();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prompter.questions.empty(); }));
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(prompter.questions[0],
              "The device sent a dump while Receive was not open; it was not kept.\nOpen "
              "Receive now, then send the dump from the device again?");
    EXPECT_FALSE(frame->Session().IsModified());
}

TEST_F(FrameTools, AboutOpens) {
    Open();
    ModalDriver<CAboutDlg> driver([](CAboutDlg& about) {
        about.close();
        return true;
    });
    frame->Dispatch(Command::About);
    EXPECT_EQ(driver.Seen(), 1);
}

// Uses Qt's clipboard itself, with no window. A format name becomes a MIME type in lower case with
// a hyphen for the underscore, after the prefix application/x-.
TEST(QtClipboard, PrivateFormatsTravelUnderTheirMimeTypes) {
    EXPECT_EQ(CQtClipboard::MimeType("Orvane_Parts"), "application/x-orvane-parts");
    EXPECT_EQ(CQtClipboard::MimeType("Orvane_Steps"), "application/x-orvane-steps");
    CQtClipboard clipboard;
    clipboard.SetData(ClipboardData{"Orvane_Tracks", {4, 0, 0, 0, 0, 0, 0, 0}}, "");
    EXPECT_TRUE(clipboard.HasFormat("Orvane_Tracks"));
    EXPECT_FALSE(clipboard.HasFormat("Orvane_Parts"));
    EXPECT_EQ(clipboard.GetData("Orvane_Tracks"), (std::vector<uint8_t>{4, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(clipboard.HasText());
    QGuiApplication::clipboard()->setText("name");
    EXPECT_TRUE(clipboard.HasText());
    // Setting a text replaces the whole clipboard, so the private block is gone and GetData
    // returns no value instead of an empty block.
    EXPECT_FALSE(clipboard.GetData("Orvane_Tracks"));
}

} // namespace

// Checks the menu bar as one group of names, then each menu and context menu by itself, since a
// letter has to be unique only among the items shown together.
TEST_F(MainFrameTest, NoTwoItemsOfAMenuShareAMnemonic) {
    Open();
    std::vector<std::string> bar;
    for (const QAction* action : frame->menuBar()->actions())
        bar.push_back(action->text().toStdString());
    EXPECT_EQ(ClashingMnemonics(bar), "");
    const std::vector<const QMenu*> menus = test::AllMenus(*frame);
    for (const QMenu* menu : menus) {
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(ClashingMnemonics(MenuTexts(menu)), "") << menu->title().toStdString();
    }
    // AllMenus puts the menu bar's menus first and in order, so the front one is the File menu.
    const QMenu* file = menus.front();
    EXPECT_EQ(MenuTexts(file).back(), "E&xit");
}

// The ordinary + and - keys change a step as the keypad ones do: part 3 goes up to 4, then down
// twice to 2. With the tree focused, + must expand the root and leave the step at 2.
TEST_F(MainFrameTest, DesktopKeysBesideTheDevicesOwn) {
    Open();
    Document().parts[3].SetName("THREE");
    Document().songs[0].AppendStep(3, 1);
    frame->SelectNode(NodeKey{NodeKind::OneSong, 0});
    frame->FocusPane(Pane::List);
    Idle();
    QTest::keyClick(frame->List(), Qt::Key_Plus, Qt::ShiftModifier);
    EXPECT_EQ(Document().songs[0].steps[0].partNumber, 4u);
    QTest::keyClick(frame->List(), Qt::Key_Minus);
    QTest::keyClick(frame->List(), Qt::Key_Minus);
    EXPECT_EQ(Document().songs[0].steps[0].partNumber, 2u);
    // In the tree the keys open and close a root as before.
    frame->SelectNode({NodeKind::Parts});
    Idle();
    QTest::keyClick(frame->Tree(), Qt::Key_Plus);
    EXPECT_TRUE(frame->Tree()->isExpanded(frame->Tree()->currentIndex()));
    EXPECT_EQ(Document().songs[0].steps[0].partNumber, 2u);
    EXPECT_TRUE(frame->Action(Command::FileSaveAs)
                    ->shortcuts()
                    .contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
    prompter.files.push_back(configDir.File("as.syx"));
    QTest::keyClick(frame->Tree(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(frame->Session().Path(), configDir.File("as.syx"));
    // The save just before matters: with unsaved edits, closing would first ask a question, and no
    // answer is scripted here.
    QTest::keyClick(frame->Tree(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(MainFrameTest, UndoAndRedoSayWhatTheyTakeBack) {
    Open();
    // Runs the idle update first, because that is when the two actions get their texts.
    auto texts = [&] {
        Idle();
        return std::pair(frame->Action(Command::Undo)->text().toStdString(),
                         frame->Action(Command::Redo)->text().toStdString());
    };
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(texts(), (P{"&Undo", "Red&o"}));
    frame->SelectNode(NodeKey{NodeKind::OnePart, 3});
    frame->Tree()->model()->setData(frame->Tree()->currentIndex(), "VERSE");
    EXPECT_EQ(texts(), (P{"&Undo Rename Part 03", "Red&o"}));
    frame->SelectNode({NodeKind::Parts});
    frame->FocusPane(Pane::List);
    frame->SelectRows(std::vector<uint32_t>{3, 4, 5, 6});
    frame->Dispatch(Command::Copy);
    frame->SelectRows(std::vector<uint32_t>{10});
    frame->Dispatch(Command::Paste);
    EXPECT_EQ(texts(), (P{"&Undo Paste 4 Parts", "Red&o"}));
    frame->Dispatch(Command::Undo);
    EXPECT_EQ(texts(), (P{"&Undo Rename Part 03", "Red&o Paste 4 Parts"}));
    frame->SelectRows(std::vector<uint32_t>{3, 4});
    frame->Dispatch(Command::Delete);
    // A new edit drops what could be redone, so the paste taken back above is no longer offered.
    EXPECT_EQ(texts(), (P{"&Undo Delete 2 Parts", "Red&o"}));
}

// Row 5 of the parts must not turn into row 5 of the songs, or Delete would hit a song nobody
// chose. The switch clears the selection, Tab then picks row 0, and song 5 survives.
TEST_F(MainFrameTest, ARowOfAnotherKindOfListIsNeverActedOn) {
    Open();
    Document().songs[5].SetName("KEEP");
    frame->FocusPane(Pane::List);
    frame->SelectRows(std::vector<uint32_t>{5});
    frame->SelectNode({NodeKind::Songs});
    EXPECT_TRUE(frame->SelectedRows().empty());
    QTest::keyClick(frame->Tree(), Qt::Key_Tab);
    EXPECT_EQ(frame->SelectedRows(), std::vector<uint32_t>{0});
    QTest::keyClick(frame->List(), Qt::Key_Delete);
    EXPECT_EQ(Document().songs[5].name, "KEEP");
    // Opening a song carries its row over to the song's steps.
    for (int i = 0; i < 8; ++i)
        Document().songs[5].AppendStep(static_cast<uint32_t>(i), 1);
    frame->SelectRows(std::vector<uint32_t>{5});
    QTest::keyClick(frame->List(), Qt::Key_Return);
    EXPECT_EQ(frame->CurrentNode(), (NodeKey{NodeKind::OneSong, 5}));
    EXPECT_EQ(frame->SelectedRows(), std::vector<uint32_t>{5});
}

TEST_F(MainFrameTest, OnlyThePaneWithTheKeysShowsTheActiveSelection) {
    Open();
    frame->FocusPane(Pane::List);
    Idle();
    auto highlight = [](const CPaneView* view) {
        return view->palette().color(QPalette::Active, QPalette::Highlight);
    };
    // Drawn, not only set: the tree's selected row in the colour of an inactive selection.
    auto drawn = [](CPaneView* view) {
        // Samples the row as painted, two pixels in from its right edge and at mid height, where
        // the item's text is least likely to be in the way.
        const QModelIndex current = view->currentIndex();
        const QRect row = view->visualRect(current);
        return view->viewport()->grab().toImage().pixelColor(row.right() - 2, row.center().y());
    };
    // The style may shade a selection a little.
    auto near = [](const QColor& a, const QColor& b) {
        // Adds up the differences of the three channels: (10, 20, 30) against (12, 23, 32) gives 2
        // + 3 + 2 = 7 and passes, while a sum of 8 does not.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue()) <
               8;
    };
    const QColor listActive = highlight(frame->List());
    EXPECT_NE(highlight(frame->Tree()), listActive);
    EXPECT_TRUE(near(drawn(frame->Tree()), highlight(frame->Tree())));
    QTest::keyClick(frame->List(), Qt::Key_Tab);
    // No idle update in between: the palettes follow the focus at once.
    EXPECT_EQ(highlight(frame->Tree()), listActive);
    EXPECT_NE(highlight(frame->List()), listActive);
    EXPECT_TRUE(near(drawn(frame->Tree()), listActive));
}

TEST_F(MainFrameTest, AMessageGivesWayWhenTheDocumentChangesAndNeverHidesTheWarning) {
    Open();
    frame->ShowMessage("Sent 10 bytes");
    EXPECT_EQ(frame->StatusText(0), "Sent 10 bytes");
    frame->SelectNode(NodeKey{NodeKind::OnePart, 1});
    frame->Dispatch(Command::Delete);
    Idle();
    EXPECT_EQ(frame->StatusText(0), "Memory available: 100%");
    // Over capacity: the sign stays beside a message and beside a menu item's prompt.
    frame->Session().Replace(test::DocumentOfSize(kUsableCapacity + 10), "", "", false);
    // Shown after the document was replaced, so the idle update that follows finds no newer change
    // and leaves the message in place.
    frame->ShowMessage("Sent 10 bytes");
    Idle();
    EXPECT_EQ(frame->StatusText(0), "Sent 10 bytes");
    EXPECT_TRUE(frame->IsWarningShown());
    // This is the event Qt sends for the prompt of a menu item under the pointer. The prompt
    // covers the message for a while, and the message comes back when the prompt ends.
    QStatusTipEvent tip("Open existing SysEx file");
    QApplication::sendEvent(frame.get(), &tip);
    EXPECT_EQ(frame->StatusText(0), "Open existing SysEx file");
    EXPECT_TRUE(frame->IsWarningShown());
    QStatusTipEvent away("");
    QApplication::sendEvent(frame.get(), &away);
    EXPECT_EQ(frame->StatusText(0), "Sent 10 bytes");
}

TEST_F(MainFrameTest, TheFirstWindowFitsTheScreen) {
    Open();
    const QRect screen = frame->screen()->availableGeometry();
    // Whole-number arithmetic: on a screen 1366 pixels wide the limit is 12294 / 10 = 1229.
    EXPECT_LE(frame->width(), screen.width() * 9 / 10);
    EXPECT_LE(frame->height(), screen.height() * 9 / 10);
}

TEST_F(MainFrameTest, ADoubleClickOnASelectedRowKeepsTheSelection) {
    Open();
    frame->FocusPane(Pane::List);
    frame->SelectRows(std::vector<uint32_t>{2, 3, 4});
    Idle();
    const QRect cell = frame->List()->visualRect(ListModel()->index(3, 2));
    prompter.numbers = {16};
    // A plain click on one of several selected rows would normally narrow the selection to that
    // row. It comes first here, as in a real double click, and all three rows must still be
    // selected afterwards.
    QTest::mouseClick(frame->List()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(frame->List()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // One scripted answer serves the three rows, so the number is asked for once and applied to
    // the whole selection. Part 5 lies outside it and keeps 0 beats.
    for (uint32_t part : {2u, 3u, 4u})
        EXPECT_EQ(Document().parts[part].beatCount, 16u) << part;
    EXPECT_EQ(Document().parts[5].beatCount, 0u);
    EXPECT_EQ(frame->SelectedRows(), (std::vector<uint32_t>{2, 3, 4}));
}

TEST_F(MainFrameTest, ListColumnsKeepTheirWidthsAndLeaveTheSizesInView) {
    Open();
    // Stands for a user dragging the column's edge. The width must hold for another kind of list
    // and, through the settings, for a second window.
    frame->List()->header()->resizeSection(1, 150);
    frame->SelectNode({NodeKind::Songs});
    EXPECT_EQ(frame->List()->header()->sectionSize(1), 150);
    frame.reset();
    Open();
    EXPECT_EQ(frame->List()->header()->sectionSize(1), 150);
    // Half a narrow screen: the last column keeps room for its numbers.
    frame->resize(480, 400);
    QApplication::processEvents();
    const QHeaderView* header = frame->List()->header();
    const int unit = frame->List()->fontMetrics().horizontalAdvance("XXXXX");
    EXPECT_GE(header->sectionSize(3), 2 * unit);
    // Two units of column 3 must lie inside the visible width. With a unit of 40 pixels, the
    // column has to start at least 80 pixels before the right edge.
    EXPECT_LE(header->sectionPosition(3) + 2 * unit, frame->List()->viewport()->width());
}

// The song plays part 2 twice, so its length is 2 x 16 = 32 beats, yet the part's tooltip names
// the song once. A part that no song plays, and the songs root, have no tooltip at all.
TEST_F(MainFrameTest, ASongsLengthAndTheSongsThatPlayAPart) {
    Open();
    Document().parts[2].beatCount = 16;
    Document().songs[4].AppendStep(2, 0xFF);
    Document().songs[4].AppendStep(2, 0xFF);
    Idle();
    EXPECT_EQ(ListModel()->index(2, 1).data(Qt::ToolTipRole).toString(), "Played by songs 04");
    EXPECT_FALSE(ListModel()->index(3, 1).data(Qt::ToolTipRole).isValid());
    const QAbstractItemModel* tree = frame->Tree()->model();
    const QModelIndex songs = tree->index(1, 0);
    EXPECT_EQ(tree->index(4, 0, songs).data(Qt::ToolTipRole).toString(), "Song 04: 32 beats");
    EXPECT_EQ(tree->index(2, 0, tree->index(0, 0)).data(Qt::ToolTipRole).toString(),
              "Played by songs 04");
    EXPECT_FALSE(songs.data(Qt::ToolTipRole).isValid());
}
