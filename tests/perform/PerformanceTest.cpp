// Parts and songs as the messages the device sends when it plays them, and the helpers a player
// times them with.

#include "perform/Performance.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using test::At;
using Lines = std::vector<std::string>;

// "tick bytes" per message, bytes in hex.
std::string Line(const CPerformance& performance, size_t index) {
    std::string line = std::to_string(performance.messages[index].tick);
    for (uint8_t b : performance.Bytes(index)) {
        // Exactly a space, two hex digits and the terminating zero.
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", b);
        line += hex;
    }
    return line;
}

Lines LinesOf(const CPerformance& performance) {
    Lines lines;
    for (size_t i = 0; i < performance.messages.size(); ++i)
        lines.push_back(Line(performance, i));
    return lines;
}

// The device's closing sustain offs on all 16 channels at that tick.
Lines SustainOffs(uint64_t tick) {
    Lines lines;
    for (int channel = 0; channel < 16; ++channel) {
        // Room for the longest line: 20 digits of a 64-bit tick, nine more characters and the
        // terminating zero make 30.
        char line[32];
        std::snprintf(line, sizeof line, "%llu B%X 40 00", static_cast<unsigned long long>(tick),
                      channel);
        lines.push_back(line);
    }
    return lines;
}

// Takes its left side by value and appends to that copy, so shared lists such as part0 stay as
// they are. Lines is only another name for a std type, so argument-dependent lookup would not find
// this operator; it has to be visible where it is used.
Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

CMmt8Document Load(const std::string& name) {
    CMmt8Document document;
    std::string message;
    EXPECT_TRUE(LoadSysexFile(document, test::FirmwareDump(name), message)) << message;
    return document;
}

// One row of the table: fill receives a part whose beat count is already set, bit k of trackMask
// chooses tracks[k], and expected is the complete output, the closing sustain offs included.
struct PartCase {
    const char* name;
    uint32_t beats;
    std::function<void(CMmt8Part&)> fill;
    uint8_t trackMask;
    Lines expected;
};

} // namespace

// A beat is 96 ticks, so a part of one beat has ticks 0 to 95 and its closing messages fall on 95.
// Note lengths count the tick of the note-on: a note at 0 of length 49 ends at 0 + 49 - 1 = 48.
TEST(Performance, PartsTable) {
    const PartCase cases[] = {
        {"note-off one tick before time + duration", 1,
         [](CMmt8Part& p) { p.tracks[0].AppendEvent(At(CMmt8Event::Note(0, 60, 100, 49), 0)); },
         0xFF, Lines{"0 90 3C 64", "48 80 3C 40"} + SustainOffs(95)},
        {"a note of one tick ends right after its note-on, before the tick's next event", 1,
         [](CMmt8Part& p) {
             // The note ends at 10 + 1 - 1 = 10, the tick it starts on, and its note-off still
             // goes ahead of the controller that shares that tick.
             p.tracks[0].AppendEvent(At(CMmt8Event::Note(0, 60, 100, 1), 10));
             p.tracks[0].AppendEvent(At(CMmt8Event::Control(0, 7, 100), 10, false));
         },
         0xFF, Lines{"10 90 3C 64", "10 80 3C 40", "10 B0 07 64"} + SustainOffs(95)},
        {"a note of no length plays as one of one tick", 1,
         [](CMmt8Part& p) { p.tracks[0].AppendEvent(At(CMmt8Event::Note(0, 60, 100, 0), 10)); },
         0xFF, Lines{"10 90 3C 64", "10 80 3C 40"} + SustainOffs(95)},
        {"note-offs before the tick's events: a repeated note is not cut short", 1,
         [](CMmt8Part& p) {
             // The first note ends at 0 + 11 - 1 = 10, just where track 0 strikes the same key
             // again. Plain track order would send the new note-on first, and the old note-off
             // would then cut it.
             p.tracks[1].AppendEvent(At(CMmt8Event::Note(0, 60, 100, 11), 0));
             p.tracks[0].AppendEvent(At(CMmt8Event::Note(0, 60, 90, 5), 10));
         },
         0xFF, Lines{"0 90 3C 64", "10 80 3C 40", "10 90 3C 5A", "14 80 3C 40"} + SustainOffs(95)},
        {"the part's end silences what still sounds, after the last tick's events", 1,
         [](CMmt8Part& p) {
             // This note would end at 90 + 500 - 1 = 589, beyond the part, so its note-off is
             // brought back to 95 and follows the controller there. The other note ends at 90 + 6
             // - 1 = 95 by itself, so its note-off goes before the controller.
             p.tracks[0].AppendEvent(At(CMmt8Event::Note(0, 60, 100, 500), 90));
             p.tracks[1].AppendEvent(At(CMmt8Event::Note(0, 62, 100, 6), 90));
             p.tracks[1].AppendEvent(At(CMmt8Event::Control(0, 1, 2), 95));
         },
         0xFF,
         Lines{"90 90 3C 64", "90 90 3E 64", "95 80 3E 40", "95 B0 01 02", "95 80 3C 40"} +
             SustainOffs(95)},
        {"a track channel replaces the channel of every kind of event", 1,
         [](CMmt8Part& p) {
             CMmt8Track& t = p.tracks[0];
             // Track channels count from 1 and those of events from 0, so 3 shows up as the low
             // digit 2 in each status byte and the events' 9 is gone. The pitch bend 0x5003 is
             // sent low byte first, as 03 50.
             t.channel = 3;
             t.AppendEvent(At(CMmt8Event::Note(9, 60, 100, 2), 0));
             t.AppendEvent(At(CMmt8Event::Control(9, 7, 100), 0, false));
             t.AppendEvent(At(CMmt8Event::Program(9, 5), 0, false));
             t.AppendEvent(At(CMmt8Event::Aftertouch(9, 33), 0, false));
             t.AppendEvent(At(CMmt8Event::PitchBend(9, 0x5003), 0, false));
         },
         0xFF,
         Lines{"0 92 3C 64", "0 B2 07 64", "0 C2 05", "0 D2 21", "0 E2 03 50", "1 82 3C 40"} +
             SustainOffs(95)},
        {"Unchanged keeps each event's channel", 1,
         [](CMmt8Part& p) {
             // The track's channel is left at its default, so 4 and 15 come out as C4 and CF.
             p.tracks[0].AppendEvent(At(CMmt8Event::Program(4, 5), 0));
             p.tracks[0].AppendEvent(At(CMmt8Event::Program(15, 6), 1));
         },
         0xFF, Lines{"0 C4 05", "1 CF 06"} + SustainOffs(95)},
        {"a timed event repeating the time before it ends its track; other tracks play on", 1,
         [](CMmt8Part& p) {
             // The second event shares tick 10 without a time of its own and is sent. The third
             // has its time written and repeats 10, which ends the track, so the note at 20 is
             // lost as well.
             p.tracks[0].AppendEvent(At(CMmt8Event::Control(0, 7, 1), 10));
             p.tracks[0].AppendEvent(At(CMmt8Event::Control(0, 7, 2), 10, false));
             p.tracks[0].AppendEvent(At(CMmt8Event::Control(0, 7, 3), 10));
             p.tracks[0].AppendEvent(At(CMmt8Event::Note(0, 60, 100, 5), 20));
             p.tracks[1].AppendEvent(At(CMmt8Event::Control(1, 7, 4), 30));
         },
         0xFF, Lines{"10 B0 07 01", "10 B0 07 02", "30 B1 07 04"} + SustainOffs(95)},
        {"an event the encoding cannot hold is not sent and is not the event before", 1,
         [](CMmt8Part& p) {
             // Controller 123 is the event that is left out. The next one, timed at 20, is
             // therefore compared with the event at 10 and does not count as a repeat.
             p.tracks[0].AppendEvent(At(CMmt8Event::Control(0, 7, 1), 10));
             p.tracks[0].AppendEvent(At(CMmt8Event::Control(0, 123, 0), 20));
             p.tracks[0].AppendEvent(At(CMmt8Event::Control(0, 7, 2), 20));
         },
         0xFF, Lines{"10 B0 07 01", "20 B0 07 02"} + SustainOffs(95)},
        {"SysEx packets at one tick join into one message; one with its own time starts another", 1,
         [](CMmt8Part& p) {
             // The track's channel leaves SysEx bytes alone. At tick 0 the three packets give 3 +
             // 3 + 2 data bytes in one message, and empty slots are not sent. The last packet is
             // full and still gets its closing F7.
             CMmt8Track& t = p.tracks[0];
             t.channel = 5;
             t.AppendEvent(At(CMmt8Event::Sysex(0x01, 0x02, 0x03), 0));
             t.AppendEvent(At(CMmt8Event::Sysex(0x11, 0x12, 0x13), 0, false));
             t.AppendEvent(At(CMmt8Event::Sysex(0x14, 0x15, kEmptySysexSlot), 0, false));
             t.AppendEvent(At(CMmt8Event::Sysex(0x21, kEmptySysexSlot, kEmptySysexSlot), 1));
             t.AppendEvent(At(CMmt8Event::Sysex(0x31, 0x32, 0x33), 2));
         },
         0xFF,
         Lines{"0 F0 01 02 03 11 12 13 14 15 F7", "1 F0 21 F7", "2 F0 31 32 33 F7"} +
             SustainOffs(95)},
        {"events at or after the part's length are not sent", 1,
         [](CMmt8Part& p) {
             // 95 is the last tick of a one-beat part; 96 is already outside it.
             p.tracks[0].AppendEvent(At(CMmt8Event::Program(0, 1), 95));
             p.tracks[0].AppendEvent(At(CMmt8Event::Program(0, 2), 96));
         },
         0xFF, Lines{"95 C0 01"} + SustainOffs(95)},
        {"only the chosen tracks play, in track order at a tick", 1,
         [](CMmt8Part& p) {
             // Program and channel both equal the track's index, so each line tells which track
             // sent it. The mask 0x0D is binary 1101: tracks 0, 2 and 3 play and 1 is silent.
             for (uint8_t k = 0; k < 4; ++k)
                 p.tracks[k].AppendEvent(At(CMmt8Event::Program(k, k), 0));
         },
         0x0D, Lines{"0 C0 00", "0 C2 02", "0 C3 03"} + SustainOffs(95)},
        {"a part of no beats sends nothing", 0, [](CMmt8Part&) {}, 0xFF, Lines{}},
        {"a part without events still ends with sustain off", 2, [](CMmt8Part&) {}, 0xFF,
         SustainOffs(191)},
    };
    for (const PartCase& c : cases) {
        CMmt8Document document;
        // Part 7 of a fresh document, so a wrong part index would not pass by landing on part 0.
        CMmt8Part& part = document.parts[7];
        part.beatCount = c.beats;
        c.fill(part);
        const CPerformance performance = PerformPart(document, 7, c.trackMask);
        EXPECT_EQ(LinesOf(performance), c.expected) << c.name;
        // The length is in ticks and depends on the beats alone, whatever the part holds; without
        // a tempo argument the part plays at 120.
        EXPECT_EQ(performance.length, c.beats * 96u) << c.name;
        EXPECT_EQ(performance.tempo, 120u) << c.name;
    }
}

// Steps are laid end to end by the length of their parts: part 3 covers ticks 0 to 95, part 4
// covers 96 to 287 and part 3 again 288 to 383. Hence the controller at 96 + 100 = 196 and the
// last program change at 288 + 5 = 293.
TEST(Performance, SongPlaysItsStepsEndToEndWithTheirTracks) {
    CMmt8Document document;
    CMmt8Part& a = document.parts[3];
    a.beatCount = 1;
    // Longer than its part, so it is cut at tick 95 and does not sound on into the next step.
    a.tracks[0].AppendEvent(At(CMmt8Event::Note(0, 60, 100, 200), 0));
    a.tracks[1].AppendEvent(At(CMmt8Event::Program(1, 9), 5));
    CMmt8Part& b = document.parts[4];
    b.beatCount = 2;
    // Turns sustain on and never off; only the sustain offs at the song's last tick release it, as
    // they are sent once for the song and not after each step.
    b.tracks[0].AppendEvent(At(CMmt8Event::Control(0, 64, 127), 100));
    CMmt8Song& song = document.songs[2];
    song.SetTempo(90);
    song.AppendStep(3, 0xFF);
    song.AppendStep(9, 0xFF); // an empty part takes no time
    song.AppendStep(4, 0xFF);
    song.AppendStep(3, 0x02);   // track 2 only
    song.AppendStep(150, 0xFF); // names no part
    const CPerformance performance = PerformSong(document, 2);
    EXPECT_EQ(LinesOf(performance),
              (Lines{"0 90 3C 64", "5 C1 09", "95 80 3C 40", "196 B0 40 7F", "293 C1 09"} +
               SustainOffs(383)));
    EXPECT_EQ(performance.length, 384u);
    EXPECT_EQ(performance.tempo, 90u);
    // One bit for each channel the events use, here 0 and 1. The closing sustain offs go to all 16
    // channels but do not count.
    EXPECT_EQ(performance.channels, 0b11);
    // Measured from note-on to note-off after the cut, 95 - 0, not from the written length of 200.
    EXPECT_EQ(performance.longestNote, 95u);

    EXPECT_TRUE(PerformSong(document, 0).messages.empty()) << "a song without steps";
    // An index that names no song or part gives an empty performance.
    EXPECT_EQ(PerformSong(document, 100).length, 0u);
    EXPECT_EQ(PerformPart(document, 100).length, 0u);
}

// Tempos from 20 to 255 are kept, both ends included; anything else plays as 120.
TEST(Performance, TempoOfPartsAndSongs) {
    const struct {
        uint32_t asked, played;
    } cases[] = {{0, 120}, {19, 120}, {20, 20}, {120, 120}, {255, 255}, {256, 120}};
    CMmt8Document document;
    document.parts[0].beatCount = 1;
    document.songs[0].AppendStep(0, 0xFF);
    for (const auto& c : cases) {
        EXPECT_EQ(GetPlayTempo(c.asked), c.played) << c.asked;
        EXPECT_EQ(PerformPart(document, 0, 0xFF, c.asked).tempo, c.played) << c.asked;
        // The song keeps its tempo in one byte, where 256 would turn into 0, so the song is
        // checked only for values that fit.
        document.songs[0].tempo = static_cast<uint8_t>(c.asked);
        if (c.asked <= 255) {
            EXPECT_EQ(PerformSong(document, 0).tempo, c.played) << c.asked;
        }
    }
    EXPECT_EQ(PerformPart(document, 0).tempo, kDefaultPlayTempo);
}

// What the firmware sent when it played the dumps it had made.
TEST(Performance, FirmwareContentPlaysAsTheDevicePlaysIt) {
    // The dump's first part, four beats long, which makes 383 its last tick. These lines are
    // reused below for the song and for the version with a changed track channel.
    const Lines part0 =
        Lines{"0 90 3C 64",   "0 91 30 6E",   "48 80 3C 40",  "96 90 40 5A",  "144 80 40 40",
              "173 81 30 40", "192 90 43 50", "240 80 43 40", "288 E1 00 50", "307 E1 00 40"};
    // Part 01 was recorded on channel 3.
    const Lines part1 =
        Lines{"0 92 48 7F", "19 82 48 40", "48 B2 07 64", "96 92 4A 40", "115 82 4A 40"};
    const CMmt8Document b = Load("B-content.syx");
    const CPerformance bass = PerformPart(b, 0);
    EXPECT_EQ(LinesOf(bass), part0 + SustainOffs(383));
    EXPECT_EQ(bass.channels, 0b11);
    EXPECT_EQ(LinesOf(PerformPart(b, 1)), part1 + SustainOffs(191));

    Lines song = part0;
    // The song plays part 1 straight after part 0, so its lines move by 384 ticks: "19 82 48 40"
    // becomes "403 82 48 40". Cutting at the space and leaving it in the second piece lets the new
    // tick simply be put in front.
    for (const std::string& line : part1) {
        const size_t space = line.find(' ');
        song.push_back(std::to_string(std::stoul(line.substr(0, space)) + 384) +
                       line.substr(space));
    }
    const CPerformance mySong = PerformSong(b, 0);
    // Sustain off appears once, at the last tick of 384 + 192 = 576, and not at the seam between
    // the parts.
    EXPECT_EQ(LinesOf(mySong), song + SustainOffs(575));
    EXPECT_EQ(mySong.tempo, 120u);

    // Track 1 set to channel 2: its notes move there, track 2 keeps its events' channel 2.
    const CPerformance channels = PerformPart(Load("F-channels.syx"), 0);
    Lines expected = part0;
    // These are the lines of track 1, the ones on channel digit 0. Two places after the space
    // stands the second digit of the status byte, so "0 90 3C 64" becomes "0 91 3C 64".
    for (size_t i : {0, 2, 3, 4, 6, 7})
        expected[i][expected[i].find(' ') + 2] = '1';
    EXPECT_EQ(LinesOf(channels), expected + SustainOffs(383));
    // Both tracks now send on the same channel, so only bit 1 is left.
    EXPECT_EQ(channels.channels, 0b10);
}

TEST(Performance, FirmwareLargePartPlaysEventsThatShareATimeUntilOneRepeatsItsTime) {
    CMmt8Document document = Load("E-large.syx");
    // Performs the part afresh on each call and captures the document by reference, so the count
    // after the flag is changed below reflects that change. Only the high digit of the status is
    // compared, which takes in all channels.
    auto count = [&](uint8_t status) {
        const CPerformance performance = PerformPart(document, 0);
        size_t n = 0;
        for (size_t i = 0; i < performance.messages.size(); ++i)
            n += (performance.Bytes(i)[0] & 0xF0) == status;
        return n;
    };
    EXPECT_EQ(count(0x90), 64u);
    EXPECT_EQ(count(0x80), 64u);
    // The 16 sustain offs are controllers too and are counted along with the part's own.
    EXPECT_EQ(count(0xB0), 798u + 16u);

    // The same event with its time written ends the track there, though the dump holds it.
    auto& events = document.parts[0].tracks[0].events;
    // Index of the first event that shares the time of the one before it.
    const size_t shared = static_cast<size_t>(
        std::find_if(events.begin(), events.end(), [](const CMmt8Event& e) { return !e.hasTime; }) -
        events.begin());
    // Its time is already equal to the one before it, so setting the flag alone turns it into a
    // repeat.
    events[shared].hasTime = true;
    size_t controls = 0;
    // Counts only events before the changed one, since that event itself is no longer sent either.
    for (size_t i = 0; i < shared; ++i)
        controls += events[i].GetType() == kControlEvent;
    EXPECT_EQ(count(0xB0), controls + 16u);
}

// At 96 ticks a beat, one tick lasts 60000000000 / (96 * tempo) nanoseconds. Ticks are turned into
// times by rounding up and times into ticks by rounding down, so that going there and back gives
// the same tick.
TEST(Performance, TickTimes) {
    const struct {
        uint64_t tick;
        uint32_t tempo;
        uint64_t nanoseconds;
    } cases[] = {
        {0, 120, 0},          {1, 120, 5208334}, // 5208333.3 rounded up
        {96, 120, 500000000}, {384 * 8, 120, 16000000000},
        {1, 125, 5000000},    {1, 20, 31250000},
        {1, 255, 2450981},    {1, 0, 5208334},                  // no tempo plays as 120
        {1, 300, 5208334},    {~uint64_t{0}, 20, ~uint64_t{0}}, // beyond 64 bits stays at the top
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TickToNanoseconds(c.tick, c.tempo), c.nanoseconds) << c.tick << " " << c.tempo;
        // A time held at the top of the range no longer tells its tick, so it cannot be turned
        // back.
        if (c.nanoseconds != ~uint64_t{0}) {
            EXPECT_EQ(NanosecondsToTick(c.nanoseconds, c.tempo), c.tick);
        }
    }
    // One nanosecond before a tick begins, the tick before it still holds.
    EXPECT_EQ(NanosecondsToTick(5208333, 120), 0u);
    EXPECT_EQ(NanosecondsToTick(499999999, 120), 95u);
    // Checks the two edges of a tick at each playable tempo: its start gives the tick itself and
    // the nanosecond before gives the previous one. The largest tick, 2^32, times the nanoseconds
    // of a minute would not fit in 64 bits, so the conversion must not rely on that plain product.
    for (uint32_t tempo = kMinPlayTempo; tempo <= kMaxPlayTempo; ++tempo) {
        for (uint64_t tick : {uint64_t{1}, uint64_t{7}, uint64_t{95}, uint64_t{65471},
                              uint64_t{255} * 65472, uint64_t{1} << 32}) {
            const uint64_t at = TickToNanoseconds(tick, tempo);
            EXPECT_EQ(NanosecondsToTick(at, tempo), tick) << tempo;
            EXPECT_EQ(NanosecondsToTick(at - 1, tempo), tick - 1) << tempo;
        }
    }
}

TEST(Performance, FirstMessageAtATick) {
    const CPerformance performance = PerformPart(Load("B-content.syx"), 0);
    const struct {
        // The result is the first index whose tick is not below the one asked for. Tick 48 finds
        // message 2 and tick 49 goes on to 3. From 308 to 383 it is 10, the first of the 16
        // sustain offs; past the end it is the message count, 26.
        uint64_t tick;
        size_t index;
    } cases[] = {{0, 0},   {1, 2},    {48, 2},   {49, 3},   {173, 5},
                 {307, 9}, {308, 10}, {383, 10}, {384, 26}, {~uint64_t{0}, 26}};
    for (const auto& c : cases)
        EXPECT_EQ(FirstMessageAt(performance, c.tick), c.index) << c.tick;
    // With no messages the count is 0, and so is the index.
    EXPECT_EQ(FirstMessageAt(CPerformance{}, 0), 0u);
}

TEST(Performance, RepeatPlaysPassesEndToEndWithoutGapsOrDoubles) {
    const CPerformance once = PerformPart(Load("B-content.syx"), 0);
    const CPerformance looped = Repeat(once, 8);
    ASSERT_EQ(looped.messages.size(), 8 * once.messages.size());
    EXPECT_EQ(looped.length, 8 * 384u);
    EXPECT_EQ(TickToNanoseconds(looped.length, looped.tempo), 16000000000u);
    EXPECT_EQ(looped.channels, once.channels);
    // Messages in one pass, 26 here. Message i of the loop is message i % n of pass i / n, and the
    // same sum gives the index expected for the stop below: 5 * 26 + 5 is the sixth pass's
    // note-off of key 30, the only key sounding 50 ticks into a pass.
    const size_t n = once.messages.size();
    for (size_t i = 0; i < looped.messages.size(); ++i) {
        // The division comes first and drops the remainder: i = 27 is message 1 of pass 1, so its
        // tick is moved by 384.
        EXPECT_EQ(looped.messages[i].tick, once.messages[i % n].tick + i / n * 384) << i;
        // The ticks differ between passes, so only the text from the first space on, the bytes, is
        // compared.
        EXPECT_EQ(Line(looped, i).substr(Line(looped, i).find(' ')),
                  Line(once, i % n).substr(Line(once, i % n).find(' ')))
            << i;
        if (i > 0) {
            EXPECT_LE(looped.messages[i - 1].tick, looped.messages[i].tick) << i;
        }
    }
    // A pass ends its own notes before the next begins, so stopping exactly on a seam, or at
    // either end, leaves nothing to silence.
    for (uint64_t pass = 0; pass <= 8; ++pass)
        EXPECT_TRUE(GetSilencingNoteOffsAt(looped, pass * 384).empty()) << "seam " << pass;
    // Stop in the sixth pass: its note-offs, not the first pass's.
    EXPECT_EQ(GetSilencingNoteOffsAt(looped, 5 * 384 + 50), (std::vector<size_t>{5 * n + 5}));
    EXPECT_TRUE(Repeat(once, 0).messages.empty());
    EXPECT_EQ(Repeat(once, 0).length, 0u);
}

TEST(Performance, StopSilencesWhatSounds) {
    const CPerformance performance = PerformPart(Load("B-content.syx"), 0);
    // 0 90 3C, 0 91 30, 48 80 3C, 96 90 40, 144 80 40, 173 81 30, ...
    const struct {
        // Messages at the given tick count as not yet sent: stopping at 0 silences nothing, at 48
        // the note-off at 48 is still needed, and at 49 it is not. The answer lists the indexes of
        // the note-offs to send early.
        uint64_t tick;
        std::vector<size_t> noteOffs;
    } byTick[] = {{0, {}},      {1, {2, 5}}, {48, {2, 5}}, {49, {5}},
                  {97, {4, 5}}, {174, {}},   {193, {7}},   {500, {}}};
    for (const auto& c : byTick)
        EXPECT_EQ(GetSilencingNoteOffsAt(performance, c.tick), c.noteOffs) << c.tick;
    // Stopped within a tick: only the note-on already sent sounds.
    EXPECT_EQ(GetSilencingNoteOffs(performance, 1), (std::vector<size_t>{2}));
    // Shows that index 5, expected above for most early stops, is the note-off of key 30, which
    // sounds until tick 173.
    EXPECT_EQ(Line(performance, 5), "173 81 30 40");

    // A note cut by the part's end, the sustain offs after it.
    CMmt8Document document;
    // One beat against a note of 65535 ticks. The note-off lands on 95 as message 1, before the
    // sustain offs, and stopping at 95 still has to send it.
    document.parts[0].beatCount = 1;
    document.parts[0].tracks[2].AppendEvent(At(CMmt8Event::Note(3, 64, 1, 65535), 0));
    const CPerformance cut = PerformPart(document, 0);
    EXPECT_EQ(GetSilencingNoteOffsAt(cut, 95), (std::vector<size_t>{1}));
    EXPECT_EQ(Line(cut, 1), "95 83 40 40");
    EXPECT_EQ(cut.longestNote, 95u);
}

// Random memories: every song and part in tick order, each note-on ended once by a note-off of
// the same key after it, nothing sounding at the end.
TEST(Performance, RandomMaterialKeepsItsRules) {
    // The fixed seed makes a failing run repeatable.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        CMmt8Document document;
        test::FillRandom(document, random, 60);
        for (uint32_t n = 0; n < 100; ++n) {
            for (const CPerformance& p :
                 {PerformSong(document, n),
                  PerformPart(document, n, static_cast<uint8_t>(random()), random() % 300)}) {
                // How often each message has been ended by a later note-off.
                std::vector<int> ended(p.messages.size());
                for (size_t i = 0; i < p.messages.size(); ++i) {
                    const CPerformedMessage& m = p.messages[i];
                    ASSERT_LT(m.tick, p.length);
                    if (i > 0) {
                        ASSERT_LE(p.messages[i - 1].tick, m.tick);
                    }
                    // The distance says how many messages back the note-on of a note-off lies; 0
                    // marks a message that ends no note.
                    if (m.noteOnDistance == 0)
                        continue;
                    // Must hold before the subtraction below, which would otherwise wrap around
                    // and index outside the messages.
                    ASSERT_LE(m.noteOnDistance, i);
                    const size_t on = i - m.noteOnDistance;
                    const auto onBytes = p.Bytes(on);
                    const auto offBytes = p.Bytes(i);
                    // Same channel, other kind: a note-off with status 83 must point to a note-on
                    // with status 93.
                    ASSERT_EQ(onBytes[0], 0x90 | (offBytes[0] & 0x0F));
                    ASSERT_EQ(onBytes[1], offBytes[1]);
                    ASSERT_LE(m.tick - p.messages[on].tick, p.longestNote);
                    ++ended[on];
                }
                // Runs after the whole pass so that note-offs at the very end are counted. A
                // note-on must have been ended exactly once, and other messages not at all.
                for (size_t i = 0; i < p.messages.size(); ++i)
                    ASSERT_EQ(ended[i], (p.Bytes(i)[0] & 0xF0) == 0x90 ? 1 : 0) << i;
                // At the length itself all messages have been sent, since their ticks lie below
                // it; so no note is left to silence and the first message at that tick is the one
                // past the last.
                ASSERT_TRUE(GetSilencingNoteOffsAt(p, p.length).empty());
                ASSERT_EQ(FirstMessageAt(p, p.length), p.messages.size());
            }
        }
    }
}
