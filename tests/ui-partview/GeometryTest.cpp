/*
 * Checks the arithmetic that turns a part's ticks, pitches and velocities into pixels and back,
 * and the lookups built on it. The grid comes first, since snapping and the ruler share its steps.
 * Then a CPartViewGeometry is given a size, zoom and scroll, and the tests read places from it.
 * Hit tests join three things that must agree: the part, an index built from it and the geometry,
 * so the index is rebuilt once the part's events have changed. A random test holds the lookups
 * against a plain walk, and selections close the run.
 */
#include "ui/partview/PartViewGeometry.h"
#include "ui/partview/PartViewIndex.h"

#include "tests/support/TestSupport.h"
#include "tests/ui-partview/PartViewTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using test::Note;
using test::TrackOf;

// A beat is 96 ticks, and a triplet step is two thirds of the plain one: 96 * 2 / 3 = 64, 12 * 2 /
// 3 = 8.
TEST(GridTest, StepsAndNames) {
    const struct {
        GridStep step;
        uint32_t ticks;
        const char* name;
    } cases[] = {
        {GridStep::Quarter, 96, "1/4"},
        {GridStep::Eighth, 48, "1/8"},
        {GridStep::Sixteenth, 24, "1/16"},
        {GridStep::ThirtySecond, 12, "1/32"},
        {GridStep::QuarterTriplet, 64, "1/4 triplets"},
        {GridStep::EighthTriplet, 32, "1/8 triplets"},
        {GridStep::SixteenthTriplet, 16, "1/16 triplets"},
        {GridStep::ThirtySecondTriplet, 8, "1/32 triplets"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetGridTicks(c.step), c.ticks) << c.name;
        EXPECT_STREQ(GetGridName(c.step), c.name);
    }
}

// Steps count from the bar line, and the next bar line is a grid point too. With 3 beats a bar is
// 288 ticks: 280 lies 24 after 256 but 8 before 288, so it goes to 288, although the next multiple
// of 64 would be 320. 330 is 42 into the second bar, past the half step of 32, and goes on to 288
// + 64 = 352.
TEST(GridTest, SnapsToTheNearestPointOfTheBar) {
    const struct {
        uint32_t beatsPerBar;
        GridStep step;
        uint32_t tick;
        bool free;
        uint32_t nearest;
        uint32_t down;
    } cases[] = {
        {4, GridStep::Sixteenth, 0, false, 0, 0},
        {4, GridStep::Sixteenth, 11, false, 0, 0},
        {4, GridStep::Sixteenth, 12, false, 24, 0}, // halfway goes on
        {4, GridStep::Sixteenth, 383, false, 384, 360},
        {4, GridStep::Sixteenth, 13, true, 13, 13},           // Shift frees it
        {4, GridStep::Sixteenth, 65535, false, 65520, 65520}, // never past the last tick
        {4, GridStep::Sixteenth, 70000, true, 65535, 65535},
        {4, GridStep::Eighth, 95, false, 96, 48},
        // In a bar of 3 beats, quarter triplets restart at each bar: 0, 64, ..., 256, 288.
        {3, GridStep::QuarterTriplet, 280, false, 288, 256},
        {3, GridStep::QuarterTriplet, 300, false, 288, 288},
        {3, GridStep::QuarterTriplet, 330, false, 352, 288},
        {1, GridStep::Quarter, 143, false, 96, 96},
        {16, GridStep::ThirtySecondTriplet, 1539, false, 1536, 1536},
    };
    for (const auto& c : cases) {
        const CGrid grid{c.beatsPerBar, c.step};
        // 65535 goes back to 65520 = 2730 * 24, because the next point, 65544, is past the last
        // tick. A free tick skips the grid but is still held to 65535.
        EXPECT_EQ(grid.Snap(c.tick, c.free), c.nearest) << c.tick;
        EXPECT_EQ(grid.SnapDown(c.tick, c.free), c.down) << c.tick;
    }
}

// Bars and beats count from 1, ticks from 0. 1680 = 17 * 96 + 48, so 17 whole beats have passed: 4
// bars of 4 and 1 beat give bar 5, beat 2, while 5 bars of 3 and 2 beats give bar 6, beat 3.
TEST(GridTest, TimeAndLengthTexts) {
    const struct {
        uint32_t beatsPerBar;
        uint32_t tick;
        const char* text;
    } times[] = {
        {4, 0, "bar 1, beat 1, tick 0"},         {4, 1680, "bar 5, beat 2, tick 48"},
        {3, 1680, "bar 6, beat 3, tick 48"},     {1, 95, "bar 1, beat 1, tick 95"},
        {16, 65535, "bar 43, beat 11, tick 63"},
    };
    for (const auto& c : times)
        EXPECT_EQ(CGrid{c.beatsPerBar}.TimeText(c.tick), c.text);

    const struct {
        uint32_t ticks;
        const char* text;
    } lengths[] = {
        {0, "0 ticks"},           {1, "1 tick"},    {12, "12 ticks"},        {96, "1 beat"},
        {108, "1 beat 12 ticks"}, {192, "2 beats"}, {193, "2 beats 1 tick"},
    };
    for (const auto& c : lengths)
        EXPECT_EQ(GetLengthText(c.ticks), c.text);
}

// Track and channel are stored from 0 and shown from 1. Pitch 60 is C3, so 61 reads C#3 and 0
// reads C-2. The default grid has 4 beats to the bar.
TEST(GridTest, StatusLineOfANote) {
    CMmt8Event note = Note(61, 108, 100, 2);
    note.time = 1680;
    EXPECT_EQ(GetNoteStatusText(1, note, CGrid{}),
              "Track 2 \u00b7 C#3 \u00b7 bar 5, beat 2, tick 48 \u00b7 1 beat 12 ticks \u00b7 "
              "velocity 100 \u00b7 channel 3");
    EXPECT_EQ(GetNoteStatusText(7, Note(0, 1, 1, 15), CGrid{}),
              "Track 8 \u00b7 C-2 \u00b7 bar 1, beat 1, tick 0 \u00b7 1 tick \u00b7 velocity 1 "
              "\u00b7 channel 16");
    // With no note to tell, where a double-click draws.
    EXPECT_EQ(GetDrawTrackText(0), "Drawing on track 1");
    EXPECT_EQ(GetDrawTrackText(7), "Drawing on track 8");
    EXPECT_EQ(GetDrawTrackText(kTrackCount), "");
}

// The roll gets what the fixed strips leave: 800 - 48 = 752 wide and 600 - 24 - 64 = 512 high, so
// the lane starts at 24 + 512 = 536. These sizes return in the tests below.
TEST(GeometryTest, StripsOfTheView) {
    CPartViewGeometry g;
    g.SetViewSize(800, 600);
    EXPECT_EQ(g.Keyboard(), (CViewRect{0, 24, 48, 512}));
    EXPECT_EQ(g.Ruler(), (CViewRect{48, 0, 752, 24}));
    EXPECT_EQ(g.Roll(), (CViewRect{48, 24, 752, 512}));
    EXPECT_EQ(g.Lane(), (CViewRect{48, 536, 752, 64}));
    g.SetViewSize(10, 50); // smaller than the strips: nothing negative
    EXPECT_EQ(g.Roll().width, 0);
    EXPECT_EQ(g.Roll().height, 0);
}

TEST(GeometryTest, TimeToXAndPitchToY) {
    CPartViewGeometry g;
    g.SetViewSize(800, 600);
    const struct {
        double pixelsPerBeat;
        double scrollTick;
        double tick;
        double x;
    } cases[] = {
        {48, 0, 0, 48}, {48, 0, 96, 96}, {48, 96, 96, 48}, {96, 48, 96, 96}, {1536, 1000, 1001, 64},
    };
    for (const auto& c : cases) {
        // Zoom is set before scroll because the scroll's upper limit depends on it. The anchor 48
        // is the roll's left edge. x is 48 + (tick - scroll) * pixelsPerBeat / 96: at 1536 pixels
        // a beat and scroll 1000, tick 1001 lands on 48 + 16 = 64.
        g.SetPixelsPerBeat(c.pixelsPerBeat, 48);
        g.SetScrollTick(c.scrollTick);
        EXPECT_DOUBLE_EQ(g.XOfTick(c.tick), c.x);
        EXPECT_DOUBLE_EQ(g.TickAtX(c.x), c.tick);
        EXPECT_EQ(g.TimeAtX(c.x + 0.1), static_cast<uint32_t>(c.tick));
    }
    g.SetScrollTick(0);
    EXPECT_EQ(g.TimeAtX(-1000), 0u);

    // Rows are 10 pixels high with pitch 127 on top, so 430 scrolls 127 - 84 = 43 rows away.
    // YOfPitch answers for rows out of sight too: pitch 127 is at 24 - 430 = -406.
    g.SetScrollY(430); // C5 (84) in the top row
    const struct {
        int pitch;
        double top;
    } rows[] = {{84, 24}, {83, 34}, {60, 264}, {127, -406}, {0, 864}};
    for (const auto& c : rows) {
        EXPECT_DOUBLE_EQ(g.YOfPitch(c.pitch), c.top);
        EXPECT_EQ(g.PitchAtY(c.top), c.pitch);
        EXPECT_EQ(g.PitchAtY(c.top + 9.9), c.pitch);
    }
    EXPECT_EQ(g.PitchAtY(-5000), 127);
    EXPECT_EQ(g.PitchAtY(5000), 0);

    // The lane: 127 at the top, 1 at the bottom.
    EXPECT_EQ(g.VelocityAtY(550), 100);
    EXPECT_EQ(g.VelocityAtY(536), 127);
    EXPECT_EQ(g.VelocityAtY(600), 1);
    EXPECT_DOUBLE_EQ(g.YOfVelocity(64), 568);
}

// A zoom keeps the tick under the given x in place. At the initial 48 pixels a beat, x 96 shows
// tick 96; at 96 pixels a beat a tick is one pixel, so the scroll must become 96 - (96 - 48) = 48.
TEST(GeometryTest, ZoomKeepsTheAnchorAndItsLimits) {
    CPartViewGeometry g;
    g.SetViewSize(800, 600);
    g.SetPixelsPerBeat(96, 96);
    EXPECT_DOUBLE_EQ(g.ScrollTick(), 48);
    EXPECT_DOUBLE_EQ(g.XOfTick(96), 96);
    // One notch multiplies the zoom by 1.25, from 96 to 120, and tick 400 stays under x 400. Half
    // a notch out and in again cancel, as powers of one factor do.
    g.Zoom(1, 400);
    EXPECT_DOUBLE_EQ(g.PixelsPerBeat(), 120);
    EXPECT_NEAR(g.TickAtX(400), 48 + 352.0 / 1, 1e-9);

    g.Zoom(-0.5, 400); // half a notch and back
    g.Zoom(0.5, 400);
    EXPECT_DOUBLE_EQ(g.PixelsPerBeat(), 120);
    g.Zoom(100, 400);
    EXPECT_DOUBLE_EQ(g.PixelsPerBeat(), CPartViewGeometry::kMaxPixelsPerBeat);
    EXPECT_FALSE(g.CanZoomIn());
    EXPECT_TRUE(g.CanZoomOut());
    g.Zoom(-100, 400);
    EXPECT_DOUBLE_EQ(g.PixelsPerBeat(), CPartViewGeometry::kMinPixelsPerBeat);
    EXPECT_FALSE(g.CanZoomOut());
    // The whole time range fits: no scrolling.
    EXPECT_DOUBLE_EQ(g.ScrollTick(), 0);
}

// The limit is the whole range less what the roll shows. At 48 pixels a beat a pixel is 2 ticks,
// so 752 pixels leave 65536 - 1504 = 64032; 128 rows of 10 pixels leave 1280 - 512 = 768. 65536 is
// the range's end, 65535 the last tick in it.
TEST(GeometryTest, ScrollingStopsAtTheEnds) {
    CPartViewGeometry g;
    g.SetViewSize(800, 600);
    g.ScrollBy(-100, -10000);
    EXPECT_DOUBLE_EQ(g.ScrollTick(), 0);
    EXPECT_DOUBLE_EQ(g.ScrollY(), 0);
    g.ScrollBy(1e9, 1e9);
    EXPECT_DOUBLE_EQ(g.ScrollTick(), 65536 - 752 * 2);
    EXPECT_DOUBLE_EQ(g.ScrollY(), 1280 - 512);
    EXPECT_EQ(g.LastVisibleTick(), 65535u);
}

TEST(GeometryTest, RulerMarksAndLabels) {
    CPartViewGeometry g;
    g.SetViewSize(800, 600);
    // The default grid steps by 24 ticks, 12 pixels here, so mark 4 is the second beat and mark 16
    // the second bar. A tick that is step, beat and bar at once gives one mark, of the highest
    // kind, so the ticks rise strictly.
    auto marks = g.GetRulerMarks();
    ASSERT_GE(marks.size(), 6u);
    EXPECT_EQ(marks[0], (CRulerMark{CRulerMark::Bar, 0, 48, "1"}));
    EXPECT_EQ(marks[1], (CRulerMark{CRulerMark::Step, 24, 60, ""}));
    EXPECT_EQ(marks[4], (CRulerMark{CRulerMark::Beat, 96, 96, "1.2"}));
    EXPECT_EQ(marks[16], (CRulerMark{CRulerMark::Bar, 384, 240, "2"}));
    for (size_t i = 1; i < marks.size(); ++i)
        EXPECT_LT(marks[i - 1].tick, marks[i].tick);
    EXPECT_LE(marks.back().tick, g.LastVisibleTick());

    // Zoomed out: bars only, every eighth one labelled.
    g.SetPixelsPerBeat(2, 48);
    marks = g.GetRulerMarks();
    // A bar is now 8 pixels wide. 36096 / 384 = 94 bars fit exactly, and the mark that closes the
    // last one counts too, which makes 95.
    EXPECT_EQ(marks.size(), 36096u / 384 + 1); // 752 pixels show 36096 ticks
    EXPECT_EQ(marks[0].label, "1");
    EXPECT_EQ(marks[1].label, "");
    EXPECT_EQ(marks[8].label, "9");
    for (const CRulerMark& mark : marks)
        EXPECT_EQ(mark.kind, CRulerMark::Bar);

    // Bars of 3 beats with triplet steps.
    g.grid = {3, GridStep::QuarterTriplet};
    g.SetPixelsPerBeat(48, 48);
    marks = g.GetRulerMarks();
    std::vector<uint32_t> ticks;
    for (const CRulerMark& mark : marks) {
        if (mark.tick <= 288)
            ticks.push_back(mark.tick);
    }
    EXPECT_EQ(ticks, (std::vector<uint32_t>{0, 64, 96, 128, 192, 256, 288}));
}

TEST(GeometryTest, KeyboardRows) {
    CPartViewGeometry g;
    g.SetViewSize(800, 600);
    g.SetScrollY(430);
    const std::vector<CKeyRow> rows = g.GetKeyRows();
    ASSERT_EQ(rows.size(), 52u); // 84 down to 33, the last one cut by the lane
    EXPECT_EQ(rows.front(), (CKeyRow{84, 24, false, "C5"}));
    EXPECT_EQ(rows[84 - 61], (CKeyRow{61, 254, true, ""}));
    EXPECT_EQ(rows[84 - 60], (CKeyRow{60, 264, false, "C3"}));
    EXPECT_EQ(rows.back().pitch, 33);

    // The scroll stops at 768, where pitch 0 sits at 24 + 1270 - 768 = 526 and ends at 536, the
    // lane's top.
    g.SetScrollY(1e9); // the bottom: C-2 is the last row
    EXPECT_EQ(g.GetKeyRows().back(), (CKeyRow{0, 526, false, "C-2"}));
    g.SetViewSize(800, 80);
    EXPECT_TRUE(g.GetKeyRows().empty());
}

// FitPart shows the longer of the beat count and the last note's end. 8 beats are 768 ticks, where
// the note at 700 ends as well; the note at 1500 stretches the span to 1536. The last one would
// end at 131070, but the span is held to 65536.
TEST(GeometryTest, FitThePart) {
    CPartViewGeometry g;
    g.SetViewSize(800, 600);
    CMmt8Part part;
    part.beatCount = 8;
    part.tracks[0] = TrackOf({{0, Note(60)}, {700, Note(64, 68)}});
    g.FitPart(part);
    EXPECT_DOUBLE_EQ(g.PixelsPerBeat(), 752.0 * 96 / 768);
    EXPECT_DOUBLE_EQ(g.ScrollTick(), 0);
    // Pitches 60..64 around the middle of the roll.
    EXPECT_DOUBLE_EQ(g.YOfPitch(62) + 5, 24 + 256);

    // Notes past the part's end count.
    part.tracks[1] = TrackOf({{1500, Note(40, 36)}});
    g.FitPart(part);
    EXPECT_DOUBLE_EQ(g.PixelsPerBeat(), 752.0 * 96 / 1536);

    // A part of 682 beats with a note to the last tick stays within the zoom's limits.
    part.beatCount = 682;
    part.tracks[2] = TrackOf({{65535, Note(40, 65535)}});
    g.FitPart(part);
    EXPECT_DOUBLE_EQ(g.PixelsPerBeat(), 752.0 * 96 / 65536);
}

TEST(GeometryTest, NoteRectangles) {
    CPartViewGeometry g;
    g.SetViewSize(800, 600);
    g.SetScrollY(430);
    CMmt8Event note = Note(60, 96);
    note.time = 96;
    EXPECT_EQ(g.NoteRect(note), (CViewRect{96, 264, 48, 10}));
    note.SetDuration(1); // at least 2 pixels wide
    EXPECT_EQ(g.NoteRect(note).width, 2);
    EXPECT_DOUBLE_EQ(g.PartEndX(CMmt8Part{4, "", {}}), 48 + 192);
}

// Two overlapping notes on pitch 60, on tracks 1 and 2, which fill y 264 to 274 at this scroll.
// The controller in front of the second note gives it event index 1, so a lookup that counted
// notes instead of events would fail. The index is built last, from the finished part; a test that
// changes the part calls Rebuild itself.
class HitTest : public testing::Test {
protected:
    void SetUp() override {
        g.SetViewSize(800, 600);
        g.SetScrollY(430);
        part.beatCount = 8;
        part.tracks[0] = TrackOf({{0, Note(60, 96)}}); // x 48..96
        part.tracks[1] =
            TrackOf({{0, CMmt8Event::Control(0, 7, 1)}, {48, Note(60, 96)}}); // 72..120
        index.Rebuild(part);
    }
    CNoteHit At(double x, double y, CTrackMasks masks = {}) const {
        return HitTestNote(part, index, g, masks, {x, y});
    }
    CPartViewGeometry g;
    CMmt8Part part;
    CPartViewIndex index;
};

// The first mask holds the visible tracks, the second the highlighted ones, with bit 0 for track
// 1. At x 94 both notes lie under the point: track 2 wins with its body, but once track 1 alone is
// highlighted its note is hit, and 94 is in that note's edge zone of 92 to 96.
TEST_F(HitTest, BodyEdgeAndTheTopmostTrack) {
    const struct {
        double x, y;
        CTrackMasks masks;
        CNoteHit hit;
    } cases[] = {
        {50, 268, {}, {CNoteHit::Body, {0, 0}}},
        {94, 268, {}, {CNoteHit::Body, {1, 1}}},                // track 2 lies on top
        {118, 268, {}, {CNoteHit::RightEdge, {1, 1}}},          // its last 4 pixels
        {94, 268, {0xFF, 0x01}, {CNoteHit::RightEdge, {0, 0}}}, // the highlighted track on top
        {118, 268, {0x01, 0xFF}, {}},                           // track 2 hidden
        {50, 274, {}, {}},                                      // the row below
        {121, 268, {}, {}},                                     // past the end
        {20, 268, {}, {}},                                      // on the keyboard
    };
    for (const auto& c : cases)
        EXPECT_EQ(At(c.x, c.y, c.masks), c.hit) << c.x << "," << c.y;
}

TEST_F(HitTest, ALongNoteIsFoundFarFromItsStart) {
    part.tracks[2] = TrackOf({{0, Note(72, 65535)}});
    for (uint16_t t = 1; t < 2000; ++t)
        part.tracks[2].events.push_back(test::At(Note(40, 10), t));
    index.Rebuild(part);
    g.SetScrollTick(30000);
    const double x = g.XOfTick(30010);
    EXPECT_EQ(At(x, g.YOfPitch(72) + 1), (CNoteHit{CNoteHit::Body, {2, 0}}));
    // The long note sounds past the 1999 short ones, so a search by start times near tick 30000
    // would miss it. The range has to reach back to event 0 and takes in everything after it; its
    // end, 2000, is not included.
    EXPECT_EQ(index.GetRange(part, 2, 30000, 30010), (std::pair<size_t, size_t>{0, 2000}));
    EXPECT_EQ(index.GetRange(part, 0, 100, 200), (std::pair<size_t, size_t>{1, 1}));
    // An index older than the part gives every event rather than a wrong range.
    part.tracks[0].events.push_back(test::At(Note(50), 500));
    EXPECT_EQ(index.GetRange(part, 0, 100, 200), (std::pair<size_t, size_t>{0, 2}));
}

// The lane catches a note near its start, not along its length. The notes start at x 48 and 72, so
// 70 finds the second, and 60, 12 pixels from both, finds neither.
TEST_F(HitTest, LaneAndBand) {
    EXPECT_EQ(HitTestLane(part, index, g, {}, {48, 560}), (CNoteRef{0, 0}));
    EXPECT_EQ(HitTestLane(part, index, g, {}, {70, 560}), (CNoteRef{1, 1}));
    EXPECT_EQ(HitTestLane(part, index, g, {}, {60, 560}), std::nullopt);
    EXPECT_EQ(HitTestLane(part, index, g, {}, {48, 300}), std::nullopt); // in the roll

    // Overlap is enough: x 40 to 80 covers neither note fully, yet takes both. Spanning accepts
    // its corners from bottom right to top left.
    EXPECT_EQ(GetNotesInBand(part, index, g, {}, CViewRect::Spanning({80, 270}, {40, 260})),
              test::Select({{0, 0}, {1, 1}}));
    EXPECT_EQ(GetNotesInBand(part, index, g, {}, CViewRect::Spanning({100, 260}, {110, 270})),
              test::Select({{1, 1}}));
    EXPECT_EQ(
        GetNotesInBand(part, index, g, {0x01, 0x01}, CViewRect::Spanning({100, 260}, {110, 270})),
        CNoteSelection{});
}

// Halving finds what a walk over every note finds: the note under a point, and every note the
// roll shows, at random zooms and scrolls of random parts.
TEST(HitTestByHalving, FindsWhatAWalkFinds) {
    std::mt19937 random(9);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    int hits = 0;
    for (int round = 0; round < 40; ++round) {
        const CMmt8Part part = test::RandomPart(random, 60);
        const CPartViewIndex index(part);
        CPartViewGeometry g;
        g.SetViewSize(900, 700);
        g.SetPixelsPerBeat(uniform(0.5, 2000), 48);
        g.SetScrollTick(uniform(0, 65536));
        g.SetScrollY(uniform(0, 1280));
        const CTrackMasks masks{static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
        for (int k = 0; k < 200; ++k) {
            const CViewPoint point{uniform(0, 900), uniform(0, 700)};
            CNoteHit walked;
            // Tracks come in drawing order, lowest first, and a later match replaces an earlier
            // one, so the topmost note is what remains for HitTestNote to equal.
            for (uint8_t t : GetDrawOrder(masks)) {
                const auto& events = part.tracks[t].events;
                for (uint32_t i = 0; i < events.size(); ++i) {
                    if (events[i].GetType() != kNoteEvent || !g.Roll().Contains(point))
                        continue;
                    const CViewRect rect = g.NoteRect(events[i]);
                    if (rect.Contains(point) && g.PitchAtY(point.y) == events[i].GetNote()) {
                        // The edge takes at most half of a note, so one 2 pixels wide keeps 1
                        // pixel of body.
                        const double edge = std::min(CPartViewGeometry::kEdgeWidth, rect.width / 2);
                        walked = {point.x >= rect.Right() - edge ? CNoteHit::RightEdge
                                                                 : CNoteHit::Body,
                                  {t, i}};
                    }
                }
            }
            ASSERT_EQ(HitTestNote(part, index, g, masks, point), walked) << round << " " << k;
            hits += walked.kind != CNoteHit::None;
        }
        // Every note whose rectangle meets the roll's width lies in the range drawn.
        for (uint32_t t = 0; t < kTrackCount; ++t) {
            const auto [first, last] =
                index.GetRange(part, t, g.FirstVisibleTick(), g.LastVisibleTick());
            const auto& events = part.tracks[t].events;
            for (size_t i = 0; i < events.size(); ++i) {
                const CViewRect rect = g.NoteRect(events[i]);
                // A short note's rectangle is widened to 2 pixels and can reach past the tick
                // where the note ends. The margin of 1 pixel leaves out notes that merely graze
                // the left side this way.
                const bool shows = events[i].GetType() == kNoteEvent &&
                                   rect.Right() > g.Roll().left + 1 && rect.left < g.Roll().Right();
                if (shows) {
                    EXPECT_TRUE(i >= first && i < last) << round << " " << t << " " << i;
                }
            }
        }
    }
    // Without this count the comparison would also pass if no random point hit a note.
    EXPECT_GT(hits, 100);
}

// Indices stay sorted and unique within a track, so the second {1, 5} changes nothing. Merge is a
// union: {1, 5} and {3, 0} with {1, 1} and {1, 5} make 3.
TEST(SelectionTest, AddToggleMergeAndAll) {
    CNoteSelection s;
    s.Add({1, 5});
    s.Add({1, 2});
    s.Add({1, 5});
    EXPECT_EQ(s.tracks[1], (std::vector<uint32_t>{2, 5}));
    s.Toggle({1, 2});
    s.Toggle({3, 0});
    EXPECT_EQ(s, test::Select({{1, 5}, {3, 0}}));
    s.Merge(test::Select({{1, 1}, {1, 5}}));
    EXPECT_EQ(s.Count(), 3u);

    CMmt8Part part;
    part.tracks[0] = TrackOf({{0, Note(60)}, {0, CMmt8Event::Control(0, 1, 1)}, {9, Note(61)}});
    part.tracks[1] = TrackOf({{0, Note(60)}});
    EXPECT_EQ(SelectAllNotes(part, 0x01), test::Select({{0, 0}, {0, 2}}));
    EXPECT_EQ(SelectAllNotes(part, 0xFF).Count(), 3u);
    // Event 1 is a controller and event 9 does not exist, so both are dropped.
    CNoteSelection stale = test::Select({{0, 1}, {0, 2}, {0, 9}, {1, 0}});
    stale.KeepNotesOf(part);
    EXPECT_EQ(stale, test::Select({{0, 2}, {1, 0}}));

    // Highlighted tracks go to the end, to be drawn on top: 0x06 means tracks 1 and 2, counted
    // from 0. Hidden tracks are left out.
    EXPECT_EQ(GetDrawOrder({0xFF, 0x06}), (std::vector<uint8_t>{0, 3, 4, 5, 6, 7, 1, 2}));
    EXPECT_EQ(GetDrawOrder({0x05, 0xFF}), (std::vector<uint8_t>{0, 2}));
}

} // namespace
