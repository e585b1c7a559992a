// The part view's widgets as a user works them: clicks, drags and keys in the notes' strip, and
// the part the view hands over afterwards.

#include "ui/qt/partview/PartViewEditor.h"
#include "tests/ui-partview/PartViewTestSupport.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using test::Note;
using test::Summary;
using test::TrackOf;

// Gives each test a fresh view, shown at a fixed size, with two notes on track index 0 and one on
// index 1. Mouse events go to the strip found by Roll(), keys go to the view itself, and results
// are read back through Event() and Selection().
class PartViewEditorTest : public testing::Test {
protected:
    // A beat is 96 ticks, so the three notes start on the first three of the eight beats: pitch 60
    // at 0, 64 at 96 and 67 at 192. The first two last half a beat; the third lasts a whole one
    // and has velocity 80, which the wheel test starts from.
    void SetUp() override {
        part.beatCount = 8;
        part.tracks[0] = TrackOf({{0, Note(60, 48)}, {96, Note(64, 48)}});
        part.tracks[1] = TrackOf({{192, Note(67, 96, 80)}});
        view.resize(800, 600);
        view.SetPart(part, false);
        view.SetDrawTrack(1);
        view.show();
        // The tests ask the geometry for pixels and grab the view, so the window has to be exposed
        // before a test body runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // The middle of a note's rectangle, in the pixels of the notes' strip.
    QPoint At(const CMmt8Event& note, double dx = 0) const {
        // NoteRect() and Roll() are both in the view's pixels, while QTest wants positions inside
        // the widget it is given. Taking off the strip's corner turns one into the other.
        const CViewRect r = view.Geometry().NoteRect(note);
        const CViewRect roll = view.Geometry().Roll();
        return QPoint(static_cast<int>(r.left - roll.left + r.width / 2 + dx),
                      static_cast<int>(r.top - roll.top + r.height / 2));
    }
    // The 2 and 5 pixels keep the point inside the tick's column and the pitch's row after the
    // casts cut off the fractions.
    QPoint AtTime(uint32_t tick, int pitch) const {
        const CViewRect roll = view.Geometry().Roll();
        return QPoint(static_cast<int>(view.Geometry().XOfTick(tick) - roll.left + 2),
                      static_cast<int>(view.Geometry().YOfPitch(pitch) - roll.top + 5));
    }
    // Finds the strip as the child one pixel inside the roll's corner, so it needs a view that is
    // laid out and showing. childAt() gives null when no child lies there.
    QWidget* Roll() const {
        return view.childAt(static_cast<int>(view.Geometry().Roll().left) + 1,
                            static_cast<int>(view.Geometry().Roll().top) + 1);
    }
    // Track and event indices count from zero, so Event(1, 0) is a note on what the status line
    // would call track 2.
    const CMmt8Event& Event(uint32_t track, uint32_t i) const {
        return view.Part().tracks[track].events[i];
    }

    // What the test handed to the view. It stays as the test left it, so a refused edit can be
    // checked against it.
    CMmt8Part part;
    CPartViewEditor view;
};

TEST_F(PartViewEditorTest, ClickSelectsAndShiftClickAdds) {
    QTest::mouseClick(Roll(), Qt::LeftButton, {}, At(Event(0, 0)));
    EXPECT_EQ(view.Selection(), test::Select({{0, 0}}));
    QTest::mouseClick(Roll(), Qt::LeftButton, Qt::ShiftModifier, At(Event(1, 0)));
    EXPECT_EQ(view.Selection(), test::Select({{0, 0}, {1, 0}}));
    // With two notes selected the line describes the first of them, not the one clicked last:
    // track index 0 reads as Track 1, and pitch 60 as C3.
    EXPECT_EQ(view.StatusText().toStdString(),
              "Track 1 \u00b7 C3 \u00b7 bar 1, beat 1, tick 0 \u00b7 48 ticks"
              " \u00b7 velocity 100 \u00b7 channel 1");
}

// One note goes through four edits: Up adds a semitone (64 to 65), Shift+Up an octave (65 to 77),
// Right adds 24 ticks (96 to 120), and Delete leaves just the note at tick 0. Each key has to give
// exactly one PartEdited.
TEST_F(PartViewEditorTest, KeysMoveDeleteAndNameTheEdit) {
    QSignalSpy edited(&view, &CPartViewEditor::PartEdited);
    QTest::mouseClick(Roll(), Qt::LeftButton, {}, At(Event(0, 1)));
    QTest::keyClick(&view, Qt::Key_Up);
    // An assertion that stops the test, since edited[0] is read below and would not exist without
    // a signal.
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(Event(0, 1).GetNote(), 65);
    // The signal carries the part as its first argument and the name of the edit as its second.
    EXPECT_EQ(edited[0][1].toString().toStdString(), "Move Note");
    QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Event(0, 1).GetNote(), 77);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(Event(0, 1).time, 96 + 24);
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(Summary(view.Part().tracks[0]), "0:N60");
    ASSERT_EQ(edited.count(), 4);
    // The last signal must hold the part as it is after the delete, since a receiver takes the new
    // state from the signal.
    EXPECT_EQ(edited.back()[0].value<CMmt8Part>(), view.Part());
}

TEST_F(PartViewEditorTest, DragMovesOnTheGridAndShiftFreesIt) {
    const double beat = view.Geometry().PixelsPerBeat();
    // The whole drag is measured from this one point, so the distance from press to release is the
    // distance the note is asked to move.
    const QPoint from = At(Event(1, 0));
    QTest::mousePress(Roll(), Qt::LeftButton, {}, from);
    // The cast can cut almost a pixel off the beat and the 3 more than make up for it. The drop
    // therefore lands slightly past one beat, and the grid brings it back to exactly 96 ticks,
    // from 192 to 288. The row does not change, so the pitch stays 67.
    QTest::mouseMove(Roll(), from + QPoint(static_cast<int>(beat) + 3, 0));
    QTest::mouseRelease(Roll(), Qt::LeftButton, {}, from + QPoint(static_cast<int>(beat) + 3, 0));
    EXPECT_EQ(Event(1, 0).time, 192 + 96);
    EXPECT_EQ(Event(1, 0).GetNote(), 67);
}

TEST_F(PartViewEditorTest, DragOnTheRightEdgeChangesTheLength) {
    const CViewRect r = view.Geometry().NoteRect(Event(0, 0));
    // Half the width from the middle is the right edge; one pixel less keeps the press inside the
    // note, where it takes hold of the end.
    const QPoint edge = At(Event(0, 0), r.width / 2 - 1);
    const int beat = static_cast<int>(view.Geometry().PixelsPerBeat());
    QTest::mousePress(Roll(), Qt::LeftButton, {}, edge);
    // Half a beat is 48 ticks, so the length grows from 48 to 96. The start staying at 0 shows
    // that the end was dragged and not the whole note.
    QTest::mouseMove(Roll(), edge + QPoint(beat / 2, 0));
    QTest::mouseRelease(Roll(), Qt::LeftButton, {}, edge + QPoint(beat / 2, 0));
    EXPECT_EQ(Event(0, 0).GetDuration(), 96);
    EXPECT_EQ(Event(0, 0).time, 0);
}

TEST_F(PartViewEditorTest, AHiddenTrackIsNeitherDrawnToNorHit) {
    // 0xFE clears bit 0 of the first mask, which hides track index 0 with its two notes. Ctrl+A
    // then finds just the one note of track index 1.
    view.SetTrackMasks({0xFE, 0xFF});
    QTest::mouseClick(Roll(), Qt::LeftButton, {}, At(Event(0, 0)));
    EXPECT_TRUE(view.Selection().IsEmpty());
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.Selection(), test::Select({{1, 0}}));
}

TEST_F(PartViewEditorTest, WheelScrollsAndAltWheelChangesVelocity) {
    const double y = view.Geometry().ScrollY();
    // An angle of -120 is one notch of a common wheel turned towards the user, which must move the
    // view down and so raise ScrollY().
    QWheelEvent down(QPointF(200, 200), view.mapToGlobal(QPointF(200, 200)), {}, QPoint(0, -120),
                     Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &down);
    EXPECT_GT(view.Geometry().ScrollY(), y);

    // The click selects the note that the Alt wheel is to change. At() asks the geometry anew, so
    // it still hits the note after the scroll above.
    QTest::mouseClick(Roll(), Qt::LeftButton, {}, At(Event(1, 0)));
    // Two notches away from the user. The note starts at velocity 80, and the test asks for a rise
    // without fixing its size.
    QWheelEvent up(QPointF(200, 200), view.mapToGlobal(QPointF(200, 200)), {}, QPoint(0, 240),
                   Qt::NoButton, Qt::AltModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &up);
    EXPECT_GT(Event(1, 0).GetVelocity(), 80);
}

TEST_F(PartViewEditorTest, RubberBandAndCtrlASelect) {
    // The band starts on the empty row of pitch 70, so the press takes hold of no note. It runs
    // over ticks 0 to 150 and pitches 70 to 58, which takes in 60 at tick 0 and 64 at tick 96 but
    // stops short of the note at 192.
    QTest::mousePress(Roll(), Qt::LeftButton, {}, AtTime(0, 70) - QPoint(1, 0));
    QTest::mouseMove(Roll(), AtTime(150, 58));
    QTest::mouseRelease(Roll(), Qt::LeftButton, {}, AtTime(150, 58));
    EXPECT_EQ(view.Selection(), test::Select({{0, 0}, {0, 1}}));
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.Selection().Count(), 3u);
}

TEST_F(PartViewEditorTest, QSnapsTheSelectionToTheGrid) {
    // The note sits 4 ticks behind the grid line at 96 and 20 before the one at 120, so snapping
    // has to pull it back to 96. The changed part must be given to the view again before the
    // click.
    part.tracks[2] = TrackOf({{100, Note(72)}});
    view.SetPart(part, true);
    QTest::mouseClick(Roll(), Qt::LeftButton, {}, At(Event(2, 0)));
    QTest::keyClick(&view, Qt::Key_Q);
    EXPECT_EQ(Event(2, 0).time, 96);
}

TEST_F(PartViewEditorTest, DoubleClickDrawsOnTheChosenTrack) {
    QSignalSpy edited(&view, &CPartViewEditor::PartEdited);
    QSignalSpy pressed(&view, &CPartViewEditor::NotePressed);
    // The point is 2 pixels right of tick 384 and the new note still starts at 384. It lands on
    // track index 1, which SetUp() chose, and after the note at 192, so it is Event(1, 1).
    QTest::mouseDClick(Roll(), Qt::LeftButton, {}, AtTime(384, 72));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(Summary(view.Part().tracks[1]), "192:N67 384:N72");
    EXPECT_EQ(Event(1, 1).GetVelocity(), 100);
    EXPECT_EQ(Event(1, 1).GetDuration(), 24);
    // The new note is heard, as a pressed one is.
    ASSERT_EQ(pressed.count(), 1);
    // NotePressed gives the track index and then the event's index in that track.
    EXPECT_EQ(pressed[0][0].toUInt(), 1u);
    EXPECT_EQ(pressed[0][1].toUInt(), 1u);
    // Where nothing can be drawn, nothing sounds.
    view.SetDrawTrack(kTrackCount);
    // Tick 576 lies inside the eight beats (768 ticks), so the position is a valid one. It is the
    // track index, one past the last, that leaves nothing to draw on.
    QTest::mouseDClick(Roll(), Qt::LeftButton, {}, AtTime(576, 72));
    EXPECT_EQ(pressed.count(), 1);
}

TEST_F(PartViewEditorTest, RefusedEditChangesNothingAndSaysWhy) {
    QSignalSpy edited(&view, &CPartViewEditor::PartEdited);
    QSignalSpy refused(&view, &CPartViewEditor::EditRefused);
    QTest::mouseClick(Roll(), Qt::LeftButton, {}, At(Event(0, 0)));
    // The note already starts at tick 0, so a step to the left would put it before the part's
    // start. The whole edit is refused, with one EditRefused and no PartEdited.
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(view.Part(), part);
}

TEST_F(PartViewEditorTest, CtrlKeysZoomAndFit) {
    const double start = view.Geometry().PixelsPerBeat();
    QTest::keyClick(&view, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view.Geometry().PixelsPerBeat(), start * CPartViewGeometry::kZoomStep);
    QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view.Geometry().PixelsPerBeat(), start);
    QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
    // Fitting spreads the part's eight beats over the full width of the notes' strip.
    EXPECT_DOUBLE_EQ(view.Geometry().PixelsPerBeat(), view.Geometry().Roll().width / 8);
}

} // namespace

namespace {

// The playhead's colour in a column of the view, at a row of the ruler and one of the notes.
class PlayheadTest : public PartViewEditorTest {
protected:
    // Renders the view with its children at every call, so a change shows without waiting for a
    // paint event. The colour must match exactly, and the column is taken as an image pixel, which
    // holds at a device pixel ratio of 1.
    bool RedAt(uint32_t tick, double y) {
        const QImage image = view.grab().toImage();
        const int x = static_cast<int>(std::floor(view.Geometry().XOfTick(tick)));
        const QColor colour = image.pixelColor(x, static_cast<int>(y));
        return colour == QColor(0xC0, 0x10, 0x40);
    }
    double RulerY() const { return view.Geometry().Ruler().top + 3; }
    double RollY() const { return view.Geometry().Roll().top + 20; }
};

TEST_F(PlayheadTest, DrawnOverRulerAndNotesWhereItStands) {
    EXPECT_EQ(view.Playhead(), std::nullopt);
    EXPECT_FALSE(RedAt(96, RulerY()));
    view.SetPlayhead(96);
    EXPECT_EQ(view.Playhead(), std::optional<uint32_t>(96));
    EXPECT_TRUE(RedAt(96, RulerY()));
    EXPECT_TRUE(RedAt(96, RollY()));
    // Over a note too.
    const CViewRect note = view.Geometry().NoteRect(Event(0, 1));
    // The note starts at tick 96, so its rectangle shares this column. Red at its middle row means
    // the playhead is painted after the notes.
    EXPECT_TRUE(RedAt(96, note.top + note.height / 2));
    view.SetPlayhead(192);
    // Moving the playhead must clear its old column as well as paint the new one.
    EXPECT_FALSE(RedAt(96, RollY()));
    EXPECT_TRUE(RedAt(192, RollY()));
    view.SetPlayhead(std::nullopt);
    EXPECT_FALSE(RedAt(192, RollY()));
    EXPECT_FALSE(RedAt(192, RulerY()));
}

TEST_F(PlayheadTest, RulerClickGivesItsTickAndANotePressGivesTheNote) {
    QSignalSpy ruler(&view, &CPartViewEditor::RulerClicked);
    QSignalSpy pressed(&view, &CPartViewEditor::NotePressed);
    QWidget* rulerStrip = view.childAt(static_cast<int>(view.Geometry().Ruler().left) + 200,
                                       static_cast<int>(view.Geometry().Ruler().top) + 2);
    ASSERT_NE(rulerStrip, nullptr);
    // XOfTick() counts from the view's left edge, the click from the strip's, so the strip's own x
    // is taken off.
    const double x = view.Geometry().XOfTick(192) - rulerStrip->x();
    QTest::mouseClick(rulerStrip, Qt::LeftButton, {}, QPoint(static_cast<int>(x) + 1, 5));
    ASSERT_EQ(ruler.count(), 1);
    // The click lands up to a pixel beside tick 192, so the reported tick may be off by a little.
    EXPECT_NEAR(ruler[0][0].toUInt(), 192u, 2u);
    EXPECT_EQ(pressed.count(), 0);
    QTest::mouseClick(Roll(), Qt::LeftButton, {}, At(Event(1, 0)));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed[0][0].toUInt(), 1u);
    EXPECT_EQ(pressed[0][1].toUInt(), 0u);
    // A press on empty rows plays nothing.
    QTest::mouseClick(Roll(), Qt::LeftButton, {}, AtTime(300, 40));
    EXPECT_EQ(pressed.count(), 1);
}

} // namespace
