/*
 * Tests how notes travel over the clipboard: the exact bytes of one note, a random round trip, and
 * blocks that hold unwanted events or are incomplete. MakeNotesClipboard turns a clip, a list of
 * notes for each track, into a length-prefixed block, and ReadNotesClipboard fills a clip from it.
 * One test builds its block by hand with CStream, since a clip cannot hold a ninth track.
 */
#include "model/NoteClipboard.h"
#include "streams/Stream.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using test::At;

TEST(NoteClipboard, BytesOfOneNote) {
    NoteClip clip;
    clip[1].push_back(At(CMmt8Event::Note(3, 60, 100, 48), 0, false));
    const ClipboardData data = MakeNotesClipboard(clip);
    // The leading 20 does not count its own four bytes: 4 for the item count, 1 for the track, 4
    // for the event count, 4 for the block size and 7 for the note.
    EXPECT_EQ(data.format, "Orvane_Notes");
    // Length 20; one track item: track 2, one event, a block of 7 bytes: the note with its time.
    EXPECT_EQ(data.bytes, test::Bytes({20, 0, 0, 0, 1, 0,    0, 0, 1,    1,    0,    0,
                                       0,  7, 0, 0, 0, 0xBC, 0, 0, 0x64, 0x03, 0x00, 0x30}));
    NoteClip read;
    std::string message;
    ASSERT_TRUE(ReadNotesClipboard(data.bytes, read, message));
    ASSERT_EQ(read[1].size(), 1u);
    // The note went in without a time flag and comes back with one, because the clipboard writes
    // the time with each note.
    EXPECT_EQ(read[1][0], At(CMmt8Event::Note(3, 60, 100, 48), 0, true));
}

TEST(NoteClipboard, RoundTripKeepsEveryNoteOnItsTrack) {
    std::mt19937 random(7);
    NoteClip clip;
    // Every second track is left empty, so a note that lands on a neighbouring track shows up.
    for (uint32_t t = 0; t < kTrackCount; t += 2) {
        uint16_t time = 0;
        for (int i = 0; i < 50; ++i) {
            // Steps of 0 to 199 keep the notes in time order and allow several at one tick. Fifty
            // steps reach 9950 at most, well inside 16 bits.
            time = static_cast<uint16_t>(time + random() % 200);
            clip[t].push_back(At(CMmt8Event::Note(static_cast<uint8_t>(random() % 16),
                                                  static_cast<uint8_t>(random() % 128),
                                                  static_cast<uint8_t>(1 + random() % 127),
                                                  static_cast<uint16_t>(random())),
                                 time));
        }
    }
    NoteClip read;
    std::string message;
    ASSERT_TRUE(ReadNotesClipboard(MakeNotesClipboard(clip).bytes, read, message));
    EXPECT_EQ(read, clip);
}

TEST(NoteClipboard, OnlyNotesOfTheEightTracksAreRead) {
    CStream payload;
    CByteBuffer events;
    At(CMmt8Event::Note(0, 70, 1, 1), 500).WriteImage(events, true);
    At(CMmt8Event::Control(0, 7, 1), 0).WriteImage(events, true);
    At(CMmt8Event::Note(0, 71, 1, 1), 0).WriteImage(events, true);
    CByteBuffer other;
    At(CMmt8Event::Note(0, 72, 1, 1), 0).WriteImage(other, true);
    // Two items: track 0 with three events, one of them a control and the notes out of order, then
    // index 8, one past the last track.
    payload.PutU32(2).PutU8(0).PutU32(3).PutBlob(events).PutU8(8).PutU32(1).PutBlob(other);
    const ClipboardData data = MakeClipboardBlock(kNotesClipboardFormat, payload);
    NoteClip read;
    std::string message;
    ASSERT_TRUE(ReadNotesClipboard(data.bytes, read, message));
    ASSERT_EQ(read[0].size(), 2u); // in time order
    EXPECT_EQ(read[0][0].GetNote(), 71);
    EXPECT_EQ(read[0][1].GetNote(), 70);
    for (uint32_t t = 1; t < kTrackCount; ++t)
        EXPECT_TRUE(read[t].empty());
}

TEST(NoteClipboard, ACutBlockReadsNothing) {
    NoteClip clip;
    clip[0] = {At(CMmt8Event::Note(0, 60, 100, 48), 0), At(CMmt8Event::Note(0, 62, 90, 48), 96)};
    clip[5] = {At(CMmt8Event::Note(0, 64, 80, 48), 48)};
    const std::vector<uint8_t> bytes = MakeNotesClipboard(clip).bytes;
    for (size_t n = 0; n < bytes.size(); ++n) {
        NoteClip read;
        // A leftover note shows that a refused read empties the clip and does not just leave it
        // alone.
        read[3].push_back(CMmt8Event::Note(0, 1, 1, 1));
        std::string message;
        EXPECT_FALSE(ReadNotesClipboard({bytes.data(), n}, read, message)) << n;
        EXPECT_EQ(read, NoteClip{});
        EXPECT_EQ(message, "The notes on the clipboard are cut short: nothing was pasted.");
    }
    // An event count beyond its block reads what the block holds.
    std::vector<uint8_t> overcounted = bytes;
    // Offset 9 follows the length, the item count and the track number (4 + 4 + 1). It is the low
    // byte of the first event count, which goes from 2 to 200 while the block size stays right.
    overcounted[9] = 200;
    NoteClip read;
    std::string message;
    ASSERT_TRUE(ReadNotesClipboard(overcounted, read, message));
    EXPECT_EQ(read, clip);
}

} // namespace
