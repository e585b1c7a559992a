/*
 * Checks the texts that the tree and the list show for a memory of parts and songs. One sample
 * document feeds nearly all of it, and a node key with a row and a column picks the cell to read.
 * The large table runs as a parameterised test, one test per cell, and the tests after it cover
 * row counts, copied text, song lengths, column titles and tree labels. Changing the sample
 * changes the expected texts in several tests at once.
 */
#include "ui/CellTexts.h"

#include "model/Mmt8Document.h"
#include "model/Mmt8Event.h"
#include "model/Selection.h"

#include <gtest/gtest.h>

namespace {

CMmt8Document Sample() {
    CMmt8Document document;
    CMmt8Part& part = document.parts[12];
    part.SetName("BASS+LEAD");
    part.beatCount = 4;
    // Channel 0 means that the part sets no channel and is shown as "Unchanged", while track 2
    // shows its number, 10.
    part.tracks[0].channel = 0;
    part.tracks[1].channel = 10;
    // Two identical notes at the same time: the event count must be 2, so equal events are not
    // merged.
    part.tracks[1].AppendEvent(CMmt8Event::Note(0, 60, 100, 10));
    part.tracks[1].AppendEvent(CMmt8Event::Note(0, 60, 100, 10));
    CMmt8Song& song = document.songs[3];
    song.SetName("MY SONG");
    song.tempo = 120;
    // 0x81 has the lowest and the highest bit set, which the list shows as tracks "1 8 ", with a
    // blank after each number.
    song.AppendStep(12, 0x81);
    // This step plays part 0, which is empty here, so its beats cell is empty. The full mask is
    // shown as "All" instead of eight numbers.
    song.AppendStep(0, 0xFF);
    return document;
}

struct Cell {
    NodeKey key;
    uint32_t row;
    int column;
    std::string text;
};

class ListCellTest : public testing::TestWithParam<Cell> {};

TEST_P(ListCellTest, ShowsTheDocument) {
    const CMmt8Document document = Sample();
    const Cell& cell = GetParam();
    // The message names kind, index, row and column, since the generated test names carry just a
    // running number.
    EXPECT_EQ(GetListCellText(document, cell.key, cell.row, cell.column), cell.text)
        << "kind " << static_cast<int>(cell.key.kind) << " index " << cell.key.index << " row "
        << cell.row << " column " << cell.column;
}

// The sizes can be checked by hand. An empty track takes 7 bytes, so of an empty part's 98 bytes
// 56 are tracks and 42 the rest. An empty song takes 18 and song 3 with two steps 22, so a step
// takes 2. Rows outside the list give an empty text instead of failing.
const Cell kCells[] = {
    // Parts: an empty part has an empty beats cell and its header plus 8 empty tracks.
    {NodeKey{NodeKind::Parts}, 0, 0, " 00"},
    {NodeKey{NodeKind::Parts}, 99, 0, " 99"},
    {NodeKey{NodeKind::Parts}, 5, 1, ""},
    {NodeKey{NodeKind::Parts}, 5, 2, ""},
    {NodeKey{NodeKind::Parts}, 5, 3, "98"},
    {NodeKey{NodeKind::Parts}, 12, 1, "BASS+LEAD"},
    {NodeKey{NodeKind::Parts}, 12, 2, "4"},
    // Tracks count from 01.
    {NodeKey{NodeKind::OnePart, 12}, 0, 0, " 01"},
    {NodeKey{NodeKind::OnePart, 12}, 7, 0, " 08"},
    {NodeKey{NodeKind::OnePart, 12}, 0, 1, "Unchanged"},
    {NodeKey{NodeKind::OnePart, 12}, 1, 1, "10"},
    {NodeKey{NodeKind::OnePart, 12}, 1, 2, "2"},
    {NodeKey{NodeKind::OnePart, 12}, 0, 2, "0"},
    {NodeKey{NodeKind::OnePart, 12}, 0, 3, "7"},
    // Songs: a cleared song has tempo 0, shown empty.
    {NodeKey{NodeKind::Songs}, 3, 0, " 03"},
    {NodeKey{NodeKind::Songs}, 3, 1, "MY SONG"},
    {NodeKey{NodeKind::Songs}, 3, 2, "120"},
    {NodeKey{NodeKind::Songs}, 3, 3, "22"},
    {NodeKey{NodeKind::Songs}, 4, 2, ""},
    {NodeKey{NodeKind::Songs}, 4, 3, "18"},
    // Steps show the step's part.
    {NodeKey{NodeKind::OneSong, 3}, 0, 0, " 12"},
    {NodeKey{NodeKind::OneSong, 3}, 0, 1, "BASS+LEAD"},
    {NodeKey{NodeKind::OneSong, 3}, 0, 2, "4"},
    {NodeKey{NodeKind::OneSong, 3}, 0, 3, "1 8 "},
    {NodeKey{NodeKind::OneSong, 3}, 1, 2, ""},
    {NodeKey{NodeKind::OneSong, 3}, 1, 3, "All"},
    // Outside the list: nothing.
    {NodeKey{NodeKind::OneSong, 3}, 2, 0, ""},
    {NodeKey{NodeKind::OnePart, 12}, 8, 0, ""},
    {NodeKey{NodeKind::None}, 0, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Table, ListCellTest, testing::ValuesIn(kCells));

TEST(ListRows, CountByKind) {
    const CMmt8Document document = Sample();
    EXPECT_EQ(GetListRowCount(document, {NodeKind::Parts}), 100u);
    EXPECT_EQ(GetListRowCount(document, NodeKey{NodeKind::OnePart, 99}), 8u);
    EXPECT_EQ(GetListRowCount(document, {NodeKind::Songs}), 100u);
    EXPECT_EQ(GetListRowCount(document, NodeKey{NodeKind::OneSong, 3}), 2u);
    EXPECT_EQ(GetListRowCount(document, NodeKey{NodeKind::OneSong, 4}), 0u);
    // Valid songs run from 0 to 99. An index just past the end must count no rows rather than read
    // beyond the songs.
    EXPECT_EQ(GetListRowCount(document, NodeKey{NodeKind::OneSong, 100}), 0u);
    EXPECT_EQ(GetListRowCount(document, {NodeKind::None}), 0u);
}

TEST(ListRows, AsPlainTextTheyReadAsTheListShowsThem) {
    const CMmt8Document document = Sample();
    const std::vector<uint32_t> parts = {12, 13};
    // The copied text has a title line, tabs between cells and a newline after each row. The
    // number loses the blank that starts it in the list, but the blank after "1 8 " stays. The
    // size of part 12 is read from its cell, so the test need not know how many bytes a note
    // takes.
    EXPECT_EQ(GetListRowsText(document, {NodeKind::Parts}, parts),
              "##\tPart name\tNumber of beats\tSize in bytes\n"
              "12\tBASS+LEAD\t4\t" +
                  GetListCellText(document, {NodeKind::Parts}, 12, 3) +
                  "\n"
                  "13\t\t\t98\n");
    const std::vector<uint32_t> steps = {0};
    EXPECT_EQ(GetListRowsText(document, NodeKey{NodeKind::OneSong, 3}, steps),
              "##\tPart name\tNumber of beats\tTracks enabled\n12\tBASS+LEAD\t4\t1 8 \n");
}

TEST(SongTexts, LengthAndPlayers) {
    CMmt8Document document = Sample();
    // Song 3 plays part 12 with 4 beats and then part 0, now with 8, which gives the 12 beats
    // expected below.
    document.parts[0].beatCount = 8;
    // A second song that plays part 12 shows that players are listed in the order of their
    // numbers.
    document.songs[0].AppendStep(12, 0xFF);
    EXPECT_EQ(GetSongLengthText(document, NodeKey{NodeKind::OneSong, 3}), "Song 03: 12 beats");
    EXPECT_EQ(GetSongLengthText(document, NodeKey{NodeKind::OneSong, 4}), "Song 04: 0 beats");
    EXPECT_EQ(GetSongLengthText(document, {NodeKind::Songs}), "");
    EXPECT_EQ(GetSongLengthText(document, NodeKey{NodeKind::OnePart, 3}), "");
    EXPECT_EQ(GetPartPlayersText(document, 12), "Played by songs 00, 03");
    EXPECT_EQ(GetPartPlayersText(document, 0), "Played by songs 03");
    EXPECT_EQ(GetPartPlayersText(document, 1), "");
}

TEST(ListColumns, TitlesByKind) {
    EXPECT_STREQ(GetListColumnTitle(NodeKind::Parts, 0), "##");
    EXPECT_STREQ(GetListColumnTitle(NodeKind::Parts, 3), "Size in bytes");
    EXPECT_STREQ(GetListColumnTitle(NodeKind::OnePart, 1), "Midi channel");
    EXPECT_STREQ(GetListColumnTitle(NodeKind::Songs, 2), "Beats per minute");
    EXPECT_STREQ(GetListColumnTitle(NodeKind::OneSong, 3), "Tracks enabled");
    EXPECT_STREQ(GetListColumnTitle(NodeKind::None, 0), "");
}

TEST(TreeTexts, RootsAndChildren) {
    CMmt8Document document = Sample();
    // Without a name the label still keeps the two blanks after the number.
    document.songs[7].SetName("");
    EXPECT_EQ(GetTreeNodeText(document, {NodeKind::Parts}), "Parts");
    EXPECT_EQ(GetTreeNodeText(document, {NodeKind::Songs}), "Songs");
    EXPECT_EQ(GetTreeNodeText(document, NodeKey{NodeKind::OnePart, 12}), "12  BASS+LEAD");
    EXPECT_EQ(GetTreeNodeText(document, NodeKey{NodeKind::OneSong, 3}), "03  MY SONG");
    EXPECT_EQ(GetTreeNodeText(document, NodeKey{NodeKind::OneSong, 7}), "07  ");
    EXPECT_EQ(GetEditableName(document, NodeKey{NodeKind::OnePart, 12}), "BASS+LEAD");
    // The roots have no name to edit, which differs from a part or song whose name is empty.
    EXPECT_FALSE(GetEditableName(document, {NodeKind::Parts}));
    EXPECT_FALSE(GetEditableName(document, {NodeKind::Songs}));
}

} // namespace
