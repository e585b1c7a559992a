// The part view in the window: where it lies, what it shows for each list, and its edits as
// the document's undo steps.

#include "midi/MidiInDevice.h"
#include "midi/MidiOutDevice.h"
#include "midi/virtual/VirtualBackend.h"
#include "model/ImageCodec.h"
#include "model/Selection.h"
#include "settings/AppSettings.h"
#include "tests/support/TestSupport.h"
#include "tests/ui-qt/FrameTest.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/FrameRules.h"
#include "ui/qt/MainFrame.h"
#include "ui/qt/PaneViews.h"
#include "ui/qt/PartPane.h"
#include "ui/qt/partview/PartViewEditor.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Fixture for tests that drive a real window through its menus, keys and mouse. Open builds the
// window from a dump, a test then picks a node or rows, and Idle lets the window's deferred
// updates run before the view is looked at. Tests that check stored settings destroy the window
// and call Open again within the same test.
class PartViewFrameTest : public test::FrameTest {
protected:
    // The window with a dump of the device's own, as a user opens it.
    bool Open(const char* dump) {
        const std::string path = std::string(ORVANE_FIRMWARE_DUMPS) + "/" + dump;
        // A missing dump is recorded as a failure and reported as false, so the ASSERT_TRUE around
        // each call ends the test before it touches a window that was not built.
        if (!std::filesystem::exists(path)) {
            ADD_FAILURE() << "missing " << path;
            return false;
        }
        const std::string arguments[] = {path};
        OpenFrame(arguments, QSize(1280, 800));
        return true;
    }
    // An item of a submenu of the View menu; nullptr for none.
    QAction* ViewItem(const QString& submenu, const QString& text) {
        for (QAction* menu : frame->menuBar()->actions()) {
            if (menu->text() != "&View")
                continue;
            for (QAction* action : menu->menu()->actions()) {
                // An item without a submenu has a null menu(), so it is ruled out before its
                // actions are walked.
                if (action->menu() == nullptr || action->text() != submenu)
                    continue;
                for (QAction* each : action->menu()->actions()) {
                    if (each->text() == text)
                        return each;
                }
            }
        }
        return nullptr;
    }
    // Rows count from 0. The idle update after the selection brings the view in line with it.
    void Select(std::vector<uint32_t> rows) {
        frame->SelectRows(rows);
        Idle();
    }
    CPartPane* Pane() { return frame->PartPane(); }
    CPartViewEditor* View() { return Pane()->Editor(); }
    // In Qt isVisible() also needs every ancestor to be visible, so this is true only while the
    // window itself is on screen.
    bool Shown() { return Pane()->isVisible(); }
    // Finds the child widget that receives the roll's mouse events by probing one pixel inside the
    // roll's top left corner. Mouse positions sent to it are relative to that widget, not to the
    // editor.
    QWidget* Roll() {
        const CViewRect roll = View()->Geometry().Roll();
        return View()->childAt(static_cast<int>(roll.left) + 1, static_cast<int>(roll.top) + 1);
    }
};

TEST_F(PartViewFrameTest, APartsTracksSplitThePaneWithTheViewBelow) {
    ASSERT_TRUE(Open("E-large.syx"));
    frame->SelectNode(NodeKey{NodeKind::OnePart, 0});
    Idle();
    ASSERT_TRUE(Shown());
    // The list above, the view below in one splitter; the list no taller than its 8 rows.
    auto* split = qobject_cast<QSplitter*>(Pane()->parentWidget());
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->orientation(), Qt::Vertical);
    EXPECT_EQ(split->widget(0), frame->List());
    EXPECT_EQ(split->widget(1), Pane());
    // The full height of a list of 8 rows: the header, the rows, and the frame at top and bottom.
    // With a header of 24, rows of 20 and a frame of 1 that is 24 + 160 + 2 = 186, and the checks
    // below accept 182 to 186.
    const int rows = frame->List()->header()->height() + 8 * frame->List()->sizeHintForRow(0) +
                     2 * frame->List()->frameWidth();
    EXPECT_LE(frame->PartSplitPosition(), rows);
    EXPECT_GE(frame->PartSplitPosition(), rows - 4);
    EXPECT_GT(Pane()->height(), frame->List()->height());
    EXPECT_TRUE(View()->Part() == Document().parts[0]);

    // The selected tracks stand out; the first takes drawn notes.
    Select({1, 2});
    // One bit for each track, track 0 lowest: rows 1 and 2 give 0x02 + 0x04 = 0x06.
    EXPECT_EQ(View()->TrackMasks().highlighted, 0x06);
    // The parts list shows its first selected part; without a selection, no view.
    frame->SelectNode({NodeKind::Parts});
    Idle();
    Select({});
    EXPECT_FALSE(Shown());
    // The rows are passed in reverse on purpose: the first part means the topmost in the list, not
    // the first one named.
    Select({1, 0});
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(View()->Part() == Document().parts[0]);
}

TEST_F(PartViewFrameTest, TheHeightGivenToTheListIsKept) {
    ASSERT_TRUE(Open("B-content.syx"));
    frame->SelectNode(NodeKey{NodeKind::OnePart, 0});
    Idle();
    ASSERT_TRUE(Shown());
    auto* split = qobject_cast<QSplitter*>(Pane()->parentWidget());
    ASSERT_NE(split, nullptr);
    const int before = frame->PartSplitPosition();
    // The bar dragged up by 40 pixels, as with the mouse.
    QWidget* handle = split->handle(1);
    const QPoint middle = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, middle);
    // The move is built by hand because a splitter handle follows the mouse only while the event
    // names the left button as held. Qt::NoButton is the button that caused the event, which a
    // move does not have; the held one comes after it.
    QMouseEvent move(QEvent::MouseMove, QPointF(middle - QPoint(0, 40)),
                     handle->mapToGlobal(QPointF(middle - QPoint(0, 40))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, middle - QPoint(0, 40));
    Idle();
    // The position is the height of the list above the bar, so dragging up makes it smaller.
    EXPECT_EQ(frame->PartSplitPosition(), before - 40);
    // Another part's tracks keep it; the parts list takes it too.
    frame->SelectNode(NodeKey{NodeKind::OnePart, 1});
    Idle();
    EXPECT_EQ(frame->PartSplitPosition(), before - 40);
    // Destroying the window ends its session; whatever it keeps must be in the settings by then,
    // which are read back directly under the same key.
    frame.reset();
    PartViewSettings stored;
    ReadPartViewSettings(key, stored);
    EXPECT_EQ(stored.listHeight, before - 40);
    ASSERT_TRUE(Open("B-content.syx"));
    frame->SelectNode({NodeKind::Parts});
    // No row is chosen through Select here; the view is still expected once the list has the
    // focus.
    frame->FocusPane(Pane::List);
    Idle();
    ASSERT_TRUE(Shown());
    EXPECT_EQ(frame->PartSplitPosition(), before - 40);
}

TEST_F(PartViewFrameTest, F6HidesAndShowsTheViewAndTheChoiceIsKept) {
    ASSERT_TRUE(Open("B-content.syx"));
    frame->SelectNode(NodeKey{NodeKind::OnePart, 0});
    Idle();
    ASSERT_TRUE(Shown());
    QAction* action = frame->Action(Command::PartView);
    EXPECT_TRUE(action->isChecked());
    const QMenu* view = nullptr;
    for (QAction* menu : frame->menuBar()->actions()) {
        if (menu->text() == "&View")
            view = menu->menu();
    }
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->actions().contains(action));
    std::vector<std::string> texts;
    // All item texts of the menu are gathered, since a mnemonic clashes only with others of the
    // same menu; an empty result means that no two items clash.
    for (const QAction* item : view->actions())
        texts.push_back(item->text().toStdString());
    EXPECT_EQ(ClashingMnemonics(texts), "");
    // The key goes to the tree and not to the pane, so the same key press can bring the pane back
    // once it is hidden.
    QTest::keyClick(frame->Tree(), Qt::Key_F6);
    Idle();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(action->isChecked());
    frame.reset();
    PartViewSettings stored;
    ReadPartViewSettings(key, stored);
    EXPECT_FALSE(stored.shown);

    ASSERT_TRUE(Open("B-content.syx"));
    frame->SelectNode(NodeKey{NodeKind::OnePart, 0});
    Idle();
    // The stored choice wins over the selection: the same part that showed the view in the first
    // window leaves it hidden in this one.
    EXPECT_FALSE(Shown());
    QTest::keyClick(frame->Tree(), Qt::Key_F6);
    Idle();
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(frame->Action(Command::PartView)->isChecked());
}

TEST_F(PartViewFrameTest, AnEditInTheViewIsAnUndoStepOfTheWindow) {
    ASSERT_TRUE(Open("A-empty.syx"));
    // The length is set directly on the part, not as an undo step. It has to come before the copy
    // in before is taken, or the part could not equal that copy after the undos.
    Document().parts[4].SetBeatCount(4);
    frame->SelectNode(NodeKey{NodeKind::OnePart, 4});
    frame->FocusPane(Pane::List);
    Select({2});
    ASSERT_TRUE(Shown());
    const CMmt8Part before = Document().parts[4];
    const QString memory = frame->StatusText(0);
    // A double-click draws a note on the track chosen in the list.
    const CPartViewGeometry& g = View()->Geometry();
    const CViewRect roll = g.Roll();
    QTest::mouseDClick(Roll(), Qt::LeftButton, {},
                       QPoint(static_cast<int>(g.XOfTick(96) - roll.left + 2),
                              static_cast<int>(g.YOfPitch(60) - roll.top + 5)));
    // Row 2 of the list is tracks[2], which the status line below calls Track 3 because it counts
    // from 1; pitch 60 reads as C3.
    ASSERT_EQ(Document().parts[4].tracks[2].events.size(), 1u);
    // The view's own status line tells the new note.
    EXPECT_TRUE(Pane()->StatusLine().startsWith("Track 3 \u00b7 C3"))
        << Pane()->StatusLine().toStdString();
    EXPECT_TRUE(Document().IsModified());
    // The memory text at once, before the idle update.
    EXPECT_EQ(frame->StatusText(0).toStdString(),
              GetMemoryText(Document().GetImageSize(), nullptr));
    // The list cell too is up to date before the idle update; the undo text and the window title
    // are checked only after it.
    EXPECT_EQ(frame->List()->model()->index(2, 2).data().toString(), "1");
    Idle();
    const QString undo = frame->Action(Command::Undo)->text();
    EXPECT_TRUE(undo.startsWith("&Undo ")) << undo.toStdString();
    EXPECT_TRUE(frame->windowTitle().endsWith(" *"));

    // Ctrl+A and the arrows reach the view, not the window's commands of the same keys.
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_A, Qt::ControlModifier);
    // Up moves the selected note by one semitone, from 60 to 61. Ctrl+A has to come first so that
    // the note is selected.
    QTest::keyClick(View(), Qt::Key_Up);
    Idle();
    EXPECT_EQ(Document().parts[4].tracks[2].events[0].GetNote(), 61);
    EXPECT_EQ(frame->Action(Command::Undo)->text(), "&Undo Move Note");

    // Two steps to take back, latest first: the move, then the drawn note. After both, the part,
    // the modified mark and the memory text are as they were before the double-click.
    frame->Dispatch(Command::Undo);
    frame->Dispatch(Command::Undo);
    Idle();
    EXPECT_TRUE(Document().parts[4] == before);
    EXPECT_TRUE(View()->Part() == before);
    EXPECT_FALSE(Document().IsModified());
    EXPECT_EQ(frame->StatusText(0), memory);
    // A single redo brings back the drawn note only. The view is checked without an idle update,
    // so it has to follow the document at once.
    frame->Dispatch(Command::Redo);
    EXPECT_EQ(Document().parts[4].tracks[2].events.size(), 1u);
    EXPECT_TRUE(View()->Part() == Document().parts[4]);
}

// Shown from the parts list, no track is chosen: new notes go to track 1, and the view says so.
TEST_F(PartViewFrameTest, APartOfThePartsListIsDrawnOnTrackOne) {
    ASSERT_TRUE(Open("A-empty.syx"));
    Document().parts[4].SetBeatCount(4);
    frame->SelectNode({NodeKind::Parts});
    frame->FocusPane(Pane::List);
    // Rows of the parts list are part indexes, so row 4 is parts[4], whose length was set above.
    Select({4});
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Pane()->StatusLine(), "Drawing on track 1");
    const CPartViewGeometry& g = View()->Geometry();
    const CViewRect roll = g.Roll();
    QTest::mouseDClick(Roll(), Qt::LeftButton, {},
                       QPoint(static_cast<int>(g.XOfTick(96) - roll.left + 2),
                              static_cast<int>(g.YOfPitch(60) - roll.top + 5)));
    ASSERT_EQ(Document().parts[4].tracks[0].events.size(), 1u);
    EXPECT_EQ(Document().parts[4].tracks[0].events[0].GetNote(), 60);
    EXPECT_TRUE(Pane()->StatusLine().startsWith("Track 1 \u00b7 C3"))
        << Pane()->StatusLine().toStdString();
}

TEST_F(PartViewFrameTest, ASongShowsItsStripAndAClickSelectsTheStep) {
    ASSERT_TRUE(Open("B-content.syx"));
    frame->SelectNode(NodeKey{NodeKind::OneSong, 0});
    Idle();
    ASSERT_TRUE(Shown());
    CSongStripView* strip = Pane()->SongStrip();
    ASSERT_TRUE(strip->isVisible());
    const QRect second = strip->StepRect(1);
    // An empty rectangle would have no usable centre to click, so the song needs a second step
    // with some width.
    ASSERT_FALSE(second.isEmpty());
    QTest::mouseClick(strip, Qt::LeftButton, {}, second.center());
    Idle();
    EXPECT_EQ(frame->SelectedRows(), std::vector<uint32_t>{1});
    EXPECT_TRUE(View()->isVisible());
    // A step's partNumber is used directly as an index into the document's parts.
    EXPECT_TRUE(View()->Part() == Document().parts[Document().songs[0].steps[1].partNumber]);
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->StepRect(0).center());
    EXPECT_EQ(frame->SelectedRows(), std::vector<uint32_t>{0});
    // Outside a song the strip goes.
    frame->SelectNode(NodeKey{NodeKind::OnePart, 1});
    Idle();
    // The strip is asked through the pointer taken earlier, so the pane must hide it and not
    // delete it when the node changes.
    EXPECT_FALSE(strip->isVisible());
}

TEST_F(PartViewFrameTest, BarLengthAndGridAreSaved) {
    ASSERT_TRUE(Open("B-content.syx"));
    const auto item = [this](const char* submenu, const char* text) {
        return ViewItem(submenu, text);
    };
    QAction* three = item("Bar &Length", "3 beats");
    QAction* eighths = item("&Grid", "1/8 triplets");
    ASSERT_NE(three, nullptr);
    ASSERT_NE(eighths, nullptr);
    EXPECT_TRUE(item("Bar &Length", "4 beats")->isChecked());
    // trigger() acts as a click on the item would, without opening the menu. No part is selected
    // in this test, so the choice has to reach the view's geometry even then.
    three->trigger();
    eighths->trigger();
    EXPECT_EQ(View()->Geometry().grid.beatsPerBar, 3u);
    EXPECT_EQ(View()->Geometry().grid.step, GridStep::EighthTriplet);
    frame.reset();
    PartViewSettings stored;
    ReadPartViewSettings(key, stored);
    EXPECT_EQ(stored.beatsPerBar, 3u);
    // The grid is stored as the number of its enum value, so renumbering GridStep would change
    // what settings already saved mean.
    EXPECT_EQ(stored.gridStep, static_cast<uint32_t>(GridStep::EighthTriplet));
    ASSERT_TRUE(Open("B-content.syx"));
    EXPECT_EQ(View()->Geometry().grid.beatsPerBar, 3u);
}

TEST_F(PartViewFrameTest, ATrackHiddenFromTheViewIsLeftOutUntilShownAgain) {
    ASSERT_TRUE(Open("B-content.syx"));
    frame->SelectNode({NodeKind::OnePart, 0});
    Idle();
    QAction* second = ViewItem("&Tracks", "Track &2");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isChecked());
    second->trigger();
    // The mask has one bit for each track, and track 2 is bit 1: 0xFF without 0x02 is 0xFD.
    EXPECT_EQ(View()->TrackMasks().shown, 0xFD);
    EXPECT_FALSE(second->isChecked());
    // Another part keeps the choice; the document is untouched.
    frame->SelectNode({NodeKind::OnePart, 1});
    Idle();
    EXPECT_EQ(View()->TrackMasks().shown, 0xFD);
    // Hiding a track is a matter of the view only and must not make the document ask to be saved.
    EXPECT_FALSE(frame->Session().IsModified());
    ViewItem("&Tracks", "Show &All Tracks")->trigger();
    EXPECT_EQ(View()->TrackMasks().shown, 0xFF);
    // The item of the single track must follow the command for all of them, or its check mark
    // would contradict the mask.
    EXPECT_TRUE(second->isChecked());
}

} // namespace
