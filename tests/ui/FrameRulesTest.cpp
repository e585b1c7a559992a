#include "ui/FrameRules.h"

#include "model/Selection.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameRules, AListKeepsItsRowOnlyWhereTheNewListShowsWhatTheRowOpened) {
    struct Case {
        uint32_t from;
        uint32_t to;
        uint32_t row;
        bool kept;
    };
    const Case cases[] = {
        {kAllParts, kAllParts, 5, true},
        {MakeNodeKey(kOnePart, 3), MakeNodeKey(kOnePart, 4), 5, true},
        {MakeNodeKey(kOneSong, 3), MakeNodeKey(kOneSong, 4), 2, true},
        {kAllParts, MakeNodeKey(kOnePart, 5), 5, true},
        {kAllSongs, MakeNodeKey(kOneSong, 7), 7, true},
        // Another part than the row's, or another kind: no row is picked for the user.
        {kAllParts, MakeNodeKey(kOnePart, 4), 5, false},
        {kAllParts, kAllSongs, 5, false},
        {kAllSongs, kAllParts, 5, false},
        {MakeNodeKey(kOnePart, 5), kAllParts, 5, false},
        {MakeNodeKey(kOneSong, 5), kAllSongs, 5, false},
        {kAllParts, MakeNodeKey(kOneSong, 5), 5, false},
        {kNoNode, kAllParts, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepsListRow(c.from, c.to, c.row), c.kept) << c.from << " " << c.to;
}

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

TEST(FrameRules, ClashingMnemonics) {
    using V = std::vector<std::string>;
    EXPECT_EQ(ClashingMnemonics(V{"&Init", "E&xport...", "E&xit"}), "x");
    EXPECT_EQ(ClashingMnemonics(V{"&Copy", "&copy", "&Paste", "&paste", "Select &all"}), "cp");
    EXPECT_EQ(ClashingMnemonics(V{"Ex&port...", "E&xit", "Rock && &Roll", "No letter"}), "");
    EXPECT_EQ(ClashingMnemonics(V{"&Rename", "Rock && &Roll"}), "r");
}

TEST(FrameRules, PortHints) {
    EXPECT_EQ(GetPortHint(true, ""), "No MIDI input chosen: Tools > Options > MIDI");
    EXPECT_EQ(GetPortHint(false, ""), "No MIDI output chosen: Tools > Options > MIDI");
    EXPECT_EQ(GetPortHint(true, "ALSA: MMT-8"), "");
}

TEST(FrameRules, TheLastListColumnKeepsItsRoom) {
    struct Case {
        std::vector<int> widths;
        int available;
        std::vector<int> fitted;
    };
    const Case cases[] = {
        {{40, 200, 160}, 800, {40, 200, 160}},
        {{40, 200, 160}, 400, {40, 100, 160}},
        {{40, 200, 160}, 300, {40, 40, 120}},
        // Narrower still: columns 1 and 2 stay as wide as column 0.
        {{40, 200, 160}, 100, {40, 40, 40}},
        {{40, 30, 160}, 300, {40, 30, 130}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitListColumns(c.widths, c.available, 100), c.fitted) << c.available;
}

} // namespace
