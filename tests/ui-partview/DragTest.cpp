/*
 * Drives a CPartViewDrag with presses, moves and releases on a small fixed part, and checks its
 * mode, the selection and the CPartEdit it returns. A drag changes the selection at once, while
 * the part changes only when a test hands the edit to ApplyPartEdit. The expected numbers follow
 * from the view's scale: one pixel across is 2 ticks, a row is 10 pixels high, and times snap to a
 * grid of 24 ticks unless Shift is held.
 */
#include "ui/partview/PartViewDrag.h"

#include "tests/ui-partview/PartViewTestSupport.h"

#include <gtest/gtest.h>

namespace {

using test::Note;
using test::Select;
using test::TrackOf;
using Mode = CPartViewDrag::Mode;

// At the default zoom (half a pixel a tick) with C5 in the top row: track 1's N60 lies at
// x 48..96, y 264..274 and its N64 at x 144..192, y 224..234; track 2's N60 at x 240..264.
class DragTest : public testing::Test {
protected:
    void SetUp() override {
        geometry.SetViewSize(800, 600);
        // With pitch 127 at the top and rows of 10 pixels, 43 rows lie above C5 (pitch 84), which
        // makes 430.
        geometry.SetScrollY(430);
        part.beatCount = 8;
        part.tracks[0] = TrackOf({{0, Note(60, 96)}, {192, Note(64, 96)}});
        part.tracks[1] = TrackOf({{384, Note(60, 48)}});
        index.Rebuild(part);
    }
    // Built anew for each call, so that a member changed in the middle of a test reaches the next
    // call.
    CPartViewContext Context() { return {part, index, geometry, selection, masks, drawTrack}; }
    CPartEdit Drag(CViewPoint from, CViewPoint to, CModifiers modifiers = {}) {
        drag.Press(Context(), from, modifiers);
        // The only move stops halfway, so the end point reaches the drag through Release alone.
        // The expected edits therefore also check that Release works out its own point and doesn't
        // reuse the last move's.
        drag.MoveTo(Context(), {(from.x + to.x) / 2, (from.y + to.y) / 2}, modifiers);
        return drag.Release(Context(), to, modifiers);
    }

    CPartViewGeometry geometry;
    CMmt8Part part;
    CPartViewIndex index;
    CNoteSelection selection;
    CTrackMasks masks;
    uint32_t drawTrack = 1;
    CPartViewDrag drag;
};

// From x 60 to 113 is 53 pixels or 106 ticks, which snaps to 96 (10 away) rather than 120 (14
// away). The right edge dragged from 94 to 50 goes back 88 ticks to tick 8, which snaps to 0; the
// limit of one tick then makes the change -95. A note at tick 0 dragged left can't move, so the
// edit is empty.
TEST_F(DragTest, MovesAndResizes) {
    const struct {
        const char* what;
        CViewPoint from, to;
        CModifiers modifiers;
        CPartEdit edit;
    } cases[] = {
        {"a click moves nothing", {60, 268}, {61, 269}, {}, {}},
        {"a beat and a bit later, snapped to the beat",
         {60, 268},
         {113, 268},
         {},
         {CPartEdit::Move, 96}},
        {"Shift frees the grid", {60, 268}, {113, 268}, {true}, {CPartEdit::Move, 106}},
        {"two semitones up", {60, 268}, {60, 248}, {}, {CPartEdit::Move, 0, 2}},
        {"not before the start", {60, 268}, {-500, 268}, {}, {}},
        {"not past C-2", {60, 268}, {60, 5000}, {}, {CPartEdit::Move, 0, -60}},
        {"the right edge: longer", {94, 268}, {118, 268}, {}, {CPartEdit::ChangeLength, 48}},
        {"the right edge: no shorter than a tick",
         {94, 268},
         {50, 268},
         {},
         {CPartEdit::ChangeLength, -95}},
        {"the right edge, free", {94, 268}, {101, 268}, {true}, {CPartEdit::ChangeLength, 14}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The press has to select the note by itself, whatever the case before left selected.
        selection.Clear();
        EXPECT_EQ(Drag(c.from, c.to, c.modifiers), c.edit);
        EXPECT_EQ(selection, Select({{0, 0}}));
        EXPECT_EQ(drag.GetMode(), Mode::Idle);
    }
}

TEST_F(DragTest, TheWholeSelectionMovesAndItsLimitsHold) {
    selection = Select({{0, 0}, {0, 1}, {1, 0}});
    drag.Press(Context(), {150, 228}, {});
    EXPECT_EQ(drag.GetMode(), Mode::Pressed);
    drag.MoveTo(Context(), {151, 228}, {});
    EXPECT_EQ(drag.GetMode(), Mode::Pressed); // under the threshold
    drag.MoveTo(Context(), {100, 228}, {});
    EXPECT_EQ(drag.GetMode(), Mode::Move);
    // The grabbed N64 at 192 would go to 96; N60 at 0 holds the selection back at the start.
    EXPECT_EQ(drag.Preview(), (CPartEdit{CPartEdit::Move, 0}));
    // The change counts from the press, not from the last move: 174 - 150 is 24 pixels, or 48
    // ticks, and N64 lands on 240, a grid line.
    drag.MoveTo(Context(), {174, 228}, {});
    EXPECT_EQ(drag.Preview(), (CPartEdit{CPartEdit::Move, 48}));
    EXPECT_EQ(drag.Release(Context(), {174, 228}, {}), (CPartEdit{CPartEdit::Move, 48}));
    EXPECT_EQ(selection.Count(), 3u);

    // A click on one note of the selection selects it alone.
    EXPECT_EQ(Drag({150, 228}, {150, 228}), CPartEdit{});
    // The press alone can't narrow the selection, or the drag above would have moved one note
    // instead of three. A click does so once it ends without a drag.
    EXPECT_EQ(selection, Select({{0, 1}}));
}

TEST_F(DragTest, ClicksSelect) {
    const struct {
        const char* what;
        CNoteSelection before;
        CViewPoint at;
        CModifiers modifiers;
        CNoteSelection after;
    } cases[] = {
        {"a click selects the note alone", Select({{1, 0}}), {60, 268}, {}, Select({{0, 0}})},
        {"Shift adds it", Select({{1, 0}}), {60, 268}, {true}, Select({{0, 0}, {1, 0}})},
        {"Ctrl adds it", Select({{1, 0}}), {60, 268}, {false, true}, Select({{0, 0}, {1, 0}})},
        {"Ctrl takes it away",
         Select({{0, 0}, {1, 0}}),
         {60, 268},
         {false, true},
         Select({{1, 0}})},
        {"a click on nothing selects nothing", Select({{1, 0}}), {400, 100}, {}, {}},
        {"Shift-click on nothing keeps the selection",
         Select({{1, 0}}),
         {400, 100},
         {true},
         Select({{1, 0}})},
    };
    // Ctrl-click on nothing isn't among the cases because it draws a note, as
    // DrawWithCtrlAndDoubleClick shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        selection = c.before;
        EXPECT_EQ(Drag(c.at, c.at, c.modifiers), CPartEdit{});
        EXPECT_EQ(selection, c.after);
    }
}

TEST_F(DragTest, RubberBand) {
    selection = Select({{1, 0}});
    drag.Press(Context(), {50, 220}, {});
    EXPECT_EQ(drag.GetMode(), Mode::RubberBand);
    EXPECT_TRUE(selection.IsEmpty());
    // The band covers N60 only in part, from x 50 and down to y 270, and that is enough to select
    // it. N64 starts at x 144, outside the band until the next move.
    drag.MoveTo(Context(), {100, 270}, {});
    EXPECT_EQ(selection, Select({{0, 0}}));
    EXPECT_EQ(drag.Band(), (CViewRect{50, 220, 50, 50}));
    drag.MoveTo(Context(), {200, 270}, {});
    EXPECT_EQ(selection, Select({{0, 0}, {0, 1}}));
    EXPECT_EQ(drag.Release(Context(), {200, 270}, {}), CPartEdit{});
    EXPECT_EQ(selection, Select({{0, 0}, {0, 1}}));

    // Shift adds to what was selected; hidden tracks are not selected.
    selection = Select({{1, 0}});
    // Clearing bit 0 hides track 1. The band then covers the three notes, but only track 2's N60
    // can be selected, and it already was.
    masks.shown = 0xFE;
    EXPECT_EQ(Drag({50, 220}, {300, 270}, {true}), CPartEdit{});
    EXPECT_EQ(selection, Select({{1, 0}}));
    masks.shown = 0xFF;

    // Escape gives back the selection of the press.
    selection = Select({{1, 0}});
    drag.Press(Context(), {50, 220}, {});
    drag.MoveTo(Context(), {200, 270}, {});
    drag.Cancel(Context());
    EXPECT_EQ(selection, Select({{1, 0}}));
    EXPECT_EQ(drag.GetMode(), Mode::Idle);
}

// Tick 0 lies at x 48, so x 300 is (300 - 48) * 2 = tick 504, which is on the grid. The last four
// numbers of a Draw edit are track index, start, pitch and length. With Shift, 301 to 311 gives
// 506 to 526, a length of 20.
TEST_F(DragTest, DrawWithCtrlAndDoubleClick) {
    // From tick 504 to 564, the end snapped to 576.
    EXPECT_EQ(Drag({300, 268}, {330, 268}, {false, true}),
              (CPartEdit{CPartEdit::Draw, 0, 0, 0, 1, 504, 60, 72}));
    // No drag: the grid's length.
    EXPECT_EQ(Drag({300, 268}, {300, 268}, {false, true}),
              (CPartEdit{CPartEdit::Draw, 0, 0, 0, 1, 504, 60, 24}));
    // Shift: from the tick under the pointer, as long as dragged.
    EXPECT_EQ(Drag({301, 268}, {311, 268}, {true, true}),
              (CPartEdit{CPartEdit::Draw, 0, 0, 0, 1, 506, 60, 20}));
    // Dragged backwards: still the grid's length.
    EXPECT_EQ(Drag({300, 268}, {200, 268}, {false, true}),
              (CPartEdit{CPartEdit::Draw, 0, 0, 0, 1, 504, 60, 24}));

    EXPECT_EQ(CPartViewDrag::DoubleClick(Context(), {300, 268}, {}),
              (CPartEdit{CPartEdit::Draw, 0, 0, 0, 1, 504, 60, 24}));
    EXPECT_EQ(CPartViewDrag::DoubleClick(Context(), {60, 268}, {}), CPartEdit{});  // a note
    EXPECT_EQ(CPartViewDrag::DoubleClick(Context(), {300, 560}, {}), CPartEdit{}); // the lane
    // One past the last track stands for no track. DoubleClick still returns an edit; it is
    // ApplyPartEdit that refuses it and gives the reason.
    drawTrack = kTrackCount;
    const CPartEdit noTrack = CPartViewDrag::DoubleClick(Context(), {300, 268}, {});
    CMmt8Part copy = part;
    EXPECT_EQ(ApplyPartEdit(copy, {}, noTrack, geometry.grid).reason,
              "Select a track in the list to draw on.");
}

// One pixel up in the lane adds 2 to the velocity, so 0.2 pixels round to no change. Dragging down
// 50 pixels asks for -100, but a velocity of 100 can only fall by 99, to 1.
TEST_F(DragTest, VelocityInTheLane) {
    // N60's stick at x 48; 100 sits at y 550, 120 at 540.
    EXPECT_EQ(Drag({48, 550}, {48, 540}), (CPartEdit{CPartEdit::ChangeVelocity, 0, 0, 20}));
    EXPECT_EQ(selection, Select({{0, 0}}));
    EXPECT_EQ(Drag({48, 550}, {48, 550.2}), CPartEdit{}); // no change
    // A stick of the selection moves the whole selection.
    selection = Select({{0, 0}, {0, 1}});
    EXPECT_EQ(Drag({48, 550}, {48, 600}), (CPartEdit{CPartEdit::ChangeVelocity, 0, 0, -99}));
    EXPECT_EQ(selection.Count(), 2u);
    // Nowhere near a stick.
    EXPECT_EQ(Drag({400, 550}, {400, 540}), CPartEdit{});
}

TEST_F(DragTest, APartChangedUnderTheDragEndsIt) {
    drag.Press(Context(), {60, 268}, {});
    drag.MoveTo(Context(), {100, 268}, {});
    ASSERT_EQ(drag.GetMode(), Mode::Move);
    part.tracks[0].events.clear(); // an undo while dragging
    // The index is made from the part and must be rebuilt after a change to it, before the next
    // Context is used.
    index.Rebuild(part);
    EXPECT_EQ(drag.Release(Context(), {120, 268}, {}), CPartEdit{});
    EXPECT_EQ(drag.GetMode(), Mode::Idle);
}

TEST_F(DragTest, AppliedEditsLandWhereThePreviewSaid) {
    // Moves along both axes at once: 106 ticks snap to 96, and 20 pixels up are two rows.
    const CPartEdit edit = Drag({60, 268}, {113, 248});
    ASSERT_EQ(edit, (CPartEdit{CPartEdit::Move, 96, 2}));
    const CEditResult result = ApplyPartEdit(part, selection, edit, geometry.grid);
    ASSERT_TRUE(result.kept);
    EXPECT_EQ(result.name, "Move Note");
    EXPECT_EQ(test::Summary(part.tracks[0]), "96:N62 192:N64");
}

} // namespace
