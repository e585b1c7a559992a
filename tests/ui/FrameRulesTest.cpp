/*
 * Checks the window frame's rules as functions from plain values to plain values, without opening
 * a window. They cover which list row survives a change of node, where windows are placed,
 * clashing menu letters, MIDI port hints, the names of undo steps and list column widths. Most of
 * the tests walk a table of inputs and expected results, so a new rule is usually covered by
 * adding a row.
 */
#include "ui/FrameRules.h"

#include "model/Selection.h"

#include <gtest/gtest.h>

namespace {

// A row survives between two nodes of the same kind, whatever their index, and when a list gives
// way to the very item the row stands for. From the parts list with row 5, part 05 keeps the row
// and part 04 does not. Going back from an item to its list keeps nothing.
TEST(FrameRules, AListKeepsItsRowOnlyWhereTheNewListShowsWhatTheRowOpened) {
    struct Case {
        NodeKey from;
        NodeKey to;
        uint32_t row;
        bool kept;
    };
    const Case cases[] = {
        {NodeKey{NodeKind::Parts}, NodeKey{NodeKind::Parts}, 5, true},
        {NodeKey{NodeKind::OnePart, 3}, NodeKey{NodeKind::OnePart, 4}, 5, true},
        {NodeKey{NodeKind::OneSong, 3}, NodeKey{NodeKind::OneSong, 4}, 2, true},
        {NodeKey{NodeKind::Parts}, NodeKey{NodeKind::OnePart, 5}, 5, true},
        {NodeKey{NodeKind::Songs}, NodeKey{NodeKind::OneSong, 7}, 7, true},
        // Another part than the row's, or another kind: no row is picked for the user.
        {NodeKey{NodeKind::Parts}, NodeKey{NodeKind::OnePart, 4}, 5, false},
        {NodeKey{NodeKind::Parts}, NodeKey{NodeKind::Songs}, 5, false},
        {NodeKey{NodeKind::Songs}, NodeKey{NodeKind::Parts}, 5, false},
        {NodeKey{NodeKind::OnePart, 5}, NodeKey{NodeKind::Parts}, 5, false},
        {NodeKey{NodeKind::OneSong, 5}, NodeKey{NodeKind::Songs}, 5, false},
        {NodeKey{NodeKind::Parts}, NodeKey{NodeKind::OneSong, 5}, 5, false},
        {NodeKey{NodeKind::None}, NodeKey{NodeKind::Parts}, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepsListRow(c.from, c.to, c.row), c.kept)
            << static_cast<int>(c.from.kind) << " " << c.from.index << " "
            << static_cast<int>(c.to.kind) << " " << c.to.index;
}

// Each side is the smaller of the wanted size and 90% of the screen, and the result is centred. In
// the last case the width is 90% of 800, so 720, and left is 100 + 40 = 140. The height of 600
// fits under 900, so top is 30 + 200 = 230.
TEST(FrameRules, AFirstWindowTakesAtMostNinetyPercentOfTheScreen) {
    struct Case {
        int width, height;
        FrameRect screen;
        FrameRect fitted;
    };
    const Case cases[] = {
        {960, 600, {0, 0, 1920, 1080}, {480, 240, 960, 600}},
        // Twice the scale: 960 by 540 logical pixels.
        {960, 600, {0, 0, 960, 540}, {48, 27, 864, 486}},
        {960, 600, {100, 30, 800, 1000}, {140, 230, 720, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitFirstWindow(c.width, c.height, c.screen), c.fitted);
}

// The window is first shrunk to its screen, then moved until it lies inside. For the far-off
// window the right screen ends at 1920 + 1280 = 3200, so left becomes 3200 - 600 = 2600. The one
// across both screens has its centre at 1700 + 300 = 2000, on the right screen. With no screens
// known, the window is returned unchanged.
TEST(FrameRules, ARestoredWindowIsMovedAndShrunkOntoTheNearestScreen) {
    const FrameRect left{0, 0, 1920, 1080};
    const FrameRect right{1920, 0, 1280, 800};
    const std::vector<FrameRect> both = {left, right};
    struct Case {
        FrameRect window;
        std::vector<FrameRect> screens;
        FrameRect fitted;
    };
    const Case cases[] = {
        {{20, 30, 600, 400}, both, {20, 30, 600, 400}},
        {{2000, 100, 600, 400}, both, {2000, 100, 600, 400}},
        // Off every screen: onto the nearest, whole.
        {{100000, 30, 600, 400}, both, {2600, 30, 600, 400}},
        {{-900, -50, 600, 400}, both, {0, 0, 600, 400}},
        // Across the two screens: kept on the one that holds its centre.
        {{1700, 100, 600, 400}, both, {1920, 100, 600, 400}},
        // Larger than the screen it lands on: shrunk to it.
        {{2000, 0, 1920, 1200}, both, {1920, 0, 1280, 800}},
        {{0, 0, 1920, 1200}, {left}, {0, 0, 1920, 1080}},
        {{5, 5, 10, 10}, {}, {5, 5, 10, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitRestoredWindow(c.window, c.screens), c.fitted) << c.window.left;
}

// The result lists each letter used more than once, in lower case and without regard to case. A
// doubled ampersand is a literal one and marks no letter, so "Rock && &Roll" counts only for r.
TEST(FrameRules, ClashingMnemonics) {
    using V = std::vector<std::string>;
    EXPECT_EQ(ClashingMnemonics(V{"&Init", "E&xport...", "E&xit"}), "x");
    EXPECT_EQ(ClashingMnemonics(V{"&Copy", "&copy", "&Paste", "&paste", "Select &all"}), "cp");
    EXPECT_EQ(ClashingMnemonics(V{"Ex&port...", "E&xit", "Rock && &Roll", "No letter"}), "");
    EXPECT_EQ(ClashingMnemonics(V{"&Rename", "Rock && &Roll"}), "r");
}

// The first argument selects input or output, the last tells whether the port is open. An open
// port gives no hint.
TEST(FrameRules, PortHints) {
    EXPECT_EQ(GetPortHint(true, "", false), "No MIDI input chosen: Tools > Options > MIDI");
    EXPECT_EQ(GetPortHint(false, "", false), "No MIDI output chosen: Tools > Options > MIDI");
    EXPECT_EQ(GetPortHint(true, "ALSA: MMT-8", true), "");
    EXPECT_EQ(GetPortHint(false, "ALSA: MMT-8", false),
              "MIDI output ALSA: MMT-8 is not open: Tools > Options > MIDI");
}

// Parts and songs are numbered from 0 with two digits, tracks from 1, so row 1 of a part is "Track
// 2". Several rows give a count instead of a number. For Paste the count comes from the pasted
// items and not from the selected rows, and the place decides what they are: tracks inside a
// part's list, whole parts or songs otherwise.
TEST(FrameRules, EditsNameTheirUndoSteps) {
    struct Case {
        Command command;
        NodeKey node;
        bool inList;
        std::vector<uint32_t> rows;
        uint32_t pasted;
        const char* name;
    };
    const NodeKey part3 = NodeKey{NodeKind::OnePart, 3};
    const NodeKey song7 = NodeKey{NodeKind::OneSong, 7};
    const Case cases[] = {
        {Command::Rename, part3, false, {}, 0, "Rename Part 03"},
        {Command::Rename, NodeKey{NodeKind::OneSong, 12}, false, {}, 0, "Rename Song 12"},
        {Command::Delete, NodeKey{NodeKind::Parts}, false, {}, 0, "Delete All Parts"},
        {Command::Delete, song7, false, {}, 0, "Delete Song 07"},
        {Command::Delete, NodeKey{NodeKind::Parts}, true, {5}, 0, "Delete Part 05"},
        {Command::Delete, NodeKey{NodeKind::Parts}, true, {3, 4, 5, 6}, 0, "Delete 4 Parts"},
        {Command::Delete, part3, true, {1}, 0, "Delete Track 2"},
        {Command::Delete, song7, true, {0, 1}, 0, "Delete 2 Steps"},
        {Command::Paste, NodeKey{NodeKind::Parts}, true, {10}, 4, "Paste 4 Parts"},
        {Command::Paste, part3, false, {}, 1, "Paste Part"},
        {Command::Paste, song7, false, {}, 100, "Paste 100 Songs"},
        {Command::Paste, part3, true, {0}, 2, "Paste 2 Tracks"},
        {Command::Beats, NodeKey{NodeKind::Parts}, true, {0, 1}, 0, "Set Beats of 2 Parts"},
        {Command::Channel, part3, true, {7}, 0, "Set Channel of Track 8"},
        {Command::Tempo, NodeKey{NodeKind::Songs}, true, {9}, 0, "Set Tempo of Song 09"},
        {Command::InsertStep, song7, true, {0}, 0, "Insert Step"},
        {Command::Increment, song7, true, {0}, 0, "Increment Part"},
        {Command::Assign, NodeKey{NodeKind::Parts}, true, {0}, 0, "Assign Parts to Song"},
        {Command::Import, NodeKey{NodeKind::Parts}, true, {0}, 0, "Import"},
        {Command::Receive, NodeKey{NodeKind::Parts}, false, {}, 0, "Receive"},
        {Command::TakeOther, part3, false, {}, 0, "Take the Other's Part 03"},
        {Command::TakeOther, NodeKey{NodeKind::Songs}, true, {4}, 0, "Take the Other's Song 04"},
        {Command::TakeOther, NodeKey{NodeKind::Parts}, true, {1, 2}, 0, "Take the Other's 2 Parts"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetEditName(c.command, c.node, c.inList, c.rows, c.pasted), c.name);
    const std::vector<uint32_t> one = {2};
    EXPECT_EQ(GetOpenRowEditName({NodeKind::Parts}, 2, one), "Set Beats of Part 02");
    // Column 1 of the parts list has no edit name, so the result is empty.
    EXPECT_EQ(GetOpenRowEditName({NodeKind::Parts}, 1, one), "");
    EXPECT_EQ(GetOpenRowEditName(part3, 1, one), "Set Channel of Track 3");
    EXPECT_EQ(GetOpenRowEditName({NodeKind::Songs}, 2, one), "Set Tempo of Song 02");
    EXPECT_EQ(GetOpenRowEditName(song7, 0, one), "Edit Steps of Song 07");
    // The count is the little-endian number in bytes 4 to 7: 4 + 1 * 256 = 260. Data too short to
    // hold it counts as no items.
    EXPECT_EQ(GetClipboardItemCount(std::vector<uint8_t>{8, 0, 0, 0, 4, 1, 0, 0}), 260u);
    EXPECT_EQ(GetClipboardItemCount(std::vector<uint8_t>{8, 0, 0, 0, 4}), 0u);
}

TEST(FrameRules, TheLastListColumnKeepsItsRoom) {
    struct Case {
        std::vector<int> widths;
        int available;
        std::vector<int> fitted;
    };
    // The last argument, 100, is kept free for the column that is not in the list. With 400
    // available the three may take 300, so column 2 shrinks to 60. With 300 they may take 200:
    // column 2 stops at column 0's width of 40, and column 1 gives up the rest and gets 120. A
    // column 2 already below that limit stays as it is.
    const Case cases[] = {
        {{40, 200, 160}, 800, {40, 200, 160}},
        {{40, 200, 160}, 400, {40, 200, 60}},
        {{40, 200, 160}, 300, {40, 120, 40}},
        // Narrower still: columns 1 and 2 stay as wide as column 0.
        {{40, 200, 160}, 100, {40, 40, 40}},
        {{40, 160, 30}, 300, {40, 130, 30}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitListColumns(c.widths, c.available, 100), c.fitted) << c.available;
}

} // namespace
