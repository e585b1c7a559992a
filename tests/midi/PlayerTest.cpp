// The player against an output on a fake clock: every message at its exact moment.

#include "midi/Player.h"
#include "MidiTestSupport.h"
#include "midi/simulated/FakeClockOutput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Written = std::vector<CFakeClockOutput::Message>;

// For a note-off, noteOnDistance tells how many messages back its note-on stands; 0 marks a
// message without one.
struct Sent {
    uint64_t tick;
    std::vector<uint8_t> bytes;
    uint32_t noteOnDistance = 0;
};

// All messages share one byte array, so the offset has to be taken before the bytes are appended:
// four messages of three bytes get the offsets 0, 3, 6 and 9. Bit n of channels stands for the
// status nibble n, so the default 1 silences with B0.
CPerformance Make(const std::vector<Sent>& sent, uint64_t length, uint16_t channels = 1) {
    CPerformance performance;
    performance.length = length;
    performance.channels = channels;
    for (const Sent& s : sent) {
        performance.messages.push_back({s.tick, static_cast<uint32_t>(performance.bytes.size()),
                                        static_cast<uint32_t>(s.bytes.size()), s.noteOnDistance});
        performance.bytes.insert(performance.bytes.end(), s.bytes.begin(), s.bytes.end());
    }
    return performance;
}

// A note C4 from tick 0 to 2 and E4 from 2 to 3, on channel 1, in four ticks.
CPerformance TwoNotes() {
    // At tick 2 the note-off stands before the next note-on, and the player has to keep that
    // order.
    return Make(
        {{0, {0x90, 60, 100}}, {2, {0x80, 60, 0}, 1}, {2, {0x90, 64, 90}}, {3, {0x80, 64, 0}, 1}},
        4);
}

uint64_t At(uint64_t tick, uint32_t tempo = 120) {
    return TickToNanoseconds(tick, tempo);
}

const std::vector<uint8_t> kAllNotesOff1 = {0xB0, 123, 0};
// One JACK period of 256 frames at 48 kHz.
constexpr uint64_t kPeriod = 5333333;

class Player : public ::testing::Test {
protected:
    // Moves the fake clock in steps of a period, as an audio server would, so that messages fall
    // inside periods and not just on their edges.
    void Run(uint64_t periods) {
        for (uint64_t i = 0; i < periods; ++i)
            output.Advance(kPeriod);
    }
    // The output is declared before the player, which is built on it and so is destroyed first.
    CFakeClockOutput output;
    CPlayer player{output};
};

TEST_F(Player, WritesEachMessageAtItsMomentThenSilences) {
    ASSERT_EQ(player.Play(TwoNotes(), 0, false), MidiResult::Ok);
    EXPECT_TRUE(player.IsPlaying());
    Run(10);
    // Playing ends at the length, tick 4, not at the last message at tick 3. The closing All Notes
    // Off therefore carries the moment of tick 4, and the position stays there.
    const Written expected = {{At(0), {0x90, 60, 100}},
                              {At(2), {0x80, 60, 0}},
                              {At(2), {0x90, 64, 90}},
                              {At(3), {0x80, 64, 0}},
                              {At(4), kAllNotesOff1}};
    EXPECT_EQ(output.written, expected);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetPosition(), 4u);
}

TEST_F(Player, LoopsWithoutGapOrDoubleAtTheSeam) {
    ASSERT_EQ(player.Play(TwoNotes(), 0, true), MidiResult::Ok);
    // The extra nanosecond brings the moment At(8) itself inside the advance.
    output.Advance(At(8) + 1); // two passes and the third's first tick
    Written expected;
    for (uint64_t pass = 0; pass < 2; ++pass) {
        // Tick 4 of one pass is tick 0 of the next, so the passes start at 0, 4 and 8. No All
        // Notes Off is expected between them, and the position wraps to 0.
        const uint64_t s = 4 * pass;
        expected.push_back({At(s), {0x90, 60, 100}});
        expected.push_back({At(s + 2), {0x80, 60, 0}});
        expected.push_back({At(s + 2), {0x90, 64, 90}});
        expected.push_back({At(s + 3), {0x80, 64, 0}});
    }
    expected.push_back({At(8), {0x90, 60, 100}});
    EXPECT_EQ(output.written, expected);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.GetPosition(), 0u);
}

TEST_F(Player, ChangesTempoAtTheNextTick) {
    ASSERT_EQ(player.Play(TwoNotes(), 0, false), MidiResult::Ok);
    // One nanosecond short of tick 1, so the tick under way keeps its old length and tick 1 still
    // falls at At(1).
    output.Advance(At(1) - 1); // within tick 0 at 120
    player.SetTempo(240);
    Run(5);
    // From tick 1 on, ticks last half as long.
    const uint64_t tick1 = At(1);
    const Written expected = {{At(0), {0x90, 60, 100}},
                              {tick1 + At(1, 240), {0x80, 60, 0}},
                              {tick1 + At(1, 240), {0x90, 64, 90}},
                              {tick1 + At(2, 240), {0x80, 64, 0}},
                              {tick1 + At(3, 240), kAllNotesOff1}};
    EXPECT_EQ(output.written, expected);
    EXPECT_EQ(player.GetTempo(), 240u);
}

TEST_F(Player, StopSilencesTheSoundingNotesAndItsChannels) {
    // The mask 0b110 has bits 1 and 2 set, which gives B1 and B2 for the closing messages. Both
    // note-offs lie two messages after their note-ons.
    ASSERT_EQ(player.Play(Make({{0, {0x91, 60, 100}},
                                {0, {0x92, 62, 100}},
                                {8, {0x81, 60, 0}, 2},
                                {8, {0x82, 62, 0}, 2}},
                               10, 0b110),
                          0, false),
              MidiResult::Ok);
    output.Advance(kPeriod);
    // The stop takes effect in the next advance, which begins at kPeriod. The sounding notes get
    // their note-offs there, ahead of tick 8, then the channels are silenced; the later run must
    // add nothing.
    player.Stop();
    output.Advance(kPeriod);
    Run(5);
    const Written expected = {{0, {0x91, 60, 100}},      {0, {0x92, 62, 100}},
                              {kPeriod, {0x81, 60, 0}},  {kPeriod, {0x82, 62, 0}},
                              {kPeriod, {0xB1, 123, 0}}, {kPeriod, {0xB2, 123, 0}}};
    EXPECT_EQ(output.written, expected);
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(Player, StartsAtATickWithoutTheNoteOffsOfEarlierNotes) {
    // The start tick becomes moment 0, so tick 3 falls at At(1) and the end at At(2). The note-off
    // of C4 at tick 2 is left out because its note-on lies before the start.
    ASSERT_EQ(player.Play(TwoNotes(), 2, false), MidiResult::Ok);
    Run(10);
    const Written expected = {{0, {0x90, 64, 90}}, {At(1), {0x80, 64, 0}}, {At(2), kAllNotesOff1}};
    EXPECT_EQ(output.written, expected);
}

TEST_F(Player, ANewStartSilencesTheOneBefore) {
    ASSERT_EQ(player.Play(TwoNotes(), 0, false), MidiResult::Ok);
    // C4 is still sounding at tick 1, so the second start must first write its note-off and All
    // Notes Off, and then the new note-on, all at the same moment.
    output.Advance(At(1));
    ASSERT_EQ(player.Play(TwoNotes(), 0, false), MidiResult::Ok);
    output.Advance(At(1));
    const Written expected = {{At(0), {0x90, 60, 100}},
                              {At(1), {0x80, 60, 0}},
                              {At(1), kAllNotesOff1},
                              {At(1), {0x90, 60, 100}}};
    EXPECT_EQ(output.written, expected);
}

TEST_F(Player, RefusesNothingToPlayAndTellsTheOutputsReason) {
    EXPECT_EQ(player.Play(CPerformance{}, 0, false), MidiResult::InvalidParam);
    // The start must lie below the length: tick 4 of a performance of four ticks leaves nothing to
    // play.
    EXPECT_EQ(player.Play(TwoNotes(), 4, false), MidiResult::InvalidParam);
    output.refusal = MidiResult::NotReady;
    EXPECT_EQ(player.Play(TwoNotes(), 0, false), MidiResult::NotReady);
    EXPECT_FALSE(player.IsPlaying());
}

TEST(PlayingDevice, NeedsAnOutputThatTimesItsMessagesAndAnIdleOne) {
    test::VirtualRig rig;
    EXPECT_FALSE(rig.out.BeginPlaying());
    ASSERT_TRUE(rig.out.OpenByName("Cable"));
    EXPECT_FALSE(rig.out.BeginPlaying());
    EXPECT_EQ(rig.out.GetLastErrorText(), "This output can't play in time; choose a JACK output.");
    // A refused BeginPlaying must leave the device usable for SysEx.
    EXPECT_TRUE(rig.out.QueueSysex(std::vector<uint8_t>{0xF0, 0x7E, 0xF7}));
}

} // namespace
