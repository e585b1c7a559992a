// Every writer of a track's events keeps the device's timed-event rule: no timed event repeats
// the time of the event before it (the device stops playing the track there).

#include "midifile/MidiImport.h"
#include "model/Clipboard.h"
#include "streams/Stream.h"
#include "tests/midifile/SmfBuilder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace test;

namespace {

// Tracks are counted from one in the text, parts and events from zero.
std::string Place(uint32_t part, uint32_t track, size_t event) {
    return "part " + std::to_string(part) + " track " + std::to_string(track + 1) + " event " +
           std::to_string(event);
}

// The tracks of the document's image, as the device reads them, that break the rule.
std::vector<std::string> RuleBreaks(const CMmt8Document& document) {
    // The check goes through the encoder and back, because a document in memory may hold repeated
    // times; what counts is the image that comes out.
    CMmt8Document read;
    read.Decode(document.EncodeImage());
    std::vector<std::string> breaks;
    for (uint32_t p = 0; p < kPartCount; ++p) {
        for (uint32_t k = 0; k < kTrackCount; ++k) {
            const auto& events = read.parts[p].tracks[k].events;
            // Starts at 1 because the first event has none before it; tracks of no or one event
            // cannot break the rule.
            for (size_t i = 1; i < events.size(); ++i) {
                // Sharing a time is allowed as long as the later event has no time of its own: 96
                // timed then 96 untimed passes, 96 timed twice is a break.
                if (events[i].hasTime && events[i].time == events[i - 1].time)
                    breaks.push_back(Place(p, k, i));
            }
        }
    }
    return breaks;
}

// Events that all ask for their time, some at the time before them.
std::vector<CMmt8Event> TimedRepeats() {
    // The times are 96, 96, 96, 200, 200, so written as they stand the events at index 1, 2 and 4
    // would break the rule.
    return {At(CMmt8Event::Note(0, 60, 100, 10), 96), At(CMmt8Event::Sysex(1, 2, 3), 96),
            At(CMmt8Event::Sysex(4, 0x80, 0x80), 96), At(CMmt8Event::Control(0, 7, 1), 200),
            At(CMmt8Event::Control(0, 7, 2), 200)};
}

// Runs a whole import by way of a real file, since the job loads from a path. The bytes must be on
// disk before LoadFile, and the options and target part are set before RunImport.
CMmt8Document Import(const std::vector<uint8_t>& file) {
    CMmt8Document document;
    TempDir dir;
    const std::string path = dir.File("rule.mid");
    WriteFile(path, file);
    CMidiImport job(document);
    job.importSysex = 1;
    job.trackMask = 0xFF;
    // Part 0 is where the tests look for the imported events.
    job.AddTargetPart(0);
    std::string message;
    // EXPECT and not ASSERT, as the ASSERT macros cannot be used in a function that returns a
    // value. After a failure the document is still returned.
    EXPECT_TRUE(job.LoadFile(path, message)) << message;
    EXPECT_TRUE(job.RunImport(message)) << message;
    return document;
}

// Format 1, so that the import does not explode it.
std::vector<uint8_t> OneTrack(const std::string& events) {
    // End of Track is appended here at delta 0, so the events passed in must not end with one.
    // With 96 ticks a quarter note, v96 in the text is one beat.
    return Join({Header(1, 1, 96), Chunk("MTrk", BytesOf(events + " v0 FF 2F v0"))});
}

// The clipboard block of one track whose events' image bytes are given as they stand.
std::vector<uint8_t> TrackBlock(const std::vector<uint8_t>& image, uint32_t count) {
    CByteBuffer blob;
    blob.Write(image.data(), static_cast<uint32_t>(image.size()));
    CStream payload;
    // The count is written separately from the image and has to agree with the number of events it
    // holds.
    payload.PutU32(1).PutU8(0).PutU32(count).PutBlob(blob);
    std::vector<uint8_t> block;
    // The block starts with the payload's size in four bytes, least significant first, the reverse
    // of a MIDI chunk's length.
    for (int shift = 0; shift < 32; shift += 8)
        block.push_back(static_cast<uint8_t>(payload.GetSize() >> shift));
    block.insert(block.end(), payload.GetData(), payload.GetData() + payload.GetSize());
    return block;
}

} // namespace

// Each writer makes a document in its own way from material that invites repeated times, and
// RuleBreaks must then find none in its image. The writers are stored as functions, so their own
// expectations run only when the loop below calls them.
TEST(TimedEventRule, EveryWriterKeepsIt) {
    struct Writer {
        const char* what;
        std::function<CMmt8Document()> write;
    };
    const Writer writers[] = {
        {"the import: a SysEx message at the time of a note",
         [] {
             // The deltas add up: the note and the SysEx are both at 96, the next note at 96 + 104
             // = 200 and the controller at 300.
             return Import(OneTrack("v96 90 3C 64  v0 F0 v4 01 02 03 F7  v104 90 43 64 "
                                    " v100 B0 07 64"));
         }},
        {"the import: two SysEx messages at one time",
         [] { return Import(OneTrack("v96 F0 v4 01 02 03 F7  v0 F0 v3 11 12 F7  v0 B0 07 01")); }},
        {"the encoder, whatever the flags say",
         [] {
             // The events are put straight into the vector, so the repeats and their flags reach
             // the encoder untouched.
             CMmt8Document document;
             document.parts[0].beatCount = 4;
             document.parts[0].tracks[0].events = TimedRepeats();
             return document;
         }},
        {"the clipboard paste of timed repeats",
         [] {
             CMmt8Document document;
             document.parts[0].beatCount = 4;
             // Two controllers, both with their time 96, then a note at 96 with it again.
             const auto image =
                 Bytes({0x87, 0x60, 0x00, 0x81, 0x00, 0x00, 0x00, 0x87, 0x60, 0x00, 0x82,
                        0x00, 0x00, 0x00, 0xBC, 0x60, 0x00, 0x40, 0x00, 0x00, 0x10});
             const uint32_t rows[] = {0};
             std::string message;
             // The image is 21 bytes, seven for each of the three events, which is the count
             // passed with it.
             EXPECT_TRUE(
                 PasteOnList(document, NodeKind::OnePart, 0, rows, TrackBlock(image, 3), message));
             return document;
         }},
        {"a decoded memory pasted whole",
         [] {
             // The repeats sit away from the first part and track; RuleBreaks walks them all, so
             // it finds them wherever the paste puts them.
             CMmt8Document source;
             source.parts[3].beatCount = 4;
             source.parts[3].tracks[2].events = TimedRepeats();
             CMmt8Document document;
             std::string message;
             const auto block = CopyFromTree(source, NodeKind::Parts, 0);
             EXPECT_TRUE(PasteOnTree(document, NodeKind::Parts, 0, block->bytes, message));
             return document;
         }},
        {"the document's operations",
         [] {
             // The bounds are picked around the two groups of times, 96 and 200: 150 lies between
             // them, 97 just after the first, and a shift of -96 takes the first group to 0.
             CMmt8Document document;
             CMmt8Part source;
             source.beatCount = 8;
             source.tracks[0].events = TimedRepeats();
             source.tracks[1].events = TimedRepeats();
             document.parts[0].CopyFrom(source, 0xFF, 96, 0xFFFF);
             document.parts[1].CopyFrom(source, 0xFF, 0, 150);
             document.parts[1].SetBeatCount(3);
             document.parts[2] = source;
             document.parts[2].tracks[0].ShiftTimes(-96);
             document.parts[2].tracks[1].Truncate(97);
             // Comes last so that it works on parts the operations above have already changed.
             document.AssignParts(0, "Song", std::vector<uint32_t>{0, 1, 2});
             return document;
         }},
    };
    // Comparing with an empty list, instead of asking for empty(), makes a failure print the place
    // of each break.
    for (const Writer& writer : writers)
        EXPECT_EQ(RuleBreaks(writer.write()), std::vector<std::string>{}) << writer.what;
}

// A packet holds three data bytes, and packets at one tick join into one message when played. So a
// second message that follows a full packet needs a time of its own, one tick later, while one
// that follows an empty slot can stay at the same tick.
TEST(TimedEventRule, TwoSysexMessagesAtOneTimeStayApart) {
    struct Case {
        const char* what;
        const char* first;
        // times[0] is the time expected of event 0 and times[1] that of event 1, as each message
        // here fits in one packet.
        std::vector<uint16_t> times; // of the second message's first packet
    };
    const Case cases[] = {
        {"a first message ending on a full packet", "v4 01 02 03 F7", {96, 97}},
        {"a first message ending on an empty slot", "v3 01 02 F7", {96, 96}},
    };
    for (const Case& c : cases) {
        // Both messages are asked for at tick 96: the second has delta 0 and the two data bytes 11
        // 12, so it leaves a slot free.
        const CMmt8Document document =
            Import(OneTrack(std::string("v96 F0 ") + c.first + " v0 F0 v3 11 12 F7"));
        const auto& events = document.parts[0].tracks[0].events;
        // Must stop the test on failure, because both events are indexed below.
        ASSERT_EQ(events.size(), 2u) << c.what;
        EXPECT_EQ(events[0].time, c.times[0]) << c.what;
        EXPECT_EQ(events[1].time, c.times[1]) << c.what;
        // Moved to 97, the second event carries its time; left at 96, it must not, or it would
        // repeat the time before it.
        EXPECT_EQ(events[1].hasTime, c.times[1] != c.times[0]) << c.what;
    }
}
