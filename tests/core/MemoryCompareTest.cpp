/*
 * Tests the comparison of two memories, both as text and as data. Most cases change one thing in a
 * copy of a small memory and expect the exact report, or none where the change has no meaning for
 * the music. Another group sends both sides through the dump loader with a few image bytes
 * altered, to separate what the device writes for itself from real settings. The position format
 * used in the reports is tested on its own at the end.
 */
#include "model/MemoryCompare.h"
#include "model/ImageCodec.h"
#include "model/ImageLayout.h"
#include "model/Mmt8Document.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Part 00 with notes on two tracks, part 01, and song 00 playing both.
CMmt8Document Memory() {
    CMmt8Document document;
    CMmt8Part& part = document.parts[0];
    part.SetName("BASS");
    part.beatCount = 8;
    for (uint16_t beat = 0; beat < 8; ++beat) {
        // Track 1 gets one event for each beat, so event n lies at tick n * 96. Cases below pick
        // events by index and rely on this.
        part.tracks[0].AppendEvent(test::At(CMmt8Event::Note(0, 60, 100, 40), beat * 96));
        part.tracks[1].AppendEvent(test::At(CMmt8Event::Note(1, 36, 90, 40), beat * 96));
        // Shares the tick of the note before it and so carries no time of its own. Track 2 thus
        // holds pairs: events 2n and 2n + 1 belong to beat n, 16 events in all.
        part.tracks[1].AppendEvent(test::At(CMmt8Event::Control(1, 7, 100), beat * 96, false));
    }
    document.parts[1].SetName("LEAD");
    document.parts[1].beatCount = 2;
    document.parts[1].tracks[7].AppendEvent(test::At(CMmt8Event::Program(2, 5), 0));
    CMmt8Song& song = document.songs[0];
    song.SetName("MY SONG");
    song.SetTempo(120);
    song.AppendStep(0, 0xFF);
    song.AppendStep(1, 0x03);
    song.AppendStep(0, 0x01);
    return document;
}

// The document as the device would send it: image bytes changed, then loaded as a dump.
CMmt8Document AsDump(const CMmt8Document& document,
                     const std::function<void(std::vector<uint8_t>&)>& change) {
    // The change is made to the plain image, before packing, so that offsets from ImageLayout.h
    // apply directly. Going through the loader afterwards means the comparison sees what a user
    // would get from a received dump.
    std::vector<uint8_t> image = document.EncodeImage();
    change(image);
    std::vector<uint8_t> dump(std::begin(kDumpHeader), std::end(kDumpHeader));
    const std::vector<uint8_t> packed = Pack7Bit(image);
    dump.insert(dump.end(), packed.begin(), packed.end());
    dump.push_back(0xF7);
    CMmt8Document loaded;
    std::string message;
    // A failed load is reported here, with its message, and the document is returned all the same.
    EXPECT_TRUE(LoadSysexData(loaded, dump, message)) << message;
    return loaded;
}

} // namespace

TEST(MemoryCompare, EachKindOfDifferenceIsNamed) {
    // An empty report stands for no difference, and the loop below also expects Same() to be true
    // for it.
    struct Case {
        const char* what;
        std::function<void(CMmt8Document&)> change;
        const char* report;
    };
    const Case cases[] = {
        {"nothing", [](CMmt8Document&) {}, ""},
        {"a part's name", [](auto& d) { d.parts[0].SetName("BASS 2"); },
         "Part 00 \"BASS\"\n  name: \"BASS\" -> \"BASS 2\"\n"},
        {"a part's beats", [](auto& d) { d.parts[1].beatCount = 4; },
         "Part 01 \"LEAD\"\n  beats: 2 -> 4\n"},
        {"a track's channel", [](auto& d) { d.parts[0].tracks[2].SetChannel(10); },
         "Part 00 \"BASS\"\n  track 3: channel Unchanged -> 10\n"},
        {"an event changed in bar 2",
         [](auto& d) {
             // Event 5 lies at tick 480. A bar has 384 ticks, which leaves 96, one beat: bar 2,
             // beat 2, tick 0.
             d.parts[0].tracks[0].events[5] = test::At(CMmt8Event::Note(0, 62, 100, 40), 480);
         },
         "Part 00 \"BASS\"\n  track 1: events 1 changed, first at 2:2:0\n"},
        {"an event added between two others",
         [](auto& d) {
             auto& events = d.parts[0].tracks[0].events;
             // Tick 300 falls between events 3 and 4, at 288 and 384. The four events behind it
             // move up by one index, yet a single addition is expected, so events must not be
             // compared index by index. 300 is three beats and 12 ticks, hence 1:4:12.
             events.insert(events.begin() + 4, test::At(CMmt8Event::Note(0, 64, 80, 10), 300));
         },
         "Part 00 \"BASS\"\n  track 1: events 1 added, first at 1:4:12\n"},
        {"an event added at the same tick",
         [](auto& d) {
             auto& events = d.parts[0].tracks[1].events;
             // Goes between the note and the control of beat 0. It shares their tick and has no
             // time of its own, so the pair around it stays as it was.
             events.insert(events.begin() + 1, test::At(CMmt8Event::Aftertouch(1, 9), 0, false));
         },
         "Part 00 \"BASS\"\n  track 2: events 1 added, first at 1:1:0\n"},
        {"events removed and changed in two places",
         [](auto& d) {
             auto& events = d.parts[0].tracks[1].events;
             // Removes events 14 and 15, the pair of the last beat. The note changed next is that
             // of beat 1 at tick 96, and the report gives the earlier of the two places, 1:2:0.
             events.erase(events.begin() + 14, events.end());
             events[2] = test::At(CMmt8Event::Note(1, 38, 90, 40), 96);
         },
         "Part 00 \"BASS\"\n  track 2: events 2 removed, 1 changed, first at 1:2:0\n"},
        {"two events swapped at one tick",
         [](auto& d) {
             auto& events = d.parts[0].tracks[1].events;
             std::swap(events[6], events[7]);
             // The written time belongs to the first event at a tick, not to the event itself, so
             // the flags are set again after the swap. Events 6 and 7 are the pair at tick 288,
             // which is 1:4:0.
             events[6].hasTime = true;
             events[7].hasTime = false;
         },
         "Part 00 \"BASS\"\n  track 2: events 2 changed, first at 1:4:0\n"},
        {"a part only in the second", [](auto& d) { d.parts[5] = d.parts[1]; },
         "Part 05 \"LEAD\"\n  only in B.syx\n"},
        {"a part only in the first", [](auto& d) { d.ClearPart(1); },
         "Part 01 \"LEAD\"\n  only in A.syx\n"},
        {"a song's name and tempo",
         [](auto& d) {
             d.songs[0].SetName("YOUR SONG");
             d.songs[0].SetTempo(96);
         },
         "Song 00 \"MY SONG\"\n  name: \"MY SONG\" -> \"YOUR SONG\"\n  tempo: 120 -> 96\n"},
        {"a step changed", [](auto& d) { d.songs[0].steps[1].trackMask = 0x07; },
         "Song 00 \"MY SONG\"\n  steps: 3 -> 3, 1 changed, first at step 2\n"},
        {"a step added", [](auto& d) { d.songs[0].AppendStep(1, 0xFF); },
         "Song 00 \"MY SONG\"\n  steps: 3 -> 4, 1 added, first at step 4\n"},
        {"a song only in the second", [](auto& d) { d.songs[99] = d.songs[0]; },
         "Song 99 \"MY SONG\"\n  only in B.syx\n"},
        {"device settings",
         [](auto& d) {
             // Flipping a bit makes the byte differ whatever it held. Bytes 480 and 481 are
             // neighbours and must be reported as one range.
             d.systemBlock[250] ^= 1;
             d.systemBlock[480] ^= 1;
             d.systemBlock[481] ^= 1;
         },
         "System block: bytes 250, 480-481 differ\n"},
        {"what an empty part holds besides", [](auto& d) { d.parts[9].SetName("UNUSED"); }, ""},
        {"what an empty song holds besides", [](auto& d) { d.songs[9].SetTempo(90); }, ""},
        {"whether the first event's time is written",
         [](auto& d) { d.parts[0].tracks[0].events[0].hasTime = false; }, ""},
    };
    const CMmt8Document first = Memory();
    for (const Case& c : cases) {
        // Built anew for each case, while the first memory stays unchanged throughout.
        CMmt8Document second = Memory();
        c.change(second);
        const MemoryComparison comparison = CompareMemories(first, second);
        EXPECT_EQ(DescribeComparison(comparison, "A.syx", "B.syx"), c.report) << c.what;
        EXPECT_EQ(comparison.Same(), *c.report == '\0') << c.what;
    }
}

TEST(MemoryCompare, TheComparisonHoldsBothSides) {
    CMmt8Document second = Memory();
    second.parts[0].tracks[1].SetChannel(3);
    // Takes away the control of the last beat, at tick 7 * 96 = 672.
    second.parts[0].tracks[1].events.pop_back();
    // The first memory is a temporary that is gone after this statement, so what is read from the
    // comparison below must not refer back to it.
    const MemoryComparison comparison = CompareMemories(Memory(), second);
    ASSERT_EQ(comparison.parts.size(), 1u);
    const PartDifference& part = comparison.parts[0];
    EXPECT_EQ(part.presence, Presence::Both);
    ASSERT_EQ(part.tracks.size(), 1u);
    // Tracks count from 0 in the data and from 1 in the text: this one would be reported as track
    // 2.
    EXPECT_EQ(part.tracks[0].track, 1u);
    // 0 is the channel of a track that was never given one, shown as "Unchanged" in the report.
    EXPECT_EQ(part.tracks[0].firstChannel, 0);
    EXPECT_EQ(part.tracks[0].secondChannel, 3);
    // In order: added, removed, changed, and the tick of the first difference. With the sides
    // exchanged, the removed event below counts as an added one at the same tick.
    EXPECT_EQ(part.tracks[0].events, (ListChanges{0, 1, 0, 7 * 96}));
    // Each side compared with itself and the other way round.
    EXPECT_TRUE(CompareMemories(second, second).Same());
    EXPECT_EQ(CompareMemories(second, Memory()).parts[0].tracks[0].events,
              (ListChanges{1, 0, 0, 7 * 96}));
}

TEST(MemoryCompare, BytesTheDeviceWritesItselfAreNoDifference) {
    const CMmt8Document memory = Memory();
    // The unchanged side passes through the loader as well, so anything loading itself does to a
    // memory is the same on both sides.
    const CMmt8Document sent = AsDump(memory, [](std::vector<uint8_t>&) {});
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
    };
    const Case cases[] = {
        {"the current song", [](auto& i) { i[kCurrentSongField] = 0x63; }},
        {"bytes behind the last record",
         [](auto& i) {
             // Seven more bytes after the records, without moving the end address or any pointer.
             i.insert(i.end(), {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE});
         }},
        {"stale low bytes of empty pointer entries",
         [](auto& i) {
             i[PartPointerEntry(50) + 1] = 0x42;
             i[SongPointerEntry(7) + 1] = 0x99;
         }},
        {"stale copies of the free memory",
         [](auto& i) {
             // Index 1 is the second copy of each field; the wrong end address below is made in
             // the first copy.
             for (size_t at : {kFreeStartFields[1], kFreeLengthFields[1]})
                 i[at] ^= 0x10;
         }},
        {"a wrong end address", [](auto& i) { i[kFreeStartFields[0]] ^= 0x01; }},
    };
    for (const Case& c : cases) {
        const MemoryComparison comparison = CompareMemories(sent, AsDump(memory, c.change));
        EXPECT_TRUE(comparison.Same()) << c.what << ":\n"
                                       << DescribeComparison(comparison, "sent", "received");
    }
    // The neighbours of the device's own bytes are settings and do count.
    const MemoryComparison setting =
        CompareMemories(sent, AsDump(memory, [](auto& i) { i[kCurrentSongField + 1] ^= 1; }));
    EXPECT_EQ(setting.systemBytes, std::vector<uint32_t>{kCurrentSongField + 1});
}

TEST(MemoryCompare, BarBeatTick) {
    // A beat has 96 ticks and a bar four beats; bars and beats count from 1, ticks from 0. For the
    // last 16-bit tick, 65535 = 170 * 384 + 255 and 255 = 2 * 96 + 63, which gives 171:3:63.
    const std::pair<uint32_t, const char*> cases[] = {{0, "1:1:0"},   {95, "1:1:95"},
                                                      {96, "1:2:0"},  {383, "1:4:95"},
                                                      {384, "2:1:0"}, {65535, "171:3:63"}};
    for (const auto& [tick, text] : cases)
        EXPECT_EQ(BarBeatTick(tick), text) << tick;
}
