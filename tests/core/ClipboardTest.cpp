/*
 * Tests copying and pasting of parts, tracks, songs and steps as blocks of bytes. A block starts
 * with its length, followed by a count and the items. The kind of node decides which format is
 * copied; a paste puts the items into consecutive places from the selected one on. Copies come
 * from random documents or from hand-made steps, are pasted into a blank document and compared
 * there, and the later tests give the paste short or lying blocks.
 */
#include "model/Clipboard.h"
#include "model/Mmt8Document.h"
#include "streams/Stream.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The same seed gives the same document on each run.
CMmt8Document RandomDocument(unsigned seed) {
    std::mt19937 random(seed);
    CMmt8Document document;
    test::FillRandom(document, random, 8);
    return document;
}

// The second value is one above the first, so pasted steps can be told from those of the target:
// Steps(5, 9) makes {9, 10} and Steps(3, 1) makes {1, 2}.
std::vector<CMmt8Step> Steps(size_t count, uint8_t part) {
    return std::vector<CMmt8Step>(count, CMmt8Step{part, static_cast<uint8_t>(part + 1)});
}

} // namespace

// A single part is the case to watch: what is copied from its list are tracks, but on the tree the
// same node takes whole parts. Songs and steps behave alike.
TEST(Clipboard, FormatsByNodeKind) {
    EXPECT_STREQ(GetClipboardFormat(NodeKind::Parts), "Orvane_Parts");
    EXPECT_STREQ(GetClipboardFormat(NodeKind::OnePart), "Orvane_Tracks");
    EXPECT_STREQ(GetClipboardFormat(NodeKind::Songs), "Orvane_Songs");
    EXPECT_STREQ(GetClipboardFormat(NodeKind::OneSong), "Orvane_Steps");
    EXPECT_EQ(GetClipboardFormat(NodeKind::None), nullptr);
    EXPECT_STREQ(GetTreePasteFormat(NodeKind::OnePart), "Orvane_Parts");
    EXPECT_STREQ(GetTreePasteFormat(NodeKind::OneSong), "Orvane_Songs");
}

TEST(Clipboard, CopyingAllPartsAndSongsAndPastingThemBackGivesTheSameDocument) {
    const CMmt8Document source = RandomDocument(11);
    CMmt8Document target;
    std::string message;
    const auto parts = CopyFromTree(source, NodeKind::Parts, 0);
    const auto songs = CopyFromTree(source, NodeKind::Songs, 0);
    ASSERT_TRUE(parts && songs);
    EXPECT_EQ(parts->format, "Orvane_Parts");
    // The first four bytes are the length, low byte first. The top byte is cast before the shift,
    // since shifting it as an int could run into the sign bit.
    const uint32_t length = parts->bytes[0] | parts->bytes[1] << 8 | parts->bytes[2] << 16 |
                            static_cast<uint32_t>(parts->bytes[3]) << 24;
    // The length doesn't count its own four bytes.
    EXPECT_EQ(length + 4, parts->bytes.size());
    ASSERT_TRUE(PasteOnTree(target, NodeKind::Parts, 0, parts->bytes, message));
    ASSERT_TRUE(PasteOnTree(target, NodeKind::Songs, 0, songs->bytes, message));
    EXPECT_EQ(target.parts, source.parts) << "events keep their hasTime flags";
    EXPECT_EQ(target.songs, source.songs);
}

TEST(Clipboard, PastedItemsBeyondTheLastIndexChangeNothing) {
    const CMmt8Document source = RandomDocument(12);
    const uint32_t rows[] = {3, 4, 5};
    const auto parts = CopyFromList(source, NodeKind::Parts, 0, rows);
    ASSERT_TRUE(parts);
    CMmt8Document target;
    std::string message;
    // Row 3 goes to 98 and row 4 to 99; row 5 would go to 100, past the last part, and is dropped
    // without an error.
    const uint32_t selected[] = {98};
    ASSERT_TRUE(PasteOnList(target, NodeKind::Parts, 0, selected, parts->bytes, message));
    EXPECT_EQ(target.parts[98], source.parts[3]);
    EXPECT_EQ(target.parts[99], source.parts[4]);

    // A part node on the tree pastes from its own part on.
    ASSERT_TRUE(PasteOnTree(target, NodeKind::OnePart, 97, parts->bytes, message));
    EXPECT_EQ(target.parts[97], source.parts[3]);
    EXPECT_EQ(target.parts[99], source.parts[5]);

    const uint32_t trackRows[] = {0, 6, 7};
    const auto tracks = CopyFromList(source, NodeKind::OnePart, 3, trackRows);
    ASSERT_TRUE(tracks);
    EXPECT_EQ(tracks->format, "Orvane_Tracks");
    // Rows count from 0, so 6 is the seventh track. Copied tracks 0 and 6 land in 6 and 7, and the
    // third one has no place left. The rows needn't be adjacent in the source, but they are in the
    // target.
    const uint32_t track7[] = {6};
    ASSERT_TRUE(PasteOnList(target, NodeKind::OnePart, 50, track7, tracks->bytes, message));
    EXPECT_EQ(target.parts[50].tracks[6], source.parts[3].tracks[0]);
    EXPECT_EQ(target.parts[50].tracks[7], source.parts[3].tracks[6]);
}

// Steps differ from parts and tracks: their list grows when the paste runs past its end.
TEST(Clipboard, StepsOverwriteThenAppendUpTo255) {
    CMmt8Document source;
    source.songs[0].steps = Steps(5, 9);
    const uint32_t rows[] = {0, 1, 2, 3, 4};
    const auto steps = CopyFromList(source, NodeKind::OneSong, 0, rows);
    ASSERT_TRUE(steps);
    std::string message;

    CMmt8Document target;
    target.songs[1].steps = Steps(3, 1);
    // Pasting 5 steps at position 1 of 3 keeps the first, overwrites two and appends three, so six
    // remain.
    const uint32_t second[] = {1};
    ASSERT_TRUE(PasteOnList(target, NodeKind::OneSong, 1, second, steps->bytes, message));
    std::vector<CMmt8Step> expected = Steps(1, 1);
    for (int i = 0; i < 5; ++i)
        expected.push_back(CMmt8Step{9, 10});
    EXPECT_EQ(target.songs[1].steps, expected);

    // From position 253 of 254 one step is overwritten and one appended; that makes 255, and the
    // other three are dropped.
    target.songs[2].steps = Steps(254, 1);
    const uint32_t last[] = {253};
    ASSERT_TRUE(PasteOnList(target, NodeKind::OneSong, 2, last, steps->bytes, message));
    EXPECT_EQ(target.songs[2].steps.size(), 255u);
    EXPECT_EQ(target.songs[2].steps[253], (CMmt8Step{9, 10}));
    EXPECT_EQ(target.songs[2].steps[254], (CMmt8Step{9, 10}));

    ASSERT_TRUE(PasteOnList(target, NodeKind::OneSong, 3, {}, steps->bytes, message))
        << "with no step selected the steps paste from position 0";
    EXPECT_EQ(target.songs[3].steps.size(), 5u);
}

// For parts and tracks an empty selection is no target at all: the paste returns false with no
// message, unlike the steps above, which then start at 0.
TEST(Clipboard, NothingSelectedPastesNothingOnTheOtherLists) {
    const CMmt8Document source = RandomDocument(13);
    const auto parts = CopyFromTree(source, NodeKind::Parts, 0);
    CMmt8Document target;
    std::string message;
    EXPECT_FALSE(PasteOnList(target, NodeKind::Parts, 0, {}, parts->bytes, message));
    EXPECT_FALSE(PasteOnList(target, NodeKind::OnePart, 0, {}, parts->bytes, message));
    EXPECT_TRUE(message.empty());
    EXPECT_EQ(target.parts, CMmt8Document().parts);
}

TEST(Clipboard, EmptyItemsTravelAsZeroCounts) {
    CMmt8Document source;
    const uint32_t row[] = {0};
    const auto track = CopyFromList(source, NodeKind::OnePart, 0, row);
    ASSERT_TRUE(track);
    // count 1; channel 0; event count 0; an empty block.
    EXPECT_EQ(track->bytes, test::Bytes({13, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const auto song = CopyFromTree(source, NodeKind::OneSong, 5);
    CMmt8Document target;
    // An old name in the target shows that an empty item overwrites and isn't skipped.
    target.songs[5].SetName("OLD");
    std::string message;
    ASSERT_TRUE(PasteOnTree(target, NodeKind::OneSong, 5, song->bytes, message));
    EXPECT_EQ(target.songs[5].name, "");
}

TEST(Clipboard, APayloadShorterThanItsCountsPastesNothing) {
    const CMmt8Document source = RandomDocument(14);
    const auto parts = CopyFromTree(source, NodeKind::Parts, 0);
    const auto steps = [] {
        CMmt8Document d;
        d.songs[0].steps = Steps(4, 2);
        const uint32_t rows[] = {0, 1, 2, 3};
        return CopyFromList(d, NodeKind::OneSong, 0, rows);
    }();
    // Cuts of 0 and 3 bytes break the length itself, 9 ends shortly after the count, and the last
    // one lacks a single byte.
    for (size_t cut :
         {size_t{0}, size_t{3}, size_t{9}, parts->bytes.size() / 2, parts->bytes.size() - 1}) {
        std::vector<uint8_t> block(parts->bytes.begin(),
                                   parts->bytes.begin() + static_cast<long>(cut));
        CMmt8Document target;
        std::string message;
        EXPECT_FALSE(PasteOnTree(target, NodeKind::Parts, 0, block, message)) << cut;
        EXPECT_TRUE(message.starts_with("CStream::CheckBufferOverrun: buffer overrun, cb="))
            << message;
        // A paste is all or nothing here: even parts that were complete before the cut must not
        // reach the target.
        EXPECT_EQ(target.parts, CMmt8Document().parts) << "nothing pasted, cut at " << cut;
    }
    // The announced length is longer than the block: the same.
    std::vector<uint8_t> lying = steps->bytes;
    // The prefix still has the old length, but the block is two bytes shorter than it says.
    lying.resize(lying.size() - 2);
    CMmt8Document target;
    std::string message;
    const uint32_t first[] = {0};
    EXPECT_FALSE(PasteOnList(target, NodeKind::OneSong, 0, first, lying, message));
    EXPECT_TRUE(target.songs[0].steps.empty());
}

// Here the outer length is right and just a count inside an item is too high. Unlike a short
// payload this isn't refused: the paste succeeds with as many whole events or steps as the item's
// own block holds.
TEST(Clipboard, BlocksThatTheirCountsOverrunAreCutShort) {
    // A track item claiming 1000 events in a block of one event and a bit; a song item claiming
    // 200 steps in a block of 3 bytes.
    CStream payload;
    payload.PutU32(1).PutU8(5).PutU32(1000);
    CByteBuffer events;
    const uint8_t note[] = {0x3C, 0x40, 0x00, 0x00, 0x60, 0xBC, 0x00};
    events.Write(note, sizeof note);
    payload.PutBlob(events);
    // The prefix is written by hand in one byte, which works while the payload stays below 256
    // bytes; this one has 4 + 1 + 4 + 4 + 7 = 20.
    std::vector<uint8_t> block = {static_cast<uint8_t>(payload.GetSize()), 0, 0, 0};
    block.insert(block.end(), payload.GetData(), payload.GetData() + payload.GetSize());
    CMmt8Document target;
    std::string message;
    const uint32_t row[] = {0};
    ASSERT_TRUE(PasteOnList(target, NodeKind::OnePart, 0, row, block, message));
    EXPECT_EQ(target.parts[0].tracks[0].events.size(), 1u);
    EXPECT_EQ(target.parts[0].tracks[0].channel, 5);

    CStream song;
    CByteBuffer stepBytes;
    stepBytes.Write("\x01\x02\x03", 3);
    song.PutU32(1).PutU8(120).PutString("S").PutU32(200).PutBlob(stepBytes);
    block = {static_cast<uint8_t>(song.GetSize()), 0, 0, 0};
    block.insert(block.end(), song.GetData(), song.GetData() + song.GetSize());
    ASSERT_TRUE(PasteOnTree(target, NodeKind::OneSong, 4, block, message));
    // A step takes two bytes, so three bytes give one step and the odd one is ignored.
    EXPECT_EQ(target.songs[4].steps, (std::vector<CMmt8Step>{{1, 2}}));
}

TEST(Clipboard, TheSelectionSaysTreeOrList) {
    const CMmt8Document source = RandomDocument(5);
    // Out of order on purpose: the copy keeps the order of the rows, so track 2 lands in track 4
    // and track 0 in track 5.
    const std::vector<uint32_t> rows = {2, 0};
    const auto fromList = CopySelection(source, {NodeKind::OnePart, 3, true, rows});
    // With the flag false the rows don't matter, and the whole part is copied as from the tree.
    const auto fromTree = CopySelection(source, {NodeKind::OnePart, 3, false, rows});
    ASSERT_TRUE(fromList && fromTree);
    EXPECT_EQ(fromList->bytes, CopyFromList(source, NodeKind::OnePart, 3, rows)->bytes);
    EXPECT_EQ(fromTree->bytes, CopyFromTree(source, NodeKind::OnePart, 3)->bytes);

    CMmt8Document target;
    std::string message;
    ASSERT_TRUE(
        PasteSelection(target, {NodeKind::OnePart, 7, true, {4}}, fromList->bytes, message));
    EXPECT_EQ(target.parts[7].tracks[4], source.parts[3].tracks[2]);
    EXPECT_EQ(target.parts[7].tracks[5], source.parts[3].tracks[0]);
    ASSERT_TRUE(
        PasteSelection(target, {NodeKind::OnePart, 9, false, {}}, fromTree->bytes, message));
    EXPECT_EQ(target.parts[9], source.parts[3]);
    EXPECT_FALSE(CopySelection(source, {NodeKind::None, 0, false, {}}));
}

TEST(NodeKey, KindInTheLowHalfNumberInTheHigh) {
    constexpr uint32_t key = PackNodeKey(NodeKey{NodeKind::OneSong, 42});
    // 42 * 65536 + 4 = 2752516. Both checks run at compile time, which also makes sure that the
    // two functions stay constexpr.
    static_assert(key == (42u << 16 | 4));
    static_assert(UnpackNodeKey(key).kind == NodeKind::OneSong && UnpackNodeKey(key).index == 42);
}
