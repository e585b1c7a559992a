/*
 * Checks the edits of a part's notes: move, length, velocity, delete, quantize, draw, paste and
 * fit. An edit takes a part and, where it needs one, a selection of event indices; it changes the
 * part in place and returns whether it was kept, with the undo name or the reason and the edited
 * notes' new indices. Two rules run through the tests: a refused edit leaves the part as it was,
 * and a kept one leaves it valid for CheckPartForDevice. That check wants events in time order,
 * with a time only on the first event of each tick.
 */
#include "ui/partview/PartEdits.h"

#include "model/NoteClipboard.h"
#include "tests/support/TestSupport.h"
#include "tests/ui-partview/PartViewTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using test::Note;
using test::Select;
using test::Summary;
using test::TrackOf;

// Track 1: N60 and a controller at 0, N64 at 96, N67 at 192; track 2: one note at 0.
CMmt8Part MakePart() {
    CMmt8Part part;
    part.beatCount = 4;
    part.tracks[0] = TrackOf({{0, Note(60, 48)},
                              {0, CMmt8Event::Control(0, 7, 100)},
                              {96, Note(64, 48, 90)},
                              {192, Note(67, 48, 127)}});
    part.tracks[1] = TrackOf({{0, Note(48, 96, 110, 2)}});
    return part;
}

// One edit of MakePart's part and what must come of it. In the track texts "96:N64" is an event
// with a time and "=N60" one that shares the tick before it. Lengths and velocities do not show
// there, so those edits have separate checks. With name and reason both nullptr the edit is
// refused without a word.
struct Case {
    const char* what;
    CNoteSelection selection;
    CPartEdit edit;
    const char* track1;   // after the edit; nullptr: unchanged
    const char* name;     // the undo step's name when kept
    const char* reason;   // why not, when refused
    CNoteSelection after; // the edited notes where they are now
};

CPartEdit Move(int32_t ticks, int32_t semitones = 0) {
    return {CPartEdit::Move, ticks, semitones};
}
CPartEdit Length(int32_t ticks) {
    return {CPartEdit::ChangeLength, ticks};
}
// The initializers go by position, so the two zeros fill ticks and semitones to reach the
// velocity.
CPartEdit Velocity(int32_t delta) {
    return {CPartEdit::ChangeVelocity, 0, 0, delta};
}

void RunCases(std::initializer_list<Case> cases, const CGrid& grid = {}) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMmt8Part part = MakePart();
        const CMmt8Part before = part;
        const CEditResult result = ApplyPartEdit(part, c.selection, c.edit, grid);
        EXPECT_EQ(result.kept, c.name != nullptr);
        EXPECT_EQ(result.name, c.name ? c.name : "");
        EXPECT_EQ(result.reason, c.reason ? c.reason : "");
        if (c.track1 == nullptr) {
            EXPECT_EQ(part, before); // a refused edit changes nothing
        } else {
            EXPECT_EQ(Summary(part.tracks[0]), c.track1);
            // The cases select events of track 1 only, so track 2 must come out untouched.
            EXPECT_EQ(part.tracks[1], before.tracks[1]);
            EXPECT_EQ(result.selection, c.after);
        }
        // Edits leave the beat count alone, even when a note moves to tick 65535, far past the
        // part's 4 beats.
        EXPECT_EQ(part.beatCount, 4u);
        EXPECT_EQ(CheckPartForDevice(part), "");
    }
}

TEST(PartEditsTest, Move) {
    // Moved notes go behind events already at the new tick, and indices shift with them. When N60
    // leaves tick 0, C7 becomes the first event there and takes over the time; N60 then follows
    // N64 at 96 as event 2. Limits are tested one step over: 192 + 65344 = 65536, 67 + 61 = 128
    // and 60 - 61 = -1. One note out of range refuses the whole move.
    RunCases({
        {"a beat later, behind the note already there", Select({{0, 0}}), Move(96),
         "0:C7 96:N64 =N60 192:N67", "Move Note", nullptr, Select({{0, 2}})},
        {"two notes", Select({{0, 0}, {0, 2}}), Move(96), "0:C7 96:N60 192:N67 =N64",
         "Move 2 Notes", nullptr, Select({{0, 1}, {0, 3}})},
        {"to the start, behind the events at 0, without a time", Select({{0, 3}}), Move(-192),
         "0:N60 =C7 =N67 96:N64", "Move Note", nullptr, Select({{0, 2}})},
        {"to the last tick", Select({{0, 3}}), Move(65535 - 192), "0:N60 =C7 96:N64 65535:N67",
         "Move Note", nullptr, Select({{0, 3}})},
        {"an octave up", Select({{0, 0}}), Move(0, 12), "0:N72 =C7 96:N64 192:N67", "Move Note",
         nullptr, Select({{0, 0}})},
        {"before the start",
         Select({{0, 0}, {0, 2}}),
         Move(-1),
         nullptr,
         nullptr,
         "The notes can't move before the part's start.",
         {}},
        {"past the last tick",
         Select({{0, 3}}),
         Move(65535 - 191),
         nullptr,
         nullptr,
         "The notes can't reach past tick 65535, the last time the device holds.",
         {}},
        {"above G8",
         Select({{0, 3}}),
         Move(0, 61),
         nullptr,
         nullptr,
         "The notes can't go above G8.",
         {}},
        {"below C-2",
         Select({{0, 0}}),
         Move(0, -61),
         nullptr,
         nullptr,
         "The notes can't go below C-2.",
         {}},
        {"a controller is no note",
         Select({{0, 1}}),
         Move(96),
         nullptr,
         nullptr,
         "No notes are selected.",
         {}},
        {"nothing selected", {}, Move(96), nullptr, nullptr, "No notes are selected.", {}},
        {"nowhere", Select({{0, 0}}), Move(0), nullptr, nullptr, nullptr, {}},
    });
}

// One shift applies to both tracks, and velocity, channel and length travel with the note. On
// track 1 the controller stays at 0, so N60 ends up behind it as event 1.
TEST(PartEditsTest, MoveAcrossTracksKeepsEachOnItsTrack) {
    CMmt8Part part = MakePart();
    const CEditResult result = MoveNotes(part, Select({{0, 0}, {1, 0}}), 24, 1);
    ASSERT_TRUE(result.kept);
    EXPECT_EQ(Summary(part.tracks[0]), "0:C7 24:N61 96:N64 192:N67");
    EXPECT_EQ(Summary(part.tracks[1]), "24:N49");
    EXPECT_EQ(part.tracks[1].events[0].GetVelocity(), 110);
    EXPECT_EQ(part.tracks[1].events[0].GetChannel(), 2);
    EXPECT_EQ(part.tracks[1].events[0].GetDuration(), 96);
    EXPECT_EQ(result.selection, Select({{0, 1}, {1, 0}}));
}

TEST(PartEditsTest, LengthsAndVelocities) {
    // A length out of range refuses the edit, while a velocity stops at its limit: 48 - 47 = 1 is
    // kept, 48 - 48 = 0 is not, and 48 + 65488 = 65536 is one too many. A velocity edit is refused
    // only when it would change nothing, as at 127 already.
    RunCases({
        {"longer", Select({{0, 0}, {0, 2}}), Length(24), "0:N60 =C7 96:N64 192:N67",
         "Change Length", nullptr, Select({{0, 0}, {0, 2}})},
        {"down to a tick", Select({{0, 0}}), Length(-47), "0:N60 =C7 96:N64 192:N67",
         "Change Length", nullptr, Select({{0, 0}})},
        {"shorter than a tick",
         Select({{0, 0}, {0, 2}}),
         Length(-48),
         nullptr,
         nullptr,
         "A note can't be shorter than 1 tick.",
         {}},
        {"longer than 16 bits",
         Select({{0, 0}}),
         Length(65535 - 47),
         nullptr,
         nullptr,
         "A note can't be longer than 65535 ticks.",
         {}},
        {"velocity up, stopping at 127", Select({{0, 0}, {0, 3}}), Velocity(30),
         "0:N60 =C7 96:N64 192:N67", "Change Velocity", nullptr, Select({{0, 0}, {0, 3}})},
        {"velocity already at 127",
         Select({{0, 3}}),
         Velocity(1),
         nullptr,
         nullptr,
         "The velocity stays between 1 and 127.",
         {}},
    });
    CMmt8Part part = MakePart();
    ChangeLengths(part, Select({{0, 0}}), 65535 - 48);
    EXPECT_EQ(part.tracks[0].events[0].GetDuration(), 65535);
    ChangeVelocities(part, Select({{0, 0}, {0, 2}}), -200);
    EXPECT_EQ(part.tracks[0].events[0].GetVelocity(), 1);
    EXPECT_EQ(part.tracks[0].events[2].GetVelocity(), 1);
    // The stop at 1 is stored, so the 200 taken away before does not come back: 1 + 30 = 31. The
    // other note is already at 127 and stays there.
    ChangeVelocities(part, Select({{0, 0}, {0, 3}}), 30);
    EXPECT_EQ(part.tracks[0].events[0].GetVelocity(), 31);
    EXPECT_EQ(part.tracks[0].events[3].GetVelocity(), 127);
}

TEST(PartEditsTest, DeleteAndQuantize) {
    // Deleting leaves nothing selected. With N60 gone the controller is first at tick 0 and has to
    // carry the time, or the track would start with an event without one.
    RunCases({
        {"delete: the controller left first takes a time",
         Select({{0, 0}, {0, 2}}),
         {CPartEdit::Delete},
         "0:C7 192:N67",
         "Delete 2 Notes",
         nullptr,
         {}},
        {"delete one",
         Select({{0, 3}}),
         {CPartEdit::Delete},
         "0:N60 =C7 96:N64",
         "Delete Note",
         nullptr,
         {}},
        {"delete nothing",
         Select({{0, 1}}),
         {CPartEdit::Delete},
         nullptr,
         nullptr,
         "No notes are selected.",
         {}},
        {"quantize what lies on the grid",
         Select({{0, 0}, {0, 2}}),
         {CPartEdit::Quantize},
         nullptr,
         nullptr,
         "The notes already lie on the grid.",
         {}},
    });

    CMmt8Part part;
    part.beatCount = 8;
    part.tracks[0] = TrackOf({{11, Note(60)}, {13, Note(61)}, {30, Note(62)}, {65530, Note(63)}});
    const CEditResult result =
        QuantizeNotes(part, SelectAllNotes(part, 0xFF), CGrid{4, GridStep::Sixteenth});
    ASSERT_TRUE(result.kept);
    EXPECT_EQ(result.name, "Quantize 4 Notes");
    // 11 goes to 0, 13 and 30 to 24 (two notes at one tick: the second without a time), and
    // 65530 to 65520, the last grid point the device holds.
    EXPECT_EQ(Summary(part.tracks[0]), "0:N60 24:N61 =N62 65520:N63");
    EXPECT_EQ(CheckPartForDevice(part), "");

    // Triplets.
    part.tracks[1] = TrackOf({{30, Note(60)}, {70, Note(61)}});
    // Eighth triplets are 32 ticks apart: 30 goes up to 32, and 70, 6 past 64, goes down.
    ASSERT_TRUE(QuantizeNotes(part, Select({{1, 0}, {1, 1}}), {4, GridStep::EighthTriplet}).kept);
    EXPECT_EQ(Summary(part.tracks[1]), "32:N60 64:N61");
}

TEST(PartEditsTest, DrawANote) {
    CMmt8Part part = MakePart();
    CEditResult result = DrawNote(part, 1, 48, 62, 24);
    ASSERT_TRUE(result.kept);
    EXPECT_EQ(result.name, "Draw Note");
    EXPECT_EQ(Summary(part.tracks[1]), "0:N48 48:N62");
    const CMmt8Event& drawn = part.tracks[1].events[1];
    EXPECT_EQ(drawn.GetVelocity(), 100);
    EXPECT_EQ(drawn.GetDuration(), 24);
    EXPECT_EQ(drawn.GetChannel(), 2); // the channel of the track's notes
    EXPECT_EQ(result.selection, Select({{1, 1}}));

    // On the track's own channel; at a time events already have, behind them.
    part.tracks[0].channel = 5;
    result = DrawNote(part, 0, 0, 30, 96);
    ASSERT_TRUE(result.kept);
    EXPECT_EQ(Summary(part.tracks[0]), "0:N60 =C7 =N30 96:N64 192:N67");
    EXPECT_EQ(part.tracks[0].events[2].GetChannel(), 4);
    // On an empty track: channel 1.
    ASSERT_TRUE(DrawNote(part, 7, 65535, 127, 1).kept);
    EXPECT_EQ(part.tracks[7].events[0].GetChannel(), 0);
    EXPECT_EQ(Summary(part.tracks[7]), "65535:N127");
    EXPECT_EQ(CheckPartForDevice(part), "");

    const CMmt8Part before = part;
    // Each row breaks one limit. Time and length are 32 bits wide so that 65536 arrives as it is
    // and does not wrap to 0 on the way.
    const struct {
        uint32_t track, time;
        uint8_t pitch;
        uint32_t length;
        const char* reason;
    } refused[] = {
        {kTrackCount, 0, 60, 24, "Select a track in the list to draw on."},
        {0, 65536, 60, 24,
         "The notes can't reach past tick 65535, the last time the device holds."},
        {0, 0, 128, 24, "A note holds pitches C-2 to G8 and lengths of 1 to 65535 ticks."},
        {0, 0, 60, 0, "A note holds pitches C-2 to G8 and lengths of 1 to 65535 ticks."},
        {0, 0, 60, 65536, "A note holds pitches C-2 to G8 and lengths of 1 to 65535 ticks."},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(DrawNote(part, c.track, c.time, c.pitch, c.length).reason, c.reason);
        EXPECT_EQ(part, before);
    }
    // An empty part has no record in the memory: its notes would be lost.
    CMmt8Part empty;
    EXPECT_EQ(DrawNote(empty, 0, 0, 60, 24).reason,
              "The part is empty: give it a beat count first.");
    EXPECT_EQ(empty, CMmt8Part{});
}

TEST(PartEditsTest, CopyAndPaste) {
    CMmt8Part part = MakePart();
    // Event 1 of track 1 is the controller and is left out of the clip. The clip keeps notes by
    // track and with their times in the part, not counted from the first copied note.
    const NoteClip clip = CopyNotes(part, Select({{0, 2}, {0, 3}, {1, 0}, {0, 1}}));
    ASSERT_EQ(clip[0].size(), 2u);
    EXPECT_EQ(clip[0][0].time, 96);
    EXPECT_EQ(clip[0][1].time, 192);
    ASSERT_EQ(clip[1].size(), 1u);
    EXPECT_EQ(clip[1][0].time, 0);

    // Through the clipboard's bytes, into another part, a bar later.
    NoteClip read;
    std::string message;
    ASSERT_TRUE(ReadNotesClipboard(MakeNotesClipboard(clip).bytes, read, message));
    CMmt8Part other;
    other.beatCount = 8;
    other.tracks[1] = TrackOf({{384, Note(40)}});
    // The paste position is added to those times: 96 + 384 = 480, 192 + 384 = 576 and 0 + 384 =
    // 384. At 384 the pasted note goes behind N40, so its index on track 2 is 1.
    const CEditResult result = PasteNotes(other, read, 384);
    ASSERT_TRUE(result.kept);
    EXPECT_EQ(result.name, "Paste 3 Notes");
    EXPECT_EQ(Summary(other.tracks[0]), "480:N64 576:N67");
    EXPECT_EQ(Summary(other.tracks[1]), "384:N40 =N48");
    EXPECT_EQ(other.tracks[1].events[1].GetChannel(), 2);
    EXPECT_EQ(result.selection, Select({{0, 0}, {0, 1}, {1, 1}}));
    EXPECT_EQ(CheckPartForDevice(other), "");

    const CMmt8Part before = other;
    // The latest note in the clip is at 192, so 65344 would put it at 65536, and 65343, tried
    // below, at 65535.
    EXPECT_EQ(PasteNotes(other, read, 65535 - 191).reason,
              "The notes can't reach past tick 65535, the last time the device holds.");
    EXPECT_EQ(PasteNotes(other, NoteClip{}, 0).reason, "The clipboard holds no notes.");
    EXPECT_EQ(other, before);
    EXPECT_TRUE(PasteNotes(other, read, 65535 - 192).kept);
    CMmt8Part empty;
    EXPECT_EQ(PasteNotes(empty, read, 0).reason, "The part is empty: give it a beat count first.");
}

// The beat count is the last note's end divided by 96 and rounded up: 192 + 48 = 240 needs 3
// beats, and 95 + 1 = 96 exactly 1. It can grow as well as shrink, up to 682. A note that starts
// at 682 * 96 = 65472 lies outside even the longest part, so that fit is refused.
TEST(PartEditsTest, FitThePartToItsNotes) {
    const struct {
        uint32_t beats;
        std::vector<std::pair<uint16_t, uint16_t>> notes; // time, length
        uint32_t fitted;
        const char* reason;
    } cases[] = {
        {4, {{0, 48}, {192, 48}}, 3, nullptr},
        {1, {{0, 48}, {192, 49}}, 3, nullptr}, // the note ends in beat 3
        {4, {{0, 384}}, 4, "The part already fits its notes."},
        {4, {{95, 1}}, 1, nullptr},
        {4, {{65000, 5000}}, 682, nullptr}, // the note still reaches past the end
        {4, {{65472, 1}}, 4, "An event lies past beat 682, the longest part the device holds."},
        {4, {}, 4, "The part has no notes to fit."},
    };
    for (const auto& c : cases) {
        CMmt8Part part;
        part.beatCount = c.beats;
        for (const auto& [time, length] : c.notes)
            part.tracks[2].events.push_back(test::At(Note(60, length), time));
        const CMmt8Part before = part;
        const CEditResult result = FitPartToNotes(part);
        EXPECT_EQ(result.kept, c.reason == nullptr);
        EXPECT_EQ(result.reason, c.reason ? c.reason : "");
        EXPECT_EQ(part.beatCount, c.fitted);
        EXPECT_EQ(part.tracks, before.tracks); // notes are never cut
        if (result.kept) {
            EXPECT_EQ(result.name, "Fit Part to Notes");
        }
    }
    // A controller counts too.
    CMmt8Part part;
    part.beatCount = 1;
    part.tracks[0] = TrackOf({{500, CMmt8Event::Control(0, 1, 1)}});
    // Tick 500 lies in the sixth beat, 480 to 575.
    EXPECT_TRUE(FitPartToNotes(part).kept);
    EXPECT_EQ(part.beatCount, 6u);
}

// Each fault is put into a fresh part, so that it alone decides the text. Tracks and events in the
// texts count from 1: events[1] is event 2, and after the swap N64 at 96 follows N67 at 192 as
// event 4.
TEST(PartEditsTest, DeviceCheck) {
    CMmt8Part part = MakePart();
    EXPECT_EQ(CheckPartForDevice(part), "");
    part.tracks[0].events[1].hasTime = true;
    EXPECT_EQ(CheckPartForDevice(part), "Track 1: event 2 repeats the time of the one before it.");
    part = MakePart();
    std::swap(part.tracks[0].events[2], part.tracks[0].events[3]);
    EXPECT_EQ(CheckPartForDevice(part), "Track 1: event 4 lies before the one before it.");
    part = MakePart();
    part.tracks[3].events.push_back(CMmt8Event::Control(0, 122, 0));
    EXPECT_EQ(CheckPartForDevice(part), "Track 4: event 1 has no form in the device's encoding.");
    part = MakePart();
    part.beatCount = 683;
    EXPECT_EQ(CheckPartForDevice(part), "The part is 683 beats long; the device holds 682.");
}

// A SysEx message is a run of packets at one tick, only the first with a time: a note moved or
// drawn at that tick goes behind the run, never into it.
TEST(PartEditsTest, SysexRunsStayWhole) {
    CMmt8Part part;
    part.beatCount = 4;
    part.tracks[0] = TrackOf({{0, Note(60)},
                              {96, CMmt8Event::Sysex(0x43, 0x10, 0x4C)},
                              {96, CMmt8Event::Sysex(0x00, 0x00, kEmptySysexSlot)},
                              {192, Note(62)}});
    // N60 goes from 0 to 96, behind both packets. They now open the track, and the first one still
    // carries the time.
    ASSERT_TRUE(MoveNotes(part, Select({{0, 0}, {0, 3}}), 96, 0).kept);
    EXPECT_EQ(Summary(part.tracks[0]), "96:E125 =E125 =N60 288:N62");
    ASSERT_TRUE(DrawNote(part, 0, 96, 64, 24).kept);
    EXPECT_EQ(Summary(part.tracks[0]), "96:E125 =E125 =N60 =N64 288:N62");
    EXPECT_EQ(CheckPartForDevice(part), "");
}

// A track as the device sent it, with a timed event at the time of the one before it: the
// device stops playing it there. An edit of the track leaves it playable.
TEST(PartEditsTest, AnEditMendsARepeatedTime) {
    CMmt8Part part = MakePart();
    part.tracks[0].events[1].hasTime = true;
    // The edit moves N67, not the event with the repeated time, yets C7 loses its time as well:
    // the times of an edited track are set anew.
    ASSERT_TRUE(MoveNotes(part, Select({{0, 3}}), 1, 0).kept);
    EXPECT_EQ(Summary(part.tracks[0]), "0:N60 =C7 96:N64 193:N67");
    EXPECT_EQ(CheckPartForDevice(part), "");
}

// Edits on random parts: the result is always valid for the device, tracks without a selected
// note stay as they were, and a refused edit changes nothing.
TEST(PartEditsTest, RandomEditsKeepThePartValid) {
    std::mt19937 random(18);
    auto uniform = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    const CGrid grid{3, GridStep::SixteenthTriplet};
    for (int round = 0; round < 300; ++round) {
        CMmt8Part part = test::RandomPart(random, 40);
        for (CMmt8Track& track : part.tracks) {
            // Only the first event of a tick gets a time. This has to hold before the edit,
            // because tracks the edit leaves alone are checked for the device too.
            for (size_t i = 0; i < track.events.size(); ++i)
                track.events[i].hasTime =
                    i == 0 || track.events[i].time != track.events[i - 1].time;
        }
        CNoteSelection selection;
        // Only tracks 0, 3 and 6 can hold selected events, so the others show whether an edit
        // strays. Controllers may be picked as well and must not be edited as notes.
        for (uint8_t t = 0; t < kTrackCount; t += 3) {
            for (uint32_t i = 0; i < part.tracks[t].events.size(); ++i) {
                if (uniform(0, 2) == 0)
                    selection.Add({t, i});
            }
        }
        CPartEdit edit;
        // The cast relies on the numbering of CPartEdit::Kind; a kind added or moved there changes
        // what 1 to 6 covers.
        edit.kind = static_cast<CPartEdit::Kind>(uniform(1, 6));
        edit.ticks = uniform(-3000, 3000);
        edit.semitones = uniform(-20, 20);
        edit.velocity = uniform(-50, 50);
        // 8 is one past the last track, and times run beyond 65535, so some draws have to be
        // refused.
        edit.track = static_cast<uint32_t>(uniform(0, 8));
        edit.time = static_cast<uint32_t>(uniform(0, 70000));
        edit.pitch = static_cast<uint8_t>(uniform(0, 127));
        edit.length = static_cast<uint32_t>(uniform(1, 500));
        const CMmt8Part before = part;
        const CEditResult result = ApplyPartEdit(part, selection, edit, grid);
        EXPECT_EQ(CheckPartForDevice(part), "") << round;
        if (!result.kept) {
            EXPECT_EQ(part, before);
            continue;
        }
        EXPECT_FALSE(result.name.empty());
        for (uint32_t t = 0; t < kTrackCount; ++t) {
            // A draw ignores the selection and goes to edit.track, so no track is held to its old
            // state in that case.
            const bool touched = !selection.tracks[t].empty() || edit.kind == CPartEdit::Draw;
            if (!touched) {
                EXPECT_EQ(part.tracks[t], before.tracks[t]);
            }
            // Returned indices must point at notes in the edited part; at() throws on one past the
            // end instead of reading outside the vector.
            for (uint32_t i : result.selection.tracks[t])
                EXPECT_EQ(part.tracks[t].events.at(i).GetType(), kNoteEvent);
        }
    }
}

// Left and Right work in grid steps, 48 ticks for eighths, and Shift turns them from moving to
// changing length. Up and Down move by a semitone, with Shift by an octave of 12. The grid does
// not affect them.
TEST(PartEditsTest, KeysAndWheel) {
    const CGrid grid{4, GridStep::Eighth};
    const struct {
        PartViewKey key;
        bool shift;
        CPartEdit edit;
    } cases[] = {
        {PartViewKey::Left, false, {CPartEdit::Move, -48}},
        {PartViewKey::Right, false, {CPartEdit::Move, 48}},
        {PartViewKey::Up, false, {CPartEdit::Move, 0, 1}},
        {PartViewKey::Down, false, {CPartEdit::Move, 0, -1}},
        {PartViewKey::Up, true, {CPartEdit::Move, 0, 12}},
        {PartViewKey::Down, true, {CPartEdit::Move, 0, -12}},
        {PartViewKey::Left, true, {CPartEdit::ChangeLength, -48}},
        {PartViewKey::Right, true, {CPartEdit::ChangeLength, 48}},
        {PartViewKey::Delete, false, {CPartEdit::Delete}},
        {PartViewKey::Quantize, false, {CPartEdit::Quantize}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetKeyEdit(c.key, c.shift, grid), c.edit);
    EXPECT_EQ(GetVelocityWheelEdit(-2), (CPartEdit{CPartEdit::ChangeVelocity, 0, 0, -2}));
    // A wheel that has not turned gives the default edit, not a velocity change of 0.
    EXPECT_EQ(GetVelocityWheelEdit(0), CPartEdit{});
}

} // namespace
