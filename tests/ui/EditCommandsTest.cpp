/*
 * Runs the edit commands of the tree and the lists against a real document, with scripted dialogs
 * and a clipboard in memory. Each test sets the selected rows and the answers to come, calls a
 * command through At, then looks at the document, the return value and what the prompter recorded.
 * The return value tells whether anything changed, so cancelled and refused commands must give
 * false. Copy and paste meet only in the shared clipboard, which keeps its block until the next
 * copy.
 */
#include "ui/EditCommands.h"

#include "model/Mmt8Document.h"
#include "model/Selection.h"
#include "tests/ui/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {

class EditCommandsTest : public testing::Test {
protected:
    CMmt8Document document;
    test::ScriptedPrompter prompter;
    test::MemoryClipboard clipboard;
    // The selection the next command sees. Tests change it between calls and build a new context
    // with At each time.
    std::vector<uint32_t> rows;

    EditContext At(NodeKind kind, uint32_t index = 0) {
        return EditContext{document, NodeKey{kind, index}, rows, prompter, clipboard};
    }

    // Makes every part non-empty and different from the others, so a misplaced copy shows up. Beat
    // counts are one above the index: part 3 has 4 beats.
    void NameParts() {
        for (uint32_t i = 0; i < kPartCount; ++i) {
            document.parts[i].SetName("P" + std::to_string(i));
            document.parts[i].beatCount = i + 1;
        }
    }

    // Appends to whatever the song already holds; a test that uses the same song twice has to
    // clear it first.
    CMmt8Song& SongWithSteps(uint32_t song, std::initializer_list<uint8_t> parts) {
        for (uint8_t part : parts)
            document.songs[song].AppendStep(part, 0xFF);
        return document.songs[song];
    }

    static std::vector<uint8_t> PartsOf(const CMmt8Song& song) {
        std::vector<uint8_t> parts;
        for (const CMmt8Step& step : song.steps)
            parts.push_back(step.partNumber);
        return parts;
    }
};

TEST_F(EditCommandsTest, DeleteOnATreePartClearsItWithoutAQuestion) {
    NameParts();
    EXPECT_TRUE(DeleteTreeNode(At(NodeKind::OnePart, 5)));
    EXPECT_TRUE(document.parts[5].IsEmpty());
    EXPECT_FALSE(document.parts[4].IsEmpty());
    EXPECT_TRUE(prompter.questions.empty());
}

TEST_F(EditCommandsTest, DeleteOnARootAsksFirst) {
    NameParts();
    // Scripts the answers for the next question. A refused question is recorded too, which is why
    // the parts question appears twice in the final list.
    prompter.yesNo = {false};
    EXPECT_FALSE(DeleteTreeNode(At(NodeKind::Parts)));
    EXPECT_FALSE(document.parts[3].IsEmpty());
    prompter.yesNo = {true};
    EXPECT_TRUE(DeleteTreeNode(At(NodeKind::Parts)));
    EXPECT_TRUE(document.parts[3].IsEmpty());
    SongWithSteps(2, {1});
    prompter.yesNo = {true};
    EXPECT_TRUE(DeleteTreeNode(At(NodeKind::Songs)));
    EXPECT_TRUE(document.songs[2].IsEmpty());
    EXPECT_EQ(prompter.questions,
              (std::vector<std::string>{"Do you really want to delete all parts?",
                                        "Do you really want to delete all parts?",
                                        "Do you really want to delete all songs?"}));
}

// The text is cut to 14 characters, so 20 letters end at N. Trailing blanks go, leading ones stay,
// and an empty name is accepted. The Parts and Songs roots have no name to change.
TEST_F(EditCommandsTest, RenameKeepsFourteenCharactersWithoutTrailingBlanks) {
    struct Case {
        NodeKey key;
        std::string text;
        bool renamed;
        std::string name;
    };
    // In the last case accented letters fall back to their base letters, and a character without a
    // counterpart becomes a question mark. The literal is split before c and d because a hex
    // escape would otherwise swallow them as further digits.
    const Case cases[] = {
        {NodeKey{NodeKind::OnePart, 7}, "ABCDEFGHIJKLMNOPQRST", true, "ABCDEFGHIJKLMN"},
        {NodeKey{NodeKind::OneSong, 3}, "Intro   ", true, "Intro"},
        {NodeKey{NodeKind::OneSong, 4}, "", true, ""},
        {NodeKey{NodeKind::OnePart, 8}, " lead", true, " lead"},
        // Typed names are kept in the device's characters.
        {NodeKey{NodeKind::OnePart, 9},
         "\xC3\x9Cn\xC3\xAF"
         "c\xC3\xB8"
         "d\xC3\xA9 \xC2\xBD",
         true, "Unicode ?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RenameNode(document, c.key, c.text), c.renamed) << c.text;
        const uint32_t i = c.key.index;
        const std::string& name =
            c.key.kind == NodeKind::OnePart ? document.parts[i].name : document.songs[i].name;
        EXPECT_EQ(name, c.name) << c.text;
    }
    EXPECT_FALSE(RenameNode(document, {NodeKind::Parts}, "X"));
    EXPECT_FALSE(RenameNode(document, {NodeKind::Songs}, "X"));
}

TEST_F(EditCommandsTest, DeletingStepsSelectsTheRowThatFollows) {
    struct Case {
        std::vector<uint32_t> selected;
        std::vector<uint8_t> left;
        std::optional<uint32_t> selectRow;
    };
    // The expected row is the one after the last selected row, moved up by the number of deleted
    // rows and held within the list. Deleting 1 and 2 of five gives 3 - 2 = 1. Deleting 0 and 4
    // gives 5 - 2 = 3, but only rows 0 to 2 are left, so it is 2. An emptied list has no row to
    // select.
    const Case cases[] = {
        {{1, 2}, {10, 13, 14}, 1u},
        {{4}, {10, 11, 12, 13}, 3u},
        {{0, 1, 2, 3, 4}, {}, std::nullopt},
        {{0, 4}, {11, 12, 13}, 2u},
    };
    for (const Case& c : cases) {
        // Every case works on song 0, so the steps left by the one before must go first.
        document.songs[0].ClearSteps();
        SongWithSteps(0, {10, 11, 12, 13, 14});
        rows = c.selected;
        const ListDeleteResult result = DeleteListRows(At(NodeKind::OneSong, 0));
        EXPECT_TRUE(result.changed);
        EXPECT_EQ(PartsOf(document.songs[0]), c.left);
        EXPECT_EQ(result.selectRow, c.selectRow);
    }
    rows.clear();
    EXPECT_FALSE(DeleteListRows(At(NodeKind::OneSong, 0)).changed);
}

TEST_F(EditCommandsTest, DeleteInTheListClearsTheSelectedRows) {
    NameParts();
    // Gives track 3 an event, as the check after the second delete would otherwise pass on a track
    // that was empty all along.
    document.parts[2].tracks[3].AppendEvent(CMmt8Event::Note(0, 60, 100, 10));
    rows = {1, 3};
    EXPECT_TRUE(DeleteListRows(At(NodeKind::Parts)).changed);
    EXPECT_TRUE(document.parts[1].IsEmpty());
    EXPECT_TRUE(document.parts[3].IsEmpty());
    EXPECT_FALSE(document.parts[2].IsEmpty());
    rows = {3};
    // Here the node's index names the part and the selected row names the track within it.
    EXPECT_TRUE(DeleteListRows(At(NodeKind::OnePart, 2)).changed);
    EXPECT_TRUE(document.parts[2].tracks[3].events.empty());
}

TEST_F(EditCommandsTest, PastedPartsStopAtPart99) {
    NameParts();
    rows = {2, 5, 9};
    CopyListRows(At(NodeKind::Parts));
    const CMmt8Part two = document.parts[2], five = document.parts[5], nine = document.parts[9];
    // One selected row is enough as the target: the three copied parts land side by side from
    // there, although they came from rows 2, 5 and 9.
    rows = {20};
    EXPECT_TRUE(PasteOnListRows(At(NodeKind::Parts)));
    EXPECT_EQ(document.parts[20], two);
    EXPECT_EQ(document.parts[21], five);
    EXPECT_EQ(document.parts[22], nine);
    // Only rows 98 and 99 remain, so the third part is dropped. The paste still counts as a
    // change.
    rows = {98};
    EXPECT_TRUE(PasteOnListRows(At(NodeKind::Parts)));
    EXPECT_EQ(document.parts[98], two);
    EXPECT_EQ(document.parts[99], five);
}

// Both refusals are silent: they return false, leave the parts alone and show no error, unlike a
// damaged block.
TEST_F(EditCommandsTest, PasteNeedsTheListsFormatAndARow) {
    NameParts();
    rows = {1};
    CopyListRows(At(NodeKind::Parts));
    const CMmt8Document before = document;
    EXPECT_FALSE(PasteOnListRows(At(NodeKind::OnePart, 4))); // parts on the tracks list
    rows.clear();
    EXPECT_FALSE(PasteOnListRows(At(NodeKind::Parts))); // no row selected
    EXPECT_EQ(document.parts, before.parts);
    EXPECT_TRUE(prompter.errors.empty());
}

// Unlike the parts list, a steps list accepts a paste with no row selected.
TEST_F(EditCommandsTest, StepsPasteFromTheStartWithoutASelection) {
    SongWithSteps(1, {4, 5});
    rows = {0, 1};
    CopyListRows(At(NodeKind::OneSong, 1));
    rows.clear();
    EXPECT_TRUE(PasteOnListRows(At(NodeKind::OneSong, 2)));
    EXPECT_EQ(PartsOf(document.songs[2]), (std::vector<uint8_t>{4, 5}));
}

TEST_F(EditCommandsTest, ADamagedBlockPastesNothingAndSaysWhy) {
    NameParts();
    // Puts a damaged block under the format that the parts list looks up, so the paste gets as far
    // as decoding it.
    clipboard.blocks[GetClipboardFormat(NodeKind::Parts)] = {8, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0};
    rows = {10};
    const CMmt8Document before = document;
    EXPECT_FALSE(PasteOnListRows(At(NodeKind::Parts)));
    // Compares all parts, not just row 10, so a block that was half applied before the error would
    // be noticed.
    EXPECT_EQ(document.parts, before.parts);
    ASSERT_EQ(prompter.errors.size(), 1u);
    EXPECT_NE(prompter.errors[0].find("buffer overrun"), std::string::npos);
}

TEST_F(EditCommandsTest, TreeCopyAndPasteOfAllParts) {
    NameParts();
    // The header's line break is at offset 42 and the first row's at 53. Searching from 50
    // therefore finds the end of the first row, and the comparison covers exactly these two lines.
    CopyTreeNode(At(NodeKind::Parts));
    // Beside the private block the rows as text, for a mail or a forum post.
    EXPECT_EQ(clipboard.plainText.substr(0, clipboard.plainText.find('\n', 50) + 1),
              "##\tPart name\tNumber of beats\tSize in bytes\n00\tP0\t1\t98\n");
    // One header line and one line for each of the 100 parts.
    EXPECT_EQ(std::count(clipboard.plainText.begin(), clipboard.plainText.end(), '\n'), 101);
    rows = {3};
    CopyListRows(At(NodeKind::Parts));
    EXPECT_EQ(clipboard.plainText,
              "##\tPart name\tNumber of beats\tSize in bytes\n03\tP3\t4\t98\n");
    CopyTreeNode(At(NodeKind::Parts));
    rows.clear();
    // A copy, because the document's own parts are cleared before the paste has to bring them
    // back.
    const auto parts = document.parts;
    document.ClearPart(kAll);
    EXPECT_TRUE(PasteOnTreeNode(At(NodeKind::Parts)));
    EXPECT_EQ(document.parts, parts);
    // Songs cannot be pasted on a part.
    CopyTreeNode(At(NodeKind::OneSong, 0));
    EXPECT_FALSE(PasteOnTreeNode(At(NodeKind::OnePart, 3)));
}

TEST_F(EditCommandsTest, InsertStepDuplicatesOrRefusesAt255) {
    SongWithSteps(0, {1, 2, 3, 4});
    rows = {3};
    // With a row selected the new step repeats it, so part 4 appears twice.
    EXPECT_TRUE(InsertStep(At(NodeKind::OneSong, 0)));
    EXPECT_EQ(PartsOf(document.songs[0]), (std::vector<uint8_t>{1, 2, 3, 4, 4}));
    rows.clear();
    // An empty song has nothing to repeat, so the step plays part 0 with the mask 0xFF.
    EXPECT_TRUE(InsertStep(At(NodeKind::OneSong, 5)));
    EXPECT_EQ(document.songs[5].steps, (std::vector<CMmt8Step>{{0, 0xFF}}));
    // Together with the inserted step this makes 255, the most a song may hold, so the next insert
    // must fail with a message.
    for (int i = 0; i < 254; ++i)
        document.songs[5].AppendStep(1, 1);
    EXPECT_FALSE(InsertStep(At(NodeKind::OneSong, 5)));
    EXPECT_EQ(document.songs[5].steps.size(), 255u);
    EXPECT_EQ(prompter.errors,
              (std::vector<std::string>{"This would exceed max number of steps (255).\n"}));
    EXPECT_FALSE(InsertStep(At(NodeKind::Songs)));
}

// Two rows are selected but only the first changes: 98 becomes 99 and the 5 stays. At 99 going up,
// at 0 going down, or without a row, the command returns false and shows no error.
TEST_F(EditCommandsTest, IncrementStopsAtPart99AndChangesOnlyTheFirstStep) {
    SongWithSteps(0, {98, 5, 0});
    rows = {0, 1};
    EXPECT_TRUE(ChangeStepPart(At(NodeKind::OneSong, 0), +1));
    EXPECT_FALSE(ChangeStepPart(At(NodeKind::OneSong, 0), +1));
    EXPECT_EQ(PartsOf(document.songs[0]), (std::vector<uint8_t>{99, 5, 0}));
    rows = {2};
    EXPECT_FALSE(ChangeStepPart(At(NodeKind::OneSong, 0), -1));
    rows.clear();
    EXPECT_FALSE(ChangeStepPart(At(NodeKind::OneSong, 0), +1));
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(EditCommandsTest, PropertyCommandsStartAtTheFirstRowAndApplyToAll) {
    NameParts();
    rows = {1, 4};
    prompter.numbers = {8};
    EXPECT_TRUE(SetPartBeatCount(At(NodeKind::Parts)));
    EXPECT_EQ(document.parts[1].beatCount, 8u);
    EXPECT_EQ(document.parts[4].beatCount, 8u);
    // The dialog opened with the value of the first selected row; NameParts gave part 1 two beats.
    EXPECT_EQ(prompter.askedNumbers.back(), 2u);

    document.parts[0].tracks[1].channel = 5;
    rows = {1, 2};
    prompter.numbers = {16};
    EXPECT_TRUE(SetTrackChannel(At(NodeKind::OnePart, 0)));
    EXPECT_EQ(prompter.askedNumbers.back(), 5u);
    EXPECT_EQ(document.parts[0].tracks[2].channel, 16);

    rows = {7};
    // An empty answer stands for a cancelled dialog, which must not count as a change.
    prompter.numbers = {std::nullopt};
    EXPECT_FALSE(SetSongTempo(At(NodeKind::Songs)));
    prompter.numbers = {90};
    EXPECT_TRUE(SetSongTempo(At(NodeKind::Songs)));
    EXPECT_EQ(document.songs[7].tempo, 90);

    // The wrong list, or no row: no dialog.
    const size_t asked = prompter.askedNumbers.size();
    EXPECT_FALSE(SetPartBeatCount(At(NodeKind::Songs)));
    rows.clear();
    EXPECT_FALSE(SetSongTempo(At(NodeKind::Songs)));
    EXPECT_EQ(prompter.askedNumbers.size(), asked);
}

TEST_F(EditCommandsTest, AssignTakesTheSelectedPartsInOrder) {
    rows = {1, 3, 7};
    // The dialog's result: the song to fill and its name. The selected rows supply the part
    // numbers, and each becomes a step with the mask 0xFF.
    prompter.assign = AssignPartsValue{12, "NEW"};
    EXPECT_TRUE(AssignPartsToSong(At(NodeKind::Parts)));
    EXPECT_EQ(document.songs[12].steps, (std::vector<CMmt8Step>{{1, 0xFF}, {3, 0xFF}, {7, 0xFF}}));
    EXPECT_EQ(document.songs[12].tempo, 120);
    EXPECT_EQ(document.songs[12].name, "NEW");
    // Without a value the dialog counts as cancelled.
    prompter.assign.reset();
    EXPECT_FALSE(AssignPartsToSong(At(NodeKind::Parts)));
}

// On the parts list the column decides: column 1 leads to the part's node, column 2 asks for the
// beat count. A track opens as a text dump, a song leads to its node, and a step opens the step
// dialog.
TEST_F(EditCommandsTest, OpeningARowFollowsItsColumn) {
    NameParts();
    rows = {3};
    OpenRowResult opened = OpenListRow(At(NodeKind::Parts), 1);
    EXPECT_EQ(opened.selectNode, (NodeKey{NodeKind::OnePart, 3}));
    prompter.numbers = {6};
    opened = OpenListRow(At(NodeKind::Parts), 2);
    EXPECT_TRUE(opened.changed);
    EXPECT_EQ(document.parts[3].beatCount, 6u);

    rows = {1};
    OpenListRow(At(NodeKind::OnePart, 0), 0);
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(prompter.texts[0].title, "MMT8 Track Dump");
    // A search from the back that may only match at position 0, which makes it a test for the
    // prefix.
    EXPECT_EQ(prompter.texts[0].text.rfind("Time Ch Type Data", 0), 0u);

    // Row 1 is still selected from the track above, hence song 1.
    EXPECT_EQ(OpenListRow(At(NodeKind::Songs), 0).selectNode, (NodeKey{NodeKind::OneSong, 1}));

    SongWithSteps(2, {1, 2});
    rows = {1};
    // The dialog returns the whole list of steps, so its single step replaces both existing ones.
    prompter.steps = std::vector<CMmt8Step>{{9, 1}};
    EXPECT_TRUE(OpenListRow(At(NodeKind::OneSong, 2), 0).changed);
    EXPECT_EQ(document.songs[2].steps, (std::vector<CMmt8Step>{{9, 1}}));
    rows.clear();
    EXPECT_EQ(OpenListRow(At(NodeKind::Parts), 1).selectNode, NodeKey{});
}

} // namespace
