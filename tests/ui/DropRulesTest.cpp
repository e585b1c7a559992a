/*
 * Checks which drag-and-drop gestures become edits and what those edits do to a document. The
 * table test hands PlanDrop a target list, a row, the offered formats and the drag's origin, and
 * compares the returned plan field by field. The fixture tests start from hand-written plans and
 * run ApplyDrop on a real document, so planning and applying can fail separately. A paste plan
 * carries just a row, and its data must already be in the drag clipboard. An insert plan brings
 * its own part numbers and needs no clipboard block.
 */
#include "ui/DropRules.h"

#include "model/Clipboard.h"
#include "model/Mmt8Document.h"
#include "streams/Stream.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/Commands.h"
#include "ui/EditCommands.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kPartsBit = ClipboardKindBit(NodeKind::Parts);
// A format is keyed by the list the rows come from: the rows of one part are tracks and the rows
// of one song are steps.
constexpr uint32_t kTracksBit = ClipboardKindBit(NodeKind::OnePart);
constexpr uint32_t kSongsBit = ClipboardKindBit(NodeKind::Songs);
constexpr uint32_t kStepsBit = ClipboardKindBit(NodeKind::OneSong);

const NodeKey kParts{NodeKind::Parts};
const NodeKey kSongs{NodeKind::Songs};
const NodeKey kPart3{NodeKind::OnePart, 3};
const NodeKey kPart4{NodeKind::OnePart, 4};
const NodeKey kSong2{NodeKind::OneSong, 2};

// One gesture and the plan expected for it. An empty row means the drop landed below the last row,
// and an empty origin means the rows were dragged from another window.
struct DropCase {
    const char* what;
    NodeKey target;
    uint32_t rowCount;
    std::optional<uint32_t> row;
    uint32_t formats;
    std::optional<DragOrigin> origin;
    DropPlan plan;
};

// The default plan. The table test compares all three fields, so a refusal must also leave the row
// and the parts at their defaults.
const DropPlan kRefuse{};

DropPlan PasteAt(uint32_t row) {
    return {DropAction::Paste, row, {}};
}

DropPlan StepsAt(uint32_t row, std::vector<uint32_t> parts) {
    return {DropAction::InsertSteps, row, std::move(parts)};
}

// Only the first dragged row is refused as a target: tracks 1 and 2 may not drop on row 1 but may
// drop on row 2. A drop below the last row appends steps, so with four steps the plan says row 4,
// while a tracks list refuses it. The limit of 255 steps counts the dragged parts: 253 + 2 fits,
// 254 + 2 does not. Parts dropped on a song need an origin, because their numbers are read from
// its rows.
TEST(DropRulesTest, TargetRowFormatAndOriginDecideTheEdit) {
    const DragOrigin partRows{kParts, {5, 7}};
    const DragOrigin trackRows{kPart3, {1, 2}};
    const DragOrigin stepRows{kSong2, {0}};
    const DropCase cases[] = {
        {"tracks onto another part's row", kPart4, 8, 5, kTracksBit, trackRows, PasteAt(5)},
        {"tracks from another window", kPart3, 8, 0, kTracksBit, std::nullopt, PasteAt(0)},
        {"tracks onto a row below the dragged one", kPart3, 8, 2, kTracksBit, trackRows,
         PasteAt(2)},
        {"tracks onto their own first row", kPart3, 8, 1, kTracksBit, trackRows, kRefuse},
        {"tracks below the last track", kPart3, 8, std::nullopt, kTracksBit, trackRows, kRefuse},
        {"tracks onto the parts list", kParts, 100, 4, kTracksBit, trackRows, kRefuse},
        {"parts onto a parts row", kParts, 100, 40, kPartsBit, partRows, PasteAt(40)},
        {"parts onto their own first row", kParts, 100, 5, kPartsBit, partRows, kRefuse},
        {"parts onto a tracks list", kPart3, 8, 0, kPartsBit, partRows, kRefuse},
        {"songs onto a tracks list", kPart3, 8, 0, kSongsBit, std::nullopt, kRefuse},
        {"songs onto the songs list", kSongs, 100, 99, kSongsBit, std::nullopt, PasteAt(99)},
        {"steps onto a step", kSong2, 4, 1, kStepsBit, std::nullopt, PasteAt(1)},
        {"steps below the last step append", kSong2, 4, std::nullopt, kStepsBit, stepRows,
         PasteAt(4)},
        {"steps onto their own first step", kSong2, 4, 0, kStepsBit, stepRows, kRefuse},
        {"steps onto a full song", kSong2, 255, std::nullopt, kStepsBit, std::nullopt, kRefuse},
        {"steps onto the songs list", kSongs, 100, 3, kStepsBit, stepRows, kRefuse},
        {"parts onto a step insert before it", kSong2, 4, 1, kPartsBit, partRows,
         StepsAt(1, {5, 7})},
        {"parts below the last step append", kSong2, 4, std::nullopt, kPartsBit, partRows,
         StepsAt(4, {5, 7})},
        {"parts onto an empty song", kSong2, 0, std::nullopt, kPartsBit, partRows,
         StepsAt(0, {5, 7})},
        {"parts from another window name another memory's parts", kSong2, 4, 1, kPartsBit,
         std::nullopt, kRefuse},
        {"parts that would overfill the song", kSong2, 254, 0, kPartsBit, partRows, kRefuse},
        {"parts that just fill the song", kSong2, 253, 0, kPartsBit, partRows, StepsAt(0, {5, 7})},
        {"a part's tracks onto steps", kSong2, 4, 1, kTracksBit, trackRows, kRefuse},
        {"onto no list", NodeKey{NodeKind::None}, 0, std::nullopt, kPartsBit, partRows, kRefuse},
        {"onto a part beyond the memory", NodeKey{NodeKind::OnePart, 100}, 8, 0, kTracksBit,
         std::nullopt, kRefuse},
        {"nothing the program knows", kPart3, 8, 0, 0, std::nullopt, kRefuse},
    };
    for (const DropCase& c : cases) {
        // The origin goes in as a pointer into the table entry, which outlives the call; null
        // stands for another window.
        const DropInput input{c.target, c.rowCount, c.row, c.formats,
                              c.origin ? &*c.origin : nullptr};
        const DropPlan plan = PlanDrop(input);
        EXPECT_EQ(plan.action, c.plan.action) << c.what;
        EXPECT_EQ(plan.row, c.plan.row) << c.what;
        EXPECT_EQ(plan.parts, c.plan.parts) << c.what;
    }
}

// The noun follows the target node and the number is left out for a single row, so one part gives
// "Paste Part" and two tracks give "Paste 2 Tracks". A refused plan has an empty name.
TEST(DropRulesTest, EditNamesAreThoseOfPasteAndInsertStep) {
    EXPECT_EQ(GetDropEditName(PasteAt(2), kPart3, 2), "Paste 2 Tracks");
    EXPECT_EQ(GetDropEditName(PasteAt(0), kParts, 1), "Paste Part");
    EXPECT_EQ(GetDropEditName(PasteAt(0), kSong2, 3), "Paste 3 Steps");
    EXPECT_EQ(GetDropEditName(StepsAt(0, {4}), kSong2, 1), "Insert Step");
    EXPECT_EQ(GetDropEditName(StepsAt(0, {4, 5}), kSong2, 2), "Insert 2 Steps");
    EXPECT_EQ(GetDropEditName(kRefuse, kSong2, 2), "");
}

class DropApplyTest : public testing::Test {
protected:
    CMmt8Document document;
    test::ScriptedPrompter prompter;
    CDragClipboard drag;

    // The selection in the context is empty, so the target row can come from nowhere but the plan.
    bool Apply(NodeKey node, const DropPlan& plan) {
        return ApplyDrop(EditContext{document, node, {}, prompter, drag}, plan);
    }
    // Reduces a song to its part numbers, so that one comparison checks both the order and the
    // count of its steps.
    std::vector<uint8_t> StepParts(uint32_t song) const {
        std::vector<uint8_t> parts;
        for (const CMmt8Step& step : document.songs[song].steps)
            parts.push_back(step.partNumber);
        return parts;
    }
};

TEST_F(DropApplyTest, APastePlanPastesTheDraggedBlockAtItsRow) {
    document.parts[3].tracks[1].SetChannel(5);
    document.parts[3].tracks[2].SetChannel(9);
    const uint32_t rows[] = {1, 2};
    // Fills the drag clipboard as the start of a drag would; the paste below reads its tracks from
    // there.
    CopyListRows(EditContext{document, kPart3, rows, prompter, drag});
    ASSERT_TRUE(Apply(kPart4, PasteAt(6)));
    EXPECT_EQ(document.parts[4].tracks[6].channel, 5);
    EXPECT_EQ(document.parts[4].tracks[7].channel, 9);
    // Neither track was touched, so comparing them shows that row 5 was left alone without naming
    // the default channel.
    EXPECT_EQ(document.parts[4].tracks[5].channel, document.parts[4].tracks[0].channel);
}

TEST_F(DropApplyTest, StepsPastedBelowTheLastStepAreAppended) {
    document.songs[2].AppendStep(1, 0xFF);
    document.songs[5].AppendStep(8, 0xFF);
    document.songs[5].AppendStep(9, 0xFF);
    const uint32_t rows[] = {0, 1};
    CopyListRows(EditContext{document, NodeKey{NodeKind::OneSong, 5}, rows, prompter, drag});
    // Song 2 holds one step, so row 1 is one past its end and the paste appends.
    ASSERT_TRUE(Apply(kSong2, PasteAt(1)));
    EXPECT_EQ(StepParts(2), (std::vector<uint8_t>{1, 8, 9}));
}

TEST_F(DropApplyTest, PartsInsertStepsThatPlayThemWithEveryTrack) {
    document.songs[2].AppendStep(1, 0x0F);
    document.songs[2].AppendStep(2, 0xFF);
    // Row 1 lies between the two existing steps. The new steps get the mask 0xFF, while the step
    // before them keeps its 0x0F.
    ASSERT_TRUE(Apply(kSong2, StepsAt(1, {5, 7})));
    EXPECT_EQ(StepParts(2), (std::vector<uint8_t>{1, 5, 7, 2}));
    EXPECT_EQ(document.songs[2].steps[1].trackMask, 0xFF);
    EXPECT_EQ(document.songs[2].steps[0].trackMask, 0x0F);
    // The song now has four steps, so row 4 is the end and still a valid place to insert.
    ASSERT_TRUE(Apply(kSong2, StepsAt(4, {0})));
    EXPECT_EQ(StepParts(2), (std::vector<uint8_t>{1, 5, 7, 2, 0}));
}

// ApplyDrop must check the plan against the document again, since a plan is only numbers. Row 3
// lies beyond the end of a song with one step, a full song takes no more, and steps do not belong
// in a part.
TEST_F(DropApplyTest, APlanTheDocumentNoLongerFitsChangesNothing) {
    document.songs[2].AppendStep(1, 0xFF);
    EXPECT_FALSE(Apply(kSong2, StepsAt(3, {5})));
    // Starts at 1 because the song already has a step, which brings it to exactly kMaxSteps.
    for (size_t i = 1; i < kMaxSteps; ++i)
        document.songs[2].AppendStep(1, 0xFF);
    EXPECT_FALSE(Apply(kSong2, StepsAt(0, {5})));
    EXPECT_EQ(document.songs[2].steps.size(), kMaxSteps);
    EXPECT_FALSE(Apply(kPart3, StepsAt(0, {5})));
    EXPECT_FALSE(Apply(kPart3, kRefuse));
}

TEST_F(DropApplyTest, ADamagedBlockPastesNothingAndSaysWhy) {
    // The block is stored under the format name as a literal, so this test also depends on that
    // name staying the same.
    drag.AddBlock("Orvane_Tracks", {40, 0, 0, 0, 3, 0, 0, 0, 1});
    // A channel set by hand makes an accidental overwrite of the target track visible.
    document.parts[4].tracks[0].SetChannel(7);
    const CMmt8Document before = document;
    EXPECT_FALSE(Apply(kPart4, PasteAt(0)));
    EXPECT_EQ(document.parts[4], before.parts[4]);
    EXPECT_FALSE(prompter.errors.empty());
}

} // namespace
