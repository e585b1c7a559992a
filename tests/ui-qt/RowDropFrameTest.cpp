/*
 * Drives row dragging between main windows by sending Qt drag events straight to a view's
 * viewport, then checks documents, undo text and selection. A drag begins with selecting rows in
 * one window, which yields mime data, and a drop selects the receiving node, sends enter and move,
 * and lets go only if both were accepted. Both windows run on the fixture's settings, devices and
 * clipboard, so they must be destroyed before it is. Titles, action texts and lists are read after
 * an idle update that the tests run by hand.
 */
#include "ui/qt/MainFrame.h"

#include "midi/MidiInDevice.h"
#include "midi/MidiOutDevice.h"
#include "midi/virtual/VirtualBackend.h"
#include "model/Mmt8Document.h"
#include "model/Selection.h"
#include "settings/AppSettings.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"
#include "tests/ui-qt/FrameTest.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/qt/PaneViews.h"
#include "ui/qt/QtClipboard.h"

#include <QAction>
#include <QApplication>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two windows of one program, each with its own memory; rows dragged from one are dropped
// on the other's list as the view's drop handling receives them.
class RowDropFrameTest : public test::FrameTest {
protected:
    // Another name for the base fixture's directory, not a second directory.
    test::TempDir& dir = configDir;
    std::unique_ptr<CMainFrame> source;
    std::unique_ptr<CMainFrame> target;

    void SetUp() override {
        source = Open();
        target = Open();
        // The source's memory: tracks with channels of their own, parts with names, a song.
        CMmt8Document& document = source->Session().Document();
        // Tracks get distinct channels, so a paste from the wrong row shows: track 1 has channel
        // 3, track 2 has channel 4. All of this is written straight into the documents and not
        // through a session edit, so CanUndo is still false when a test begins.
        for (uint32_t track = 0; track < kTrackCount; ++track)
            document.parts[3].tracks[track].SetChannel(track + 2);
        document.parts[5].SetName("VERSE");
        document.parts[7].SetName("CHORUS");
        document.songs[1].SetName("SONG");
        document.songs[2].AppendStep(1, 0xFF);
        document.songs[2].AppendStep(2, 0xFF);
        // The target's song differs from the source's (part 9 against parts 1 and 2), so a step
        // list tells whose memory it came from.
        target->Session().Document().songs[2].AppendStep(9, 0xFF);
    }

    void TearDown() override {
        // The windows were built on the fixture's settings, devices and prompter, so they go
        // before the base class takes those down.
        source.reset();
        target.reset();
        FrameTest::TearDown();
    }

    std::unique_ptr<CMainFrame> Open() {
        auto window = std::make_unique<CMainFrame>(
            FrameServices{*settings, key, midiIn, midiOut, prompter, clipboard});
        window->ShowPlaced();
        // The height leaves room under the last row of the lists used here; RowPoint needs a point
        // there that is still inside the viewport.
        window->resize(1280, 800);
        window->Start({});
        window->RunIdleUpdate();
        return window;
    }

    static void Idle(CMainFrame& frame) {
        // Pending events are delivered first, so the update that follows sees what they changed.
        QApplication::processEvents();
        frame.RunIdleUpdate();
    }

    // Starts a drag of the rows of the node's list, as pressing on them and moving does.
    static std::unique_ptr<QMimeData> Drag(CMainFrame& frame, NodeKey node,
                                           std::vector<uint32_t> rows) {
        // BeginRowDrag is given no rows, so the order matters: the node decides which list is
        // shown, the focus goes to it, and only then are its rows selected. The caller owns the
        // returned data and ends the drag with EndRowDrag on the same window.
        frame.SelectNode(node);
        frame.FocusPane(Pane::List);
        frame.SelectRows(rows);
        return std::unique_ptr<QMimeData>(frame.BeginRowDrag());
    }

    // The point of the row in the list's viewport; none: below the last row.
    static QPoint RowPoint(CMainFrame& frame, std::optional<int> row) {
        CPaneView* list = frame.List();
        if (!row) {
            const int rows = list->model()->rowCount();
            // Four pixels under the last row, so a bottom edge at 199 gives 203; an empty list has
            // no last row and takes 4 from the top.
            const int below =
                rows == 0 ? 4 : list->visualRect(list->model()->index(rows - 1, 0)).bottom() + 4;
            // A list that fills its viewport has no free space to drop on; that fails here instead
            // of as a puzzling refusal later.
            EXPECT_LT(below, list->viewport()->height());
            return QPoint(20, below);
        }
        return list->visualRect(list->model()->index(*row, 0)).center();
    }

    // Holds the drag over the row of the node's list and lets go: true when the list showed
    // it would take the drop.
    static bool Drop(CMainFrame& frame, NodeKey node, std::optional<int> row,
                     const QMimeData& mime) {
        // This changes the current node even when the window is also the drag's source; the mime
        // data was made before and stays as it was.
        frame.SelectNode(node);
        Idle(frame);
        QWidget* viewport = frame.List()->viewport();
        const QPoint at = RowPoint(frame, row);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        // Enter answers for the data in general and move for the place under the pointer, so a
        // drop needs both.
        const bool taken = enter.isAccepted() && move.isAccepted();
        if (taken) {
            QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &drop);
        } else {
            // A refused drag still ends properly, so the view is not left in mid-drag when the
            // next one enters.
            QDragLeaveEvent leave;
            QApplication::sendEvent(viewport, &leave);
        }
        Idle(frame);
        return taken;
    }

    static std::string UndoText(CMainFrame& frame) {
        // The action's text is brought up to date by the idle update, so reading it right after an
        // edit needs one first. The text keeps its mnemonic, hence the leading ampersand in the
        // expected strings.
        Idle(frame);
        return frame.Action(Command::Undo)->text().toStdString();
    }

    static std::vector<uint8_t> StepParts(const CMmt8Document& document, uint32_t song) {
        std::vector<uint8_t> parts;
        for (const CMmt8Step& step : document.songs[song].steps)
            parts.push_back(step.partNumber);
        return parts;
    }
};

TEST_F(RowDropFrameTest, TracksDroppedOnAnotherWindowPasteAtTheRowAsOneUndoStep) {
    // Full copies, since the sessions' documents go on changing under the references that
    // Document() returns.
    const CMmt8Document sourceBefore = source->Session().Document();
    const CMmt8Document targetBefore = target->Session().Document();
    const auto mime = Drag(*source, {NodeKind::OnePart, 3}, {1, 2});
    ASSERT_NE(mime, nullptr);
    // The drag carries what Copy puts on the clipboard, under the clipboard's type.
    EXPECT_TRUE(mime->hasFormat("application/x-orvane-tracks"));
    EXPECT_TRUE(mime->hasText());

    ASSERT_TRUE(Drop(*target, {NodeKind::OnePart, 4}, 5, *mime));
    source->EndRowDrag();
    const CMmt8Part& pasted = target->Session().Document().parts[4];
    // The dragged rows land one after another from the row dropped on: 1 goes to 5 and 2 goes to
    // 6, while the neighbours 4 and 7 keep what they had.
    EXPECT_EQ(pasted.tracks[5], source->Session().Document().parts[3].tracks[1]);
    EXPECT_EQ(pasted.tracks[6], source->Session().Document().parts[3].tracks[2]);
    EXPECT_EQ(pasted.tracks[4], targetBefore.parts[4].tracks[4]);
    EXPECT_EQ(pasted.tracks[7], targetBefore.parts[4].tracks[7]);
    EXPECT_EQ(UndoText(*target), "&Undo Paste 2 Tracks");
    EXPECT_EQ(target->SelectedRows(), (std::vector<uint32_t>{5, 6}));
    // The source is untouched: a drop never takes rows away.
    EXPECT_EQ(source->Session().Document().parts, sourceBefore.parts);
    EXPECT_FALSE(source->Session().CanUndo());

    // A single Undo brings both tracks back and leaves nothing more to undo, which proves that the
    // paste was one step.
    target->Dispatch(Command::Undo);
    EXPECT_EQ(target->Session().Document().parts, targetBefore.parts);
    EXPECT_FALSE(target->Session().CanUndo());
}

TEST_F(RowDropFrameTest, WhatTheListCannotTakeIsRefusedAndChangesNothing) {
    const CMmt8Document before = target->Session().Document();
    const auto songs = Drag(*source, {NodeKind::Songs}, {1});
    source->EndRowDrag();
    // Song rows fit neither the tracks of a part nor the list of parts.
    EXPECT_FALSE(Drop(*target, {NodeKind::OnePart, 4}, 0, *songs));
    EXPECT_FALSE(Drop(*target, {NodeKind::Parts}, 0, *songs));
    const auto tracks = Drag(*source, {NodeKind::OnePart, 3}, {0});
    source->EndRowDrag();
    // Below the last track there is no track to paste on.
    target->SelectNode({NodeKind::OnePart, 4});
    // Asked directly and not through Drop, with no row given, which stands for the space below the
    // last one.
    EXPECT_EQ(target->DropOnList(*tracks, std::nullopt, true), DropAction::Refuse);
    EXPECT_FALSE(Drop(*target, {NodeKind::OneSong, 2}, 0, *tracks));
    EXPECT_TRUE(target->Session().Document().parts == before.parts);
    EXPECT_TRUE(target->Session().Document().songs == before.songs);
    EXPECT_FALSE(target->Session().CanUndo());
    // The refusal is the list's answer: a drop handed over anyway does nothing either.
    target->SelectNode({NodeKind::OnePart, 4});
    EXPECT_EQ(target->DropOnList(*songs, 0, true), DropAction::Refuse);
    EXPECT_FALSE(target->Session().CanUndo());
}

TEST_F(RowDropFrameTest, APartDroppedOnTheStepsOfASongInsertsAStepThatPlaysIt) {
    const auto parts = Drag(*source, {NodeKind::Parts}, {5});
    // Held over the song in the tree, the list shows its steps.
    ASSERT_TRUE(Drop(*source, {NodeKind::OneSong, 2}, 1, *parts));
    // Dropped on row 1, the new step goes before the step that was there: 1, 2 becomes 1, 5, 2.
    EXPECT_EQ(StepParts(source->Session().Document(), 2), (std::vector<uint8_t>{1, 5, 2}));
    // The inserted step plays all eight tracks, like the steps SetUp appended.
    EXPECT_EQ(source->Session().Document().songs[2].steps[1].trackMask, 0xFF);
    EXPECT_EQ(UndoText(*source), "&Undo Insert Step");
    EXPECT_EQ(source->SelectedRows(), (std::vector<uint32_t>{1}));
    // Below the last step: behind it.
    ASSERT_TRUE(Drop(*source, {NodeKind::OneSong, 2}, std::nullopt, *parts));
    EXPECT_EQ(StepParts(source->Session().Document(), 2), (std::vector<uint8_t>{1, 5, 2, 5}));
    // In another window part 05 is another memory's part: refused.
    EXPECT_FALSE(Drop(*target, {NodeKind::OneSong, 2}, 0, *parts));
    EXPECT_EQ(StepParts(target->Session().Document(), 2), (std::vector<uint8_t>{9}));
    source->EndRowDrag();

    // Two drops made two undo steps; the refused one in the other window added none here.
    source->Dispatch(Command::Undo);
    source->Dispatch(Command::Undo);
    EXPECT_EQ(StepParts(source->Session().Document(), 2), (std::vector<uint8_t>{1, 2}));

    const auto two = Drag(*source, {NodeKind::Parts}, {5, 7});
    // Song 0 has no steps, so this also covers a drop on an empty list. Both parts arrive in the
    // order of their rows, as one undo step.
    ASSERT_TRUE(Drop(*source, {NodeKind::OneSong, 0}, std::nullopt, *two));
    source->EndRowDrag();
    EXPECT_EQ(StepParts(source->Session().Document(), 0), (std::vector<uint8_t>{5, 7}));
    EXPECT_EQ(UndoText(*source), "&Undo Insert 2 Steps");
}

TEST_F(RowDropFrameTest, WithinOneListADropCopiesAndOntoItselfIsRefused) {
    const auto steps = Drag(*source, {NodeKind::OneSong, 2}, {0, 1});
    // Row 0 is itself one of the dragged rows.
    EXPECT_FALSE(Drop(*source, {NodeKind::OneSong, 2}, 0, *steps));
    // Below the last row the same steps are appended as copies, so 1, 2 becomes 1, 2, 1, 2 and the
    // originals stay.
    ASSERT_TRUE(Drop(*source, {NodeKind::OneSong, 2}, std::nullopt, *steps));
    source->EndRowDrag();
    EXPECT_EQ(StepParts(source->Session().Document(), 2), (std::vector<uint8_t>{1, 2, 1, 2}));
    EXPECT_EQ(UndoText(*source), "&Undo Paste 2 Steps");
}

TEST_F(RowDropFrameTest, RowsHeldOverATreeNodeOpenItsList) {
    const auto tracks = Drag(*source, {NodeKind::OnePart, 3}, {0});
    // The target starts on another node, so that arriving at part 6 can only come from the hold.
    target->SelectNode({NodeKind::Parts});
    Idle(*target);
    CPaneView* tree = target->Tree();
    const QModelIndex partsRoot = tree->model()->index(0, 0);
    // A row inside a collapsed or scrolled-off branch has no usable rectangle, so the branch is
    // expanded and scrolled before the point is taken.
    tree->expand(partsRoot);
    const QModelIndex part6 = tree->model()->index(6, 0, partsRoot);
    tree->scrollTo(part6);
    const QPoint at = tree->visualRect(part6).center();
    QDragEnterEvent enter(at, Qt::CopyAction, tracks.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, tracks.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    // The tree itself takes no drop.
    EXPECT_FALSE(move.isAccepted());
    // The node opens some time after the move event, so the event loop has to run meanwhile. The
    // wait ends as soon as the node is current and gives up after three seconds.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return target->CurrentNode() == NodeKey{NodeKind::OnePart, 6};
        },
        3000));
    QDragLeaveEvent leave;
    QApplication::sendEvent(tree->viewport(), &leave);
    source->EndRowDrag();
    // Opening a node by holding over it is navigation, not an edit.
    EXPECT_FALSE(target->Session().CanUndo());
}

TEST_F(RowDropFrameTest, AFileDroppedOnTheListStillOpens) {
    CMmt8Document document;
    document.parts[0].SetName("DROPPED");
    document.parts[0].beatCount = 4;
    std::string message;
    const std::string path = dir.File("dropped.syx");
    ASSERT_TRUE(SaveSysexFile(document, path, message)) << message;
    QMimeData mime;
    // The data holds just a file URL and none of the row formats, so the list has to hand it on as
    // a file to open.
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QWidget* viewport = target->List()->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    Idle(*target);
    // No save answer is scripted: the step SetUp put in the target was written past the session,
    // so it does not count as an edit to be saved.
    EXPECT_EQ(target->Session().Document().parts[0].name, document.parts[0].name);
}

} // namespace
