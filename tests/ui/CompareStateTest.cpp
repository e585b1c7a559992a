/*
 * Checks the comparison of the memory being edited with another one, from the marks on screen to
 * taking over the other's parts and songs. Two documents are built that differ in one known way
 * per item, and the fixture starts a comparison between them before each of its tests. The tests
 * then read cells, tree labels and column titles through that state, ask which items can be taken,
 * take them, and update the state. The last ones cover the report and files that fail to load.
 * Without a running comparison, the same functions must give the plain texts.
 */
#include "ui/CompareState.h"

#include "model/Latin1.h"
#include "model/Mmt8Event.h"
#include "model/Selection.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/CellTexts.h"

#include <gtest/gtest.h>

namespace {

// Gives each part the same single note on its second track, so that two of these parts differ in
// name and beats at most.
CMmt8Part Part(const char* name, uint32_t beats) {
    CMmt8Part part;
    part.SetName(name);
    part.beatCount = beats;
    part.tracks[1].AppendEvent(CMmt8Event::Note(0, 60, 100, 10));
    return part;
}

// This memory and the other: part 0 and song 0 the same in both, the others differing in one
// way each.
CMmt8Document Mine() {
    CMmt8Document document;
    document.parts[0] = Part("SAME", 4);
    document.parts[3] = Part("OLD", 4);
    document.parts[5] = Part("BEATS", 4);
    document.parts[6] = Part("TRACKS", 4);
    document.parts[7] = Part("MINE", 4);
    document.songs[0].AppendStep(0, 0xFF);
    document.songs[1].tempo = 120;
    document.songs[1].AppendStep(0, 0xFF);
    document.songs[2].AppendStep(0, 0xFF);
    document.songs[4].AppendStep(0, 0xFF);
    // Song 4 needs this second step so that the other memory can change it without changing the
    // number of steps.
    document.songs[4].AppendStep(3, 0xFF);
    return document;
}

CMmt8Document Theirs() {
    // Starts from a copy of the first memory, so whatever is not touched below is equal in both.
    CMmt8Document document = Mine();
    document.parts[3].SetName("NEW");
    document.parts[5].beatCount = 8;
    // One track differs by its channel and one by an added note. Indexes 0 and 4 are shown as
    // "tracks 1, 5", because tracks count from 1 on screen.
    document.parts[6].tracks[0].channel = 3;
    document.parts[6].tracks[4].AppendEvent(CMmt8Event::Note(0, 64, 100, 10));
    // Part 7 is now filled on this side alone and part 9 on the other side alone, giving "empty in
    // b.syx" and "only in b.syx".
    document.parts[7] = CMmt8Part{};
    document.parts[9] = Part("THEIRS", 2);
    document.songs[1].tempo = 96;
    document.songs[2].AppendStep(3, 0xFF);
    // Both songs keep two steps, so this must be reported as "1 step changed" and not as a new
    // number of steps.
    document.songs[4].steps[1].partNumber = 5;
    return document;
}

class CompareStateTest : public testing::Test {
protected:
    // This copy is changed by the tests that take parts over, and the comparison must then be
    // updated with it.
    CMmt8Document mine = Mine();
    CCompareState compare;

    // The name given here is the one that appears in the cell texts, the column tip and the report
    // title.
    void SetUp() override { compare.Start(mine, Theirs(), "b.syx"); }
};

struct Cell {
    NodeKey key;
    uint32_t row;
    int column;
    const char* text;
};

// Column 4 is the added column of changes, and the mark stands before the name in column 1. The
// other columns keep their plain text: part 5 still shows 4 beats, with the change to 8 told in
// column 4. Row 100 lies past the last part and gives an empty text.
const Cell kComparedCells[] = {
    {NodeKey{NodeKind::Parts}, 0, 1, "SAME"},
    {NodeKey{NodeKind::Parts}, 0, 4, ""},
    {NodeKey{NodeKind::Parts}, 3, 1, "\u2260 OLD"},
    {NodeKey{NodeKind::Parts}, 3, 4, "name \u2192 NEW"},
    {NodeKey{NodeKind::Parts}, 5, 4, "beats 4 \u2192 8"},
    {NodeKey{NodeKind::Parts}, 5, 2, "4"},
    {NodeKey{NodeKind::Parts}, 6, 4, "tracks 1, 5"},
    {NodeKey{NodeKind::Parts}, 7, 4, "empty in b.syx"},
    // A part only the other holds has no name here, but its mark.
    {NodeKey{NodeKind::Parts}, 9, 1, "\u2260 "},
    {NodeKey{NodeKind::Parts}, 9, 4, "only in b.syx"},
    {NodeKey{NodeKind::Parts}, 99, 4, ""},
    {NodeKey{NodeKind::Parts}, 100, 4, ""},
    {NodeKey{NodeKind::Songs}, 0, 4, ""},
    {NodeKey{NodeKind::Songs}, 1, 1, "\u2260 "},
    {NodeKey{NodeKind::Songs}, 1, 4, "tempo 120 \u2192 96"},
    {NodeKey{NodeKind::Songs}, 2, 4, "steps 1 \u2192 2"},
    {NodeKey{NodeKind::Songs}, 4, 4, "1 step changed"},
    {NodeKey{NodeKind::Songs}, 4, 0, " 04"},
    // A part's tracks and a song's steps have no mark and no changes column.
    {NodeKey{NodeKind::OnePart, 6}, 0, 1, "Unchanged"},
    {NodeKey{NodeKind::OnePart, 6}, 0, 4, ""},
    {NodeKey{NodeKind::OneSong, 4}, 1, 1, "OLD"},
};

TEST_F(CompareStateTest, CellsMarkWhatDiffersAndSayHow) {
    for (const Cell& cell : kComparedCells)
        EXPECT_EQ(GetComparedCellText(mine, cell.key, cell.row, cell.column, compare), cell.text)
            << "key " << PackNodeKey(cell.key) << " row " << cell.row << " column " << cell.column;
}

TEST_F(CompareStateTest, TreeMarksThePartsAndSongsThatDiffer) {
    const struct {
        NodeKey key;
        const char* text;
    } cases[] = {
        {NodeKey{NodeKind::Parts}, "Parts"},
        {NodeKey{NodeKind::OnePart, 0}, "00  SAME"},
        {NodeKey{NodeKind::OnePart, 3}, "03 \u2260 OLD"},
        {NodeKey{NodeKind::OnePart, 9}, "09 \u2260 "},
        {NodeKey{NodeKind::OneSong, 0}, "00  "},
        {NodeKey{NodeKind::OneSong, 1}, "01 \u2260 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetComparedTreeText(mine, c.key, compare), c.text) << PackNodeKey(c.key);
}

TEST_F(CompareStateTest, OnlyThePartsAndSongsListsGetTheChangesColumn) {
    const struct {
        NodeKind kind;
        bool comparing;
        int count;
        const char* lastTitle;
    } cases[] = {
        {NodeKind::Parts, true, 5, "Changes"}, {NodeKind::Songs, true, 5, "Changes"},
        {NodeKind::OnePart, true, 4, ""},      {NodeKind::OneSong, true, 4, ""},
        {NodeKind::Parts, false, 4, ""},
    };
    for (const auto& c : cases) {
        // Nothing starts the comparison again, so the case without one must stay last in the
        // table.
        if (!c.comparing)
            compare.Stop();
        EXPECT_EQ(GetComparedColumnCount(c.kind, compare), c.count)
            << static_cast<uint32_t>(c.kind);
        // Asking for the title of a column that the list does not have gives an empty text, so
        // callers need not check the column count first.
        EXPECT_STREQ(GetComparedColumnTitle(c.kind, kChangesColumn, compare), c.lastTitle);
        EXPECT_STREQ(GetComparedColumnTitle(c.kind, 1, compare), GetListColumnTitle(c.kind, 1));
        EXPECT_EQ(GetChangesColumnTip(compare), c.comparing ? "What differs from b.syx" : "");
    }
}

TEST(CompareState, WithoutAComparisonTheTextsAreThePlainOnes) {
    CMmt8Document document = Mine();
    // 0xC9 is É in Latin-1. The byte shows whether a name is converted on its way to the screen.
    document.parts[3].name = "CAF\xC9";
    const CCompareState idle;
    for (NodeKey key :
         {NodeKey{NodeKind::Parts}, NodeKey{NodeKind::Songs}, NodeKey{NodeKind::OnePart, 3}}) {
        EXPECT_EQ(GetComparedColumnCount(key.kind, idle), kListColumnCount);
        // Eight rows cover all tracks of part 3 and, in the lists of parts and songs, the rows
        // that would be marked if a comparison ran.
        for (uint32_t row = 0; row < 8; ++row) {
            // The plain cell texts are Latin-1 while the compared ones are UTF-8, so the expected
            // text has to be converted before the two can be equal.
            for (int column = 0; column < kListColumnCount; ++column)
                EXPECT_EQ(GetComparedCellText(document, key, row, column, idle),
                          Latin1ToUtf8(GetListCellText(document, key, row, column)));
        }
    }
    EXPECT_EQ(GetComparedCellText(document, NodeKey{NodeKind::Parts}, 3, 1, idle), "CAF\u00C9");
    EXPECT_EQ(GetComparedTreeText(document, NodeKey{NodeKind::OnePart, 3}, idle), "03  CAF\u00C9");
    EXPECT_EQ(GetComparedCellText(document, NodeKey{NodeKind::Parts}, 3, kChangesColumn, idle), "");
}

TEST_F(CompareStateTest, TakeTargetsAreThePartsOrSongsMeantThatDiffer) {
    // Parts 0 and 42 are the same in both memories, 42 because it is empty in both, so just 3 and
    // 5 remain to be taken.
    const std::vector<uint32_t> parts = {0, 3, 5, 42};
    const std::vector<uint32_t> songs = {0, 2};
    const struct {
        const char* name;
        NodeKey node;
        bool inList;
        std::vector<uint32_t> rows;
        NodeKind kind;
        std::vector<uint32_t> items;
    } cases[] = {
        {"parts list", NodeKey{NodeKind::Parts}, true, parts, NodeKind::Parts, {3, 5}},
        {"songs list", NodeKey{NodeKind::Songs}, true, songs, NodeKind::Songs, {2}},
        {"same parts only", NodeKey{NodeKind::Parts}, true, {0, 42}, NodeKind::Parts, {}},
        {"tree part that differs", NodeKey{NodeKind::OnePart, 9}, false, {}, NodeKind::Parts, {9}},
        {"tree part that is the same",
         NodeKey{NodeKind::OnePart, 0},
         false,
         {},
         NodeKind::Parts,
         {}},
        {"tree song", NodeKey{NodeKind::OneSong, 1}, false, {}, NodeKind::Songs, {1}},
        {"a root", NodeKey{NodeKind::Parts}, false, {}, NodeKind::None, {}},
        {"tracks list", NodeKey{NodeKind::OnePart, 6}, true, {0}, NodeKind::None, {}},
        {"steps list", NodeKey{NodeKind::OneSong, 4}, true, {1}, NodeKind::None, {}},
    };
    for (const auto& c : cases) {
        // In the list the chosen rows are the candidates, in the tree it is the one part or song
        // of the node. A root in the tree, a list of tracks and a list of steps offer nothing,
        // since whole parts and songs are what can be taken.
        const TakeTarget target = GetTakeTarget(compare, c.node, c.inList, c.rows);
        EXPECT_EQ(target.items, c.items) << c.name;
        // The kind has no meaning without items, so it is not checked in those cases.
        if (!c.items.empty()) {
            EXPECT_EQ(target.kind, c.kind) << c.name;
        }
    }
}

TEST_F(CompareStateTest, TakingTheOthersMakesThemEqualAndLeavesTheRest) {
    // The three rows cover a changed name, a part that is empty in the other memory and one that
    // is empty here.
    const std::vector<uint32_t> rows = {3, 7, 9};
    ASSERT_TRUE(
        TakeOthers(mine, compare, GetTakeTarget(compare, NodeKey{NodeKind::Parts}, true, rows)));
    // Taking changes the document, so the comparison is brought up to date with it before the rows
    // are asked again.
    compare.Update(mine);
    for (uint32_t part : rows)
        EXPECT_FALSE(compare.RowDiffers(NodeKind::Parts, part)) << part;
    EXPECT_EQ(mine.parts[9].name, "THEIRS");
    // Taking an empty part clears the one held here. It is not skipped for having nothing to copy.
    EXPECT_TRUE(mine.parts[7].IsEmpty());
    // Part 5 and song 1 were not among the rows and must still differ.
    EXPECT_TRUE(compare.RowDiffers(NodeKind::Parts, 5));
    EXPECT_TRUE(compare.RowDiffers(NodeKind::Songs, 1));

    const std::vector<uint32_t> song = {4};
    ASSERT_TRUE(
        TakeOthers(mine, compare, GetTakeTarget(compare, NodeKey{NodeKind::Songs}, true, song)));
    compare.Update(mine);
    // The step now names part 5, but the song brings just the number along: the contents of part 5
    // were not taken with it.
    EXPECT_EQ(mine.songs[4].steps[1].partNumber, 5);
    EXPECT_FALSE(compare.RowDiffers(NodeKind::Songs, 4));
    // Nothing left to take there.
    EXPECT_FALSE(
        TakeOthers(mine, compare, GetTakeTarget(compare, NodeKey{NodeKind::Songs}, true, song)));
    compare.Stop();
    // The target is made by hand because part 5 still differed when the comparison stopped. Taking
    // must fail for want of a comparison, not for want of a difference.
    EXPECT_FALSE(TakeOthers(mine, compare, TakeTarget{NodeKind::Parts, {5}}));
}

TEST_F(CompareStateTest, TheReportIsTheComparisonsText) {
    EXPECT_EQ(compare.GetReport(),
              DescribeComparison(CompareMemories(mine, Theirs()), "this memory", "b.syx"));
    test::ScriptedPrompter prompter;
    ShowComparisonReport(compare, prompter);
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(prompter.texts[0].title, "Differences from b.syx");
    EXPECT_EQ(prompter.texts[0].text, compare.GetReport());

    // Starting again replaces the running comparison. The memory is compared with itself, so
    // nothing can differ.
    compare.Start(mine, mine, kSavedVersionName);
    ShowComparisonReport(compare, prompter);
    // Still one text, the one from before: with no differences a short note is shown in place of
    // an empty report.
    EXPECT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(prompter.notes, std::vector<std::string>{"This memory and the saved version hold "
                                                       "the same parts, songs and settings.\n"});
}

TEST_F(CompareStateTest, AFileThatDoesNotLoadSaysWhyAndChangesNothing) {
    test::TempDir dir;
    std::vector<uint8_t> cut;
    {
        std::string message;
        ASSERT_TRUE(SaveSysexFile(Theirs(), dir.File("whole.syx"), message)) << message;
        cut = test::ReadFile(dir.File("whole.syx"));
        // Half of the dump goes, and 0xF7, the MIDI byte that ends a system exclusive message, is
        // put back. The file still closes like a message but lacks much of its content.
        cut.resize(cut.size() / 2);
        cut.push_back(0xF7);
        test::WriteFile(dir.File("cut.syx"), cut);
    }
    for (const std::string& path : {dir.File("missing.syx"), dir.File("cut.syx")}) {
        test::ScriptedPrompter prompter;
        CMmt8Document expected;
        std::string message;
        // Loading the same path directly supplies the message that StartComparison is expected to
        // show, so the wording is not repeated here.
        EXPECT_FALSE(LoadSysexFile(expected, path, message));
        EXPECT_FALSE(StartComparison(compare, mine, path, "other.syx", prompter));
        EXPECT_EQ(prompter.errors, std::vector<std::string>{message});
        // A failed load must leave the earlier comparison running, with both its name and its
        // differences.
        EXPECT_EQ(compare.GetOtherName(), "b.syx");
        EXPECT_TRUE(compare.RowDiffers(NodeKind::Parts, 3));
    }
    test::ScriptedPrompter prompter;
    // The whole file holds the second memory, so loading it replaces the comparison under a new
    // name while part 3 still differs.
    EXPECT_TRUE(StartComparison(compare, mine, dir.File("whole.syx"), "whole.syx", prompter));
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_EQ(compare.GetOtherName(), "whole.syx");
    EXPECT_TRUE(compare.RowDiffers(NodeKind::Parts, 3));
}

} // namespace
