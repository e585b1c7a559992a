/*
 * Checks the event list from reading to editing: the order of its rows, the text and hints of its
 * cells, the parsing of typed times, and the edits, insertions and deletions made through it. The
 * tests start from the part that MakePart builds, and table rows run through RunEdits get a fresh
 * one per case. Expected tracks are written as Summary gives them, where "=" marks an event that
 * shares the time of the one before it. In those texts N is a note, C a controller, E122 a
 * program, E123 aftertouch, E124 a bend and E125 SysEx.
 */
#include "ui/partview/EventList.h"

#include "model/MemoryCompare.h"
#include "tests/support/TestSupport.h"
#include "tests/ui-partview/PartViewTestSupport.h"

#include <gtest/gtest.h>

namespace {

using test::At;
using test::Note;
using test::Summary;
using test::TrackOf;

// Track 1: N60 and Volume 100 at 0, N64 at 96; track 2 on channel 3: a program at 0, a bend at
// 48, pressure at 48, a SysEx packet at 200.
CMmt8Part MakePart() {
    CMmt8Part part;
    part.beatCount = 8;
    // The note and the controller share tick 0, which lets the tests see which event carries the
    // time when one of the two moves away.
    part.tracks[0] =
        TrackOf({{0, Note(60, 48)}, {0, CMmt8Event::Control(0, 7, 100)}, {96, Note(64, 144, 90)}});
    // Channels and programs are stored from 0 and shown from 1, so Program(2, 4) reads as channel
    // 3, program 5.
    part.tracks[1] = TrackOf({{0, CMmt8Event::Program(2, 4)},
                              {48, CMmt8Event::PitchBend(2, 0x5000)},
                              {48, CMmt8Event::Aftertouch(2, 30)},
                              {200, CMmt8Event::Sysex(67, 16, kEmptySysexSlot)}});
    return part;
}

TEST(EventListTest, RowsInTimeOrderThenTrackOrder) {
    const CMmt8Part part = MakePart();
    using Rows = std::vector<CNoteRef>;
    // The times in row order are 0, 0, 0, 48, 48, 96 and 200. At a shared time, track 1 comes
    // before track 2, and within a track the stored order holds. Bit 0 of the mask is track 1, so
    // 0xFC leaves only tracks without events.
    EXPECT_EQ(GetEventRows(part, 0x03),
              (Rows{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {0, 2}, {1, 3}}));
    EXPECT_EQ(GetEventRows(part, 0x02), (Rows{{1, 0}, {1, 1}, {1, 2}, {1, 3}}));
    EXPECT_TRUE(GetEventRows(part, 0xFC).empty());
}

TEST(EventListTest, CellsInMusicalTerms) {
    const CMmt8Part part = MakePart();
    struct Row {
        CNoteRef ref;
        const char* cells[kEventColumnCount];
    };
    // Times count bars and beats from 1 but ticks from 0: tick 200 is two beats and 8 ticks, or
    // 1:3:8. Lengths count whole beats from 0, so 144 ticks are 1:48. The bend word 0x5000 has the
    // halves 80 and 0, and 80 * 128 - 8192 = 2048. An empty SysEx slot isn't shown.
    const Row rows[] = {
        {{0, 0}, {"1:1:0", "1", "Note", "1", "C3", "100", "0:48"}},
        {{0, 1}, {"1:1:0", "1", "Controller", "1", "Volume (7)", "100", ""}},
        {{0, 2}, {"1:2:0", "1", "Note", "1", "E3", "90", "1:48"}},
        {{1, 0}, {"1:1:0", "2", "Program", "3", "Electric Piano 1", "5", ""}},
        {{1, 1}, {"1:1:48", "2", "Pitch Bend", "3", "", "2048", ""}},
        {{1, 2}, {"1:1:48", "2", "Aftertouch", "3", "", "30", ""}},
        {{1, 3}, {"1:3:8", "2", "SysEx", "", "Yamaha", "67 16", ""}},
    };
    for (const Row& row : rows) {
        for (int c = 0; c < kEventColumnCount; ++c) {
            SCOPED_TRACE(row.cells[c]);
            EXPECT_EQ(GetEventCellText(part, row.ref, static_cast<EventColumn>(c), {}),
                      row.cells[c]);
        }
    }
    // Bars follow the view's bar length; a row no longer there has no text.
    EXPECT_EQ(GetEventCellText(part, {0, 2}, EventColumn::Time, {1}), "2:1:0");
    EXPECT_EQ(GetEventCellText(part, {1, 3}, EventColumn::Time, {2}), "2:1:8");
    EXPECT_EQ(GetEventCellText(part, {0, 9}, EventColumn::Time, {}), "");
    EXPECT_EQ(GetEventCellText(part, {0, 1}, EventColumn::Name, {}), "Volume (7)");
    // A packet that goes on with the message before it names no maker.
    CMmt8Part sysex;
    // The first packet fills its three slots, so the 3 after it goes on with the same message.
    // That one leaves slots empty, which ends the message, and 65 starts a new one. 0x70 starts a
    // message too, but has no maker's name to show.
    sysex.tracks[0] = TrackOf({{0, CMmt8Event::Sysex(67, 1, 2)},
                               {0, CMmt8Event::Sysex(3, kEmptySysexSlot, kEmptySysexSlot)},
                               {0, CMmt8Event::Sysex(65, kEmptySysexSlot, kEmptySysexSlot)},
                               {0, CMmt8Event::Sysex(0x7E, kEmptySysexSlot, kEmptySysexSlot)},
                               {0, CMmt8Event::Sysex(0x70, kEmptySysexSlot, kEmptySysexSlot)}});
    const char* const makers[] = {"Yamaha", "", "Roland", "Non RealTime", ""};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(GetEventCellText(sysex, {0, i}, EventColumn::Name, {}), makers[i]);
    CMmt8Part unnamed = part;
    // A controller without a name in the table is shown by its number.
    unnamed.tracks[0].events[1] = CMmt8Event::Control(0, 3, 1);
    EXPECT_EQ(GetEventCellText(unnamed, {0, 1}, EventColumn::Name, {}), "CC#3");
}

TEST(EventListTest, ATrackOnAChannelSaysSo) {
    CMmt8Part part = MakePart();
    // A track's own channel counts from 1, unlike the channel stored in an event, so 5 is also the
    // number in the hint.
    part.tracks[1].channel = 5;
    EXPECT_EQ(GetEventCellHint(part, {1, 0}, EventColumn::Channel),
              "Track 2 plays every event on channel 5.");
    EXPECT_EQ(GetEventCellHint(part, {1, 3}, EventColumn::Channel), ""); // SysEx
    EXPECT_EQ(GetEventCellHint(part, {1, 0}, EventColumn::Value), "");
    EXPECT_EQ(GetEventCellHint(part, {0, 0}, EventColumn::Channel), ""); // events' own
}

TEST(EventListTest, BarBeatTickBothWays) {
    struct Case {
        const char* text;
        uint32_t beatsPerBar;
        int64_t tick; // -1: refused
        const char* reason;
    };
    // Fields left out count as the first beat and tick 0: "2" with three beats a bar is 3 * 96 =
    // 288. Dots and colons both separate the fields, and spaces around the text are ignored. The
    // last time is 170 * 4 * 96 + 2 * 96 + 63 = 65535, and one tick more is refused. A bar number
    // too large to read gets the message about the format, not the one about the last tick.
    const Case cases[] = {
        {"1:1:0", 4, 0, ""},
        {"2:3:48", 4, 4 * 96 + 2 * 96 + 48, ""},
        {" 2:3 ", 4, 6 * 96, ""},
        {"2", 3, 3 * 96, ""},
        {"2.2.1", 3, 4 * 96 + 1, ""},
        {"171:3:63", 4, 65535, ""},
        {"171:3:64", 4, -1, "An event can't lie past tick 65535, the last time the device holds."},
        {"1:5:0", 4, -1, "A bar has 4 beats here: beat 1 to 4."},
        {"1:2:0", 1, -1, "A bar has 1 beat here: beat 1."},
        {"1:1:96", 4, -1, "A beat has 96 ticks: tick 0 to 95."},
        {"0:1:0", 4, -1, "Bars count from 1."},
        {"1:1:0:0", 4, -1, "Type the time as bar:beat:tick, for instance 2:1:0."},
        {"", 4, -1, "Type the time as bar:beat:tick, for instance 2:1:0."},
        {"x", 4, -1, "Type the time as bar:beat:tick, for instance 2:1:0."},
        {"99999999999:1:0", 4, -1, "Type the time as bar:beat:tick, for instance 2:1:0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string reason;
        const auto tick = ParseBarBeatTick(c.text, c.beatsPerBar, reason);
        // No parsed tick can be negative, so -1 is free to mean refused. The reason is compared
        // for accepted texts as well and must stay empty there.
        EXPECT_EQ(tick ? int64_t{*tick} : -1, c.tick);
        EXPECT_EQ(reason, c.reason);
        if (tick) {
            // Whatever way a time was typed, the text made from its tick must parse back to the
            // same tick.
            EXPECT_EQ(*ParseBarBeatTick(BarBeatTick(*tick, c.beatsPerBar), c.beatsPerBar, reason),
                      *tick);
        }
    }
}

TEST(EventListTest, BendAroundTheMiddle) {
    // The word holds value + 8192 as two 7-bit halves, the upper one in the high byte. For 2048
    // that is 10240 = 80 * 128, or 0x5000. The values -1 and 0 sit on both sides of a carry: 8191
    // gives 0x3F7F and 8192 gives 0x4000.
    for (int value : {-8192, -1, 0, 1, 2048, 8191}) {
        const CMmt8Event bend = CMmt8Event::PitchBend(0, GetBendWord(value));
        EXPECT_EQ(GetBendValue(bend), value);
    }
    EXPECT_EQ(GetBendWord(0), 0x4000); // MSB 64, LSB 0 as the device sends it
    EXPECT_EQ(GetBendWord(8191), 0x7F7F);
    EXPECT_EQ(GetBendWord(-8192), 0x0000);
}

// One edit of one cell and what must come of it. The name decides how the case is judged: with a
// name the edit must be kept, without one the part must stay as it was. A kept case leaves the
// reason null, which is compared as an empty text.
struct EditCase {
    const char* what;
    CNoteRef row;
    EventColumn column;
    const char* text;
    const char* name;   // the undo step's name when kept, nullptr when not
    const char* reason; // why not ("" for a text that changes nothing)
    const char* track;  // the edited track afterwards, when kept
    // Read only for kept edits. The default is track 1's first event, so a kept case that ends on
    // another row has to give it.
    CNoteRef now{};     // the edited event where it is now
};

void RunEdits(std::initializer_list<EditCase> cases) {
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new part per case keeps the cases independent of their order.
        CMmt8Part part = MakePart();
        const CMmt8Part before = part;
        const CEditResult result = EditEventCell(part, c.row, c.column, c.text, {});
        EXPECT_EQ(result.kept, c.name != nullptr);
        EXPECT_EQ(result.name, c.name ? c.name : "");
        EXPECT_EQ(result.reason, c.reason ? c.reason : "");
        if (!c.name) {
            EXPECT_EQ(part, before); // a refused edit changes nothing
            continue;
        }
        if (c.track) {
            // The row's track is the right one to compare even after a move, since an event never
            // changes its track here.
            EXPECT_EQ(Summary(part.tracks[c.row.track]), c.track);
        }
        // The selection has to follow the event to its new index and hold nothing else on that
        // track.
        EXPECT_EQ(result.selection.tracks[c.now.track], std::vector<uint32_t>{c.now.index});
        EXPECT_EQ(CheckPartForDevice(part), "");
        // No kept edit may lengthen or shorten the part.
        EXPECT_EQ(part.beatCount, before.beatCount);
    }
}

TEST(EventListTest, TimeEdits) {
    using C = EventColumn;
    // An event moved to a time that is already taken goes behind the events there and loses its
    // own time. In the first case N60 goes from 0 to 96 and lands after N64 at index 2, while C7,
    // now first at 0, takes over the time that N60 carried. In the third case aftertouch leaves 48
    // for 0 and lands behind the program, and the bend at 48 keeps its time. Typing the time an
    // event already has is neither kept nor given a reason.
    RunEdits({
        {"a note later, behind the note there, without a time",
         {0, 0},
         C::Time,
         "1:2:0",
         "Move Note",
         nullptr,
         "0:C7 96:N64 =N60",
         {0, 2}},
        {"a controller later",
         {0, 1},
         C::Time,
         "2:1:0",
         "Move Controller",
         nullptr,
         "0:N60 96:N64 384:C7",
         {0, 2}},
        {"a controller to the time before it keeps no time of its own",
         {1, 2},
         C::Time,
         "1:1:0",
         "Move Aftertouch",
         nullptr,
         "0:E122 =E123 48:E124 200:E125",
         {1, 1}},
        {"the same time", {0, 2}, C::Time, "1:2:0", nullptr, "", nullptr},
        {"past the last tick",
         {0, 1},
         C::Time,
         "171:3:64",
         nullptr,
         "An event can't lie past tick 65535, the last time the device holds.",
         nullptr},
        {"a beat the bar lacks",
         {0, 0},
         C::Time,
         "1:5:0",
         nullptr,
         "A bar has 4 beats here: beat 1 to 4.",
         nullptr},
    });
}

TEST(EventListTest, NoteEditsAreTheRollsOwn) {
    using C = EventColumn;
    // C3 is 60, so G#8 would be 128 and B-3 would be -1, each one step outside the range. H3 is no
    // note name and gets the same message. The longest note is 682 * 96 + 63 = 65535 ticks, so
    // 682:64 is one too many. Ticks of 96 or more are refused as such, not carried into the beats.
    // Kept cases check only the name, the selection and the device's rules; the resulting values
    // are checked below.
    RunEdits({
        {"pitch by name", {0, 0}, C::Name, "D3", "Transpose Note", nullptr, nullptr, {0, 0}},
        {"pitch by a flat", {0, 0}, C::Name, "eb3", "Transpose Note", nullptr, nullptr, {0, 0}},
        {"pitch by number", {0, 0}, C::Name, "127", "Transpose Note", nullptr, nullptr, {0, 0}},
        {"pitch too high",
         {0, 0},
         C::Name,
         "G#8",
         nullptr,
         "A note is C-2 to G8 (0 to 127).",
         nullptr},
        {"pitch below the lowest",
         {0, 0},
         C::Name,
         "B-3",
         nullptr,
         "A note is C-2 to G8 (0 to 127).",
         nullptr},
        {"not a note", {0, 0}, C::Name, "H3", nullptr, "A note is C-2 to G8 (0 to 127).", nullptr},
        {"velocity", {0, 0}, C::Value, "127", "Change Velocity", nullptr, nullptr, {0, 0}},
        {"velocity 0", {0, 0}, C::Value, "0", nullptr, "The velocity is 1 to 127.", nullptr},
        {"velocity 128", {0, 0}, C::Value, "128", nullptr, "The velocity is 1 to 127.", nullptr},
        {"length in beats", {0, 0}, C::Length, "2", "Change Length", nullptr, nullptr, {0, 0}},
        {"length 0",
         {0, 0},
         C::Length,
         "0:0",
         nullptr,
         "A note is 1 tick to 682 beats 63 ticks (65535 ticks) long.",
         nullptr},
        {"length past 16 bits",
         {0, 0},
         C::Length,
         "682:64",
         nullptr,
         "A note is 1 tick to 682 beats 63 ticks (65535 ticks) long.",
         nullptr},
        {"length's ticks",
         {0, 0},
         C::Length,
         "0:96",
         nullptr,
         "A beat has 96 ticks: tick 0 to 95.",
         nullptr},
        {"channel", {0, 0}, C::Channel, "16", "Change Note", nullptr, nullptr, {0, 0}},
        {"channel 0", {0, 0}, C::Channel, "0", nullptr, "The channel is 1 to 16.", nullptr},
        {"channel 17", {0, 0}, C::Channel, "17", nullptr, "The channel is 1 to 16.", nullptr},
        {"the track stays",
         {0, 0},
         C::Track,
         "2",
         nullptr,
         "An event stays on its track.",
         nullptr},
    });
    // These edits pile up on one note, so the comparison also shows that a later one keeps what
    // the earlier ones set. Db3 is 61, 1:12 is 96 + 12 = 108 ticks, and channel 3 is stored as 2.
    CMmt8Part part = MakePart();
    EditEventCell(part, {0, 0}, EventColumn::Name, "Db3", {});
    EditEventCell(part, {0, 0}, EventColumn::Length, "1:12", {});
    EditEventCell(part, {0, 0}, EventColumn::Value, "1", {});
    EditEventCell(part, {0, 0}, EventColumn::Channel, "3", {});
    EXPECT_EQ(part.tracks[0].events[0], At(CMmt8Event::Note(2, 61, 1, 108), 0));
}

TEST(EventListTest, OtherKindsWithinTheirRanges) {
    using C = EventColumn;
    // Limits are tried on both sides where it matters: controller 121 is kept and 122 refused,
    // program 128 kept and 0 refused, bend -8192 kept and 8192 refused. A controller may be typed
    // by its name in any case seen here, by number, or as the cell shows it, with the number in
    // brackets. A change of kind leaves the event at its time and index: the note turned into a
    // controller becomes C7 and still carries the time 0 for the one behind it.
    RunEdits({
        {"controller value", {0, 1}, C::Value, "0", "Change Controller", nullptr, nullptr, {0, 1}},
        {"controller value 128",
         {0, 1},
         C::Value,
         "128",
         nullptr,
         "A controller's value is 0 to 127.",
         nullptr},
        {"controller by name",
         {0, 1},
         C::Name,
         "modulation wheel",
         "Change Controller",
         nullptr,
         "0:N60 =C1 96:N64",
         {0, 1}},
        {"controller by its list name",
         {0, 1},
         C::Name,
         "Pan position (10)",
         "Change Controller",
         nullptr,
         "0:N60 =C10 96:N64",
         {0, 1}},
        {"controller by number",
         {0, 1},
         C::Name,
         "CC#121",
         "Change Controller",
         nullptr,
         "0:N60 =C121 96:N64",
         {0, 1}},
        {"controller the encoding lacks",
         {0, 1},
         C::Name,
         "122",
         nullptr,
         "The device holds controllers 0 to 121.",
         nullptr},
        {"program", {1, 0}, C::Value, "128", "Change Program", nullptr, nullptr, {1, 0}},
        {"program 0", {1, 0}, C::Value, "0", nullptr, "The program is 1 to 128.", nullptr},
        {"program's name is the table's",
         {1, 0},
         C::Name,
         "Harpsichord",
         nullptr,
         "Program events have no name.",
         nullptr},
        {"bend", {1, 1}, C::Value, "-8192", "Change Pitch Bend", nullptr, nullptr, {1, 1}},
        {"bend too far",
         {1, 1},
         C::Value,
         "8192",
         nullptr,
         "The pitch bend is -8192 to 8191, 0 at rest.",
         nullptr},
        {"pressure", {1, 2}, C::Value, "127", "Change Aftertouch", nullptr, nullptr, {1, 2}},
        {"pressure negative",
         {1, 2},
         C::Value,
         "-1",
         nullptr,
         "The pressure is 0 to 127.",
         nullptr},
        {"no length",
         {1, 2},
         C::Length,
         "1:0",
         nullptr,
         "Aftertouch events have no length.",
         nullptr},
        {"SysEx bytes", {1, 3}, C::Value, "1, 2 3", "Change SysEx", nullptr, nullptr, {1, 3}},
        {"SysEx of four bytes",
         {1, 3},
         C::Value,
         "1 2 3 4",
         nullptr,
         "A SysEx packet holds 1 to 3 bytes of 0 to 127.",
         nullptr},
        {"SysEx byte 128",
         {1, 3},
         C::Value,
         "128",
         nullptr,
         "A SysEx packet holds 1 to 3 bytes of 0 to 127.",
         nullptr},
        {"SysEx has no channel",
         {1, 3},
         C::Channel,
         "1",
         nullptr,
         "SysEx events have no channel.",
         nullptr},
        {"a note becomes a controller",
         {0, 0},
         C::Kind,
         "Controller",
         "Change Controller",
         nullptr,
         "0:C7 =C7 96:N64",
         {0, 0}},
        {"a kind by a short name",
         {1, 3},
         C::Kind,
         "bend",
         "Change Pitch Bend",
         nullptr,
         "0:E122 48:E124 =E123 200:E124",
         {1, 3}},
        {"no such kind",
         {0, 0},
         C::Kind,
         "Tempo",
         nullptr,
         "The kind is Note, Controller, Program, Aftertouch, Pitch Bend or SysEx.",
         nullptr},
    });
    // Checks the stored values behind the shown ones: a bend of 0 is the word 0x4000 and program 1
    // is stored as 0. Two SysEx bytes leave the third slot empty, and the packet stays at tick 200
    // with its own time.
    CMmt8Part part = MakePart();
    EditEventCell(part, {1, 1}, EventColumn::Value, "0", {});
    EditEventCell(part, {1, 3}, EventColumn::Value, "1 2", {});
    EditEventCell(part, {1, 0}, EventColumn::Value, "1", {});
    EXPECT_EQ(part.tracks[1].events[1].GetBend(), 0x4000);
    EXPECT_EQ(part.tracks[1].events[3], At(CMmt8Event::Sysex(1, 2, kEmptySysexSlot), 200));
    EXPECT_EQ(part.tracks[1].events[0].GetProgram(), 0);
}

TEST(EventListTest, InsertAndDeleteKeepTheRules) {
    CMmt8Part part = MakePart();
    // A new event goes behind those already at its time, so the controller at 96 follows N64 at
    // index 3 and carries no time.
    CEditResult result = InsertEvent(part, 0, GetNewEvent(kControlEvent, 0, 96));
    EXPECT_EQ(result.name, "Insert Controller");
    EXPECT_EQ(Summary(part.tracks[0]), "0:N60 =C7 96:N64 =C7");
    EXPECT_EQ(result.selection.tracks[0], std::vector<uint32_t>{3});

    // The new note takes its time from the chosen row, tick 0, but lands after the last event
    // there, at index 2 and not next to the row.
    result = InsertEvent(part, 0, GetInsertedEvent(part, {0, 0}));
    EXPECT_EQ(result.name, "Insert Note");
    EXPECT_EQ(Summary(part.tracks[0]), "0:N60 =C7 =N60 96:N64 =C7");
    EXPECT_EQ(CheckPartForDevice(part), "");

    CNoteSelection rows;
    // Removing the first two events leaves the inserted N60 first at tick 0, so it has to gain the
    // time it didn't carry before. The third row shows that one deletion can span tracks.
    rows.Add({0, 0});
    rows.Add({0, 1});
    rows.Add({1, 3});
    result = DeleteEvents(part, rows);
    EXPECT_EQ(result.name, "Delete 3 Events");
    EXPECT_EQ(Summary(part.tracks[0]), "0:N60 96:N64 =C7");
    EXPECT_EQ(Summary(part.tracks[1]), "0:E122 48:E124 =E123");
    EXPECT_EQ(CheckPartForDevice(part), "");

    // The refusals that follow must leave the part untouched, which the comparison after them
    // checks.
    const CMmt8Part before = part;
    EXPECT_EQ(DeleteEvents(part, {}).reason, "No events are selected.");
    // Tracks are numbered 0 to 7 here, so 8 stands for no track.
    EXPECT_EQ(InsertEvent(part, 8, GetNewEvent(kNoteEvent, 0, 0)).reason,
              "Select a track in the list to insert on.");
    EXPECT_EQ(InsertEvent(part, 0, CMmt8Event::Control(0, 122, 0)).reason,
              "The device holds controllers 0 to 121.");
    // A part made by default has no beats, so even an event at tick 0 has no place in it.
    CMmt8Part empty;
    EXPECT_EQ(InsertEvent(empty, 0, GetNewEvent(kNoteEvent, 0, 0)).reason,
              "The part is empty: give it a beat count first.");
    EXPECT_EQ(part, before);

    // Every new kind is one the device holds.
    for (uint32_t type : kEventKinds) {
        // Channel 5 and tick 10 differ from zero, so a time that was left unset would show.
        const CMmt8Event event = GetNewEvent(type, 5, 10);
        EXPECT_EQ(event.GetType(), type);
        EXPECT_EQ(CheckEvent(event), "");
        EXPECT_EQ(event.time, 10);
    }
}

} // namespace
