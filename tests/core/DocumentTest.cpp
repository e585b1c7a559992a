/*
 * Checks the editing rules of a document held in memory: its songs with their steps, its parts
 * with their tracks and events, and the system block. The tests build small contents by hand,
 * apply an edit and compare what is left, so a refused edit is told by its result and by data that
 * did not change. Two numbers recur: there are 100 songs and 100 parts, which makes 100 the first
 * index out of range, and a beat is 96 units of event time.
 */
#include "model/Mmt8Document.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

CMmt8Song SongWithSteps(std::initializer_list<CMmt8Step> steps) {
    CMmt8Song song;
    song.steps = steps;
    return song;
}

using test::At;

} // namespace

TEST(Document, ResetGivesTheInitDataAndAnEmptyMemory) {
    CMmt8Document document;
    // One change of each kind is made first, so that Reset has something to undo in the parts, the
    // songs, the system block and the modified flag.
    document.parts[3].beatCount = 4;
    document.songs[5].AppendStep(1, 1);
    document.systemBlock[300] = 0x55;
    document.SetModified(true);
    document.Reset();
    const auto init = GetInitData();
    EXPECT_TRUE(std::equal(init.begin(), init.end(), document.systemBlock.begin()));
    // The comparison with GetInitData would pass whatever that returned, so two bytes are also
    // checked against fixed values.
    EXPECT_EQ(document.systemBlock[456], 0x06);
    EXPECT_EQ(document.systemBlock[480], 'S');
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.parts[3], CMmt8Part());
    EXPECT_EQ(document.songs[5], CMmt8Song());
}

TEST(Document, InsertStepAppendsANewStepOrDuplicatesTheOneAtThePosition) {
    CMmt8Document document;
    // In an empty song position 0 is also the end, so a new step is appended: part 0 with all
    // eight tracks on.
    ASSERT_TRUE(document.InsertStep(0, 0));
    EXPECT_EQ(document.songs[0].steps, (std::vector<CMmt8Step>{{0, 255}}));

    document.songs[1] = SongWithSteps({{1, 1}, {2, 2}, {3, 3}});
    ASSERT_TRUE(document.InsertStep(1, 1));
    EXPECT_EQ(document.songs[1].steps, (std::vector<CMmt8Step>{{1, 1}, {2, 2}, {2, 2}, {3, 3}}));

    document.songs[2] = SongWithSteps({{1, 1}, {2, 2}, {3, 3}});
    // With 3 steps the positions 0 to 2 duplicate and 3 appends; 4 and -1 are refused.
    EXPECT_FALSE(document.InsertStep(2, 4));
    EXPECT_FALSE(document.InsertStep(2, -1));
    ASSERT_TRUE(document.InsertStep(2, 3));
    EXPECT_EQ(document.songs[2].steps.back(), (CMmt8Step{0, 255}));

    // 255 steps are the most a song takes, and a refused insert leaves the list as it was.
    document.songs[3].steps.assign(255, CMmt8Step{7, 7});
    EXPECT_FALSE(document.InsertStep(3, 0));
    EXPECT_EQ(document.songs[3].steps.size(), 255u);
    EXPECT_FALSE(document.InsertStep(100, 0));
}

TEST(Document, StepEditsRefuseWhatIsOutOfBounds) {
    CMmt8Document document;
    // Part numbers run from 0 to 99, so these two steps sit at the ends and each can move in one
    // direction only.
    document.songs[0] = SongWithSteps({{99, 255}, {0, 255}});
    EXPECT_FALSE(document.ChangeStepPart(0, 0, +1));
    EXPECT_FALSE(document.ChangeStepPart(0, 1, -1));
    EXPECT_FALSE(document.ChangeStepPart(0, 2, +1));
    EXPECT_TRUE(document.ChangeStepPart(0, 0, -1));
    EXPECT_EQ(document.songs[0].steps[0].partNumber, 98);

    EXPECT_FALSE(document.DeleteStep(0, 2));
    EXPECT_TRUE(document.DeleteStep(0, 0));
    EXPECT_EQ(document.songs[0].steps, (std::vector<CMmt8Step>{{0, 255}}));
    // Position -1 stands for all steps and succeeds even when there are none, but the song number
    // still has to be valid.
    EXPECT_TRUE(document.DeleteStep(1, -1)) << "all steps of an empty song";
    EXPECT_FALSE(document.DeleteStep(100, -1));
}

TEST(Document, ValueSettersKeepTheirRanges) {
    // A tempo outside 20 to 255 becomes 120 and is not moved to the nearest limit: 19 gives 120,
    // not 20.
    struct {
        uint32_t value;
        uint8_t tempo;
    } tempos[] = {{19, 120}, {256, 120}, {20, 20}, {255, 255}, {0, 120}};
    for (const auto& c : tempos) {
        CMmt8Song song;
        song.SetTempo(c.value);
        EXPECT_EQ(song.tempo, c.tempo) << c.value;
    }
    // The value is cut to its low byte before the range check: 0x110 becomes 0x10, which is
    // channel 16, while 17 is out of range and gives 0.
    struct {
        uint32_t value;
        uint8_t channel;
    } channels[] = {{17, 0}, {16, 16}, {0x110, 16}, {0, 0}, {1, 1}};
    for (const auto& c : channels) {
        CMmt8Track track;
        track.SetChannel(c.value);
        EXPECT_EQ(track.channel, c.channel) << c.value;
    }
    // Names are cut to 14 characters and lose white space at the end, but keep it at the start.
    struct {
        const char* text;
        const char* name;
    } names[] = {{"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMN"},
                 {"AB   ", "AB"},
                 {" NO SONG NAME ", " NO SONG NAME"},
                 {"A\t\r\n\v\f", "A"},
                 {"", ""}};
    for (const auto& c : names)
        EXPECT_EQ(MakeName(c.text), c.name) << c.text;
}

TEST(Document, MaskTexts) {
    // Bit 0 stands for track 1: 5 has bits 0 and 2 set, which gives tracks 1 and 3, and 0x81 gives
    // 1 and 8. Each number is followed by a space, the last one too.
    CMmt8Song song = SongWithSteps({{0, 0}, {0, 255}, {0, 5}, {0, 0x81}});
    EXPECT_EQ(song.GetStepMaskText(0), "None");
    EXPECT_EQ(song.GetStepMaskText(1), "All");
    EXPECT_EQ(song.GetStepMaskText(2), "1 3 ");
    EXPECT_EQ(song.GetStepMaskText(3), "1 8 ");
}

TEST(Document, SettingTheBeatCountCutsTheTracks) {
    CMmt8Part part;
    part.beatCount = 4;
    part.tracks[0].events = {At(CMmt8Event::Note(0, 60, 100, 100), 150),
                             At(CMmt8Event::Control(0, 7, 1), 192),
                             At(CMmt8Event::Note(0, 61, 100, 10), 300)};
    // Two beats end at 192. The note at 150 would sound until 250, so its duration is cut to 192 -
    // 150 = 42; the event at exactly 192 is already outside and goes, as does the one at 300.
    part.SetBeatCount(2);
    ASSERT_EQ(part.tracks[0].events.size(), 1u);
    EXPECT_EQ(part.tracks[0].events[0].GetDuration(), 42);
    EXPECT_EQ(part.beatCount, 2u);

    part.tracks[1].events = {At(CMmt8Event::Note(0, 60, 100, 100), 65000)};
    // 700 beats would end at 67200, more than a 16-bit time can hold. Wrapped round, that end
    // would be 1664 and the note at 65000 would be lost.
    part.SetBeatCount(700);
    EXPECT_EQ(part.tracks[1].events.size(), 1u) << "beyond 682 beats no time is cut";
    part.SetBeatCount(0);
    EXPECT_TRUE(part.tracks[0].events.empty());
    EXPECT_TRUE(part.tracks[1].events.empty());
}

TEST(Document, TheBeatCountFollowsTheLastEvent) {
    CMmt8Part part;
    // The stored length is set to 5 to show that neither ComputeBeatCount nor IsEmpty goes by it.
    part.beatCount = 5;
    EXPECT_EQ(part.ComputeBeatCount(), 0u);
    EXPECT_TRUE(part.IsEmpty());
    // Time 95 is the last one inside the first beat, so the count is 1; the event at 96 on another
    // track below opens the second.
    part.tracks[2].events = {At(CMmt8Event::Note(0, 60, 100, 5000), 95)};
    EXPECT_EQ(part.ComputeBeatCount(), 1u) << "a note's duration does not count";
    part.tracks[5].events = {At(CMmt8Event::Program(0, 1), 96)};
    EXPECT_EQ(part.ComputeBeatCount(), 2u);
}

TEST(Document, ShiftingStopsAtTheFirstTimeOutOfRange) {
    CMmt8Track track;
    track.events = {At(CMmt8Event::Program(0, 1), 10), At(CMmt8Event::Program(0, 2), 10, false),
                    At(CMmt8Event::Program(0, 3), 20)};
    EXPECT_TRUE(track.ShiftTimes(-10));
    EXPECT_EQ(track.events[2].time, 10);
    // The first event is at 0 by now, so the shift fails before anything has moved.
    EXPECT_FALSE(track.ShiftTimes(-5));
    EXPECT_EQ(track.events[0].time, 0) << "the first event would go below 0 and stays";

    CMmt8Track late;
    late.events = {At(CMmt8Event::Program(0, 1), 100), At(CMmt8Event::Program(0, 2), 65500),
                   At(CMmt8Event::Program(0, 3), 65500, false)};
    // The shift is not undone on failure: 100 has already become 200 when 65500 + 100 passes 65535
    // and stops the loop.
    EXPECT_FALSE(late.ShiftTimes(100));
    EXPECT_EQ(late.events[0].time, 200);
    EXPECT_EQ(late.events[1].time, 65500);
    EXPECT_TRUE(late.events[1].hasTime);
    EXPECT_TRUE(CMmt8Track().ShiftTimes(5));
}

TEST(Document, ARangeOfATrackInTimeOrderIsTheOneAScanFinds) {
    CMmt8Track source;
    // Times that repeat at the edges of the ranges are where a search by halves could start or
    // stop one event off. The mask keeps the program number within 7 bits.
    for (uint16_t time : {0, 0, 96, 96, 97, 400, 400, 65534})
        source.events.push_back(At(CMmt8Event::Program(0, time & 0x7F), time));
    // Among them are a range between two events, 1 to 95, and ranges that reach the largest 16-bit
    // time.
    const std::pair<uint16_t, uint16_t> ranges[] = {{0, 0},    {0, 1},  {0, 96},      {96, 97},
                                                    {96, 400}, {1, 95}, {401, 65535}, {0, 65535}};
    for (const auto& [from, to] : ranges) {
        CMmt8Track scanned;
        CMmt8Track halved;
        // The last argument promises that the source is in time order, which allows a search by
        // halves; without it the events are scanned. The results must agree as well as the copied
        // events.
        EXPECT_EQ(scanned.CopyRange(source, from, to), halved.CopyRange(source, from, to, true));
        EXPECT_EQ(scanned, halved) << from << ".." << to;
    }
}

TEST(Document, CopyingARangeRebasesItsTimes) {
    CMmt8Part source;
    source.SetName("SRC");
    source.tracks[0].channel = 3;
    source.tracks[0].events = {At(CMmt8Event::Note(0, 60, 100, 10), 50),
                               At(CMmt8Event::Note(0, 62, 100, 10), 200),
                               At(CMmt8Event::Note(0, 64, 100, 10), 200, false),
                               At(CMmt8Event::Note(0, 65, 100, 10), 400)};
    CMmt8Part target;
    target.tracks[1].events = {At(CMmt8Event::Program(0, 9), 0)};
    // Only the two events at 200 lie in the range, and they move to 200 - 192 = 8. The second
    // still has no time of its own.
    ASSERT_TRUE(target.CopyFrom(source, 0x01, 192, 384));
    ASSERT_EQ(target.tracks[0].events.size(), 2u);
    EXPECT_EQ(target.tracks[0].events[0].time, 8);
    EXPECT_TRUE(target.tracks[0].events[0].hasTime);
    EXPECT_FALSE(target.tracks[0].events[1].hasTime);
    EXPECT_EQ(target.tracks[0].channel, 3);
    EXPECT_EQ(target.tracks[1].events.size(), 1u) << "tracks outside the mask stay";
    // The length follows the last event copied, at 8, and not the two beats the range spans.
    EXPECT_EQ(target.beatCount, 1u);
    EXPECT_EQ(target.name, "SRC");
    // Mask 0x02 picks the second track, which is empty in the source, so there is nothing to copy.
    EXPECT_FALSE(target.CopyFrom(source, 0x02, 0, 1000));

    CMmt8Event* found = source.tracks[0].FindNote(0, 62);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->time, 200);
    EXPECT_EQ(source.tracks[0].FindNote(1, 62), nullptr);
}

TEST(Document, ClearingTakesExactlyWhatIsNamed) {
    // Parts 0..4 hold a note on every track, each with a channel.
    CMmt8Document document;
    // Channel, note and time depend on the track or the part, so that clearing the wrong one would
    // show.
    for (uint32_t part = 0; part < 5; ++part) {
        document.parts[part].SetName("PART " + std::to_string(part));
        document.parts[part].beatCount = 4;
        for (uint32_t track = 0; track < kTrackCount; ++track) {
            document.parts[part].tracks[track].SetChannel(track + 1);
            document.parts[part].tracks[track].AppendEvent(
                At(CMmt8Event::Note(0, static_cast<uint8_t>(60 + track), 100, 10),
                   static_cast<uint16_t>(part)));
        }
    }
    const auto filled = document.parts;
    const CMmt8Track empty;

    document.ClearPart(100);
    document.ClearTrack(0, 8);
    document.ClearTrack(100, 0);
    EXPECT_EQ(document.parts, filled) << "out of range: nothing changes";

    document.ClearTrack(0, 2);
    for (uint32_t track = 0; track < kTrackCount; ++track)
        EXPECT_EQ(document.parts[0].tracks[track], track == 2 ? empty : filled[0].tracks[track]);
    EXPECT_EQ(document.parts[0].name, filled[0].name) << "the part keeps its name and length";
    EXPECT_EQ(document.parts[0].beatCount, filled[0].beatCount);

    document.ClearTrack(1, kAll);
    // A cleared track loses its channel along with its events.
    for (const CMmt8Track& track : document.parts[1].tracks)
        EXPECT_EQ(track, empty);
    EXPECT_EQ(document.parts[1].beatCount, filled[1].beatCount);

    document.ClearPart(3);
    // Unlike ClearTrack, ClearPart also takes the name and the length.
    EXPECT_EQ(document.parts[3], CMmt8Part());
    EXPECT_EQ(document.parts[4], filled[4]);

    document.ClearPart(kAll);
    for (const CMmt8Part& part : document.parts)
        EXPECT_EQ(part, CMmt8Part());
}

TEST(Document, AssigningPartsToASong) {
    CMmt8Document document;
    const uint32_t parts[] = {4, 2, 9};
    // A tempo of 0 is out of range, and assigning parts replaces it with 120.
    document.songs[7].tempo = 0;
    document.AssignParts(7, "VERSE", parts);
    EXPECT_EQ(document.songs[7].name, "VERSE");
    EXPECT_EQ(document.songs[7].tempo, 120);
    EXPECT_EQ(document.songs[7].steps, (std::vector<CMmt8Step>{{4, 255}, {2, 255}, {9, 255}}));
    // An empty name keeps the old one, whereas an empty list of parts does remove the steps.
    document.AssignParts(7, "", std::span<const uint32_t>());
    EXPECT_EQ(document.songs[7].name, "VERSE");
    EXPECT_TRUE(document.songs[7].steps.empty());
}
