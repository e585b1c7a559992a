#include "ui/PartViewRules.h"

#include "model/Selection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CMmt8Document SongDocument() {
    CMmt8Document document;
    document.parts[3].SetBeatCount(8);
    document.parts[7].SetBeatCount(4);
    document.songs[2].AppendStep(3, 0x05);
    document.songs[2].AppendStep(7, 0xFF);
    document.songs[2].AppendStep(0, 0xFF); // an empty part: no width
    document.songs[2].AppendStep(3, 0xFF);
    document.songs[3].AppendStep(7, 0x60);
    document.songs[3].AppendStep(7, 0x00);
    return document;
}

TEST(PartViewRules, WhatTheViewShowsForEachList) {
    const CMmt8Document document = SongDocument();
    struct Case {
        NodeKey node;
        std::vector<uint32_t> rows;
        bool shown;
        PartViewChoice choice;
    };
    const NodeKey part5 = NodeKey{NodeKind::OnePart, 5};
    const NodeKey song2 = NodeKey{NodeKind::OneSong, 2};
    const NodeKey song3 = NodeKey{NodeKind::OneSong, 3};
    const Case cases[] = {
        // A part's tracks: that part; the selected tracks are highlighted, the first takes new
        // notes, track 1 when none is selected.
        {part5, {}, true, {true, false, 0, {}, 5, 0xFF, 0}},
        {part5, {1, 6}, true, {true, false, 0, {}, 5, 0x42, 1}},
        {part5, {1}, false, {}},
        // The parts list: the first selected part, drawn on track 1; none selected, no view.
        {{NodeKind::Parts}, {}, true, {}},
        {{NodeKind::Parts}, {12, 40}, true, {true, false, 0, {}, 12, 0xFF, 0}},
        {{NodeKind::Parts}, {12}, false, {}},
        // A song's steps: the strip, and the selected step's part with its muted tracks dimmed;
        // new notes go to the first track the step plays, track 1 when it plays none.
        {song2, {}, true, {true, true, 2, {}, {}, 0xFF, kTrackCount}},
        {song2, {0, 1}, true, {true, true, 2, 0, 3, 0x05, 0}},
        {song2, {1}, true, {true, true, 2, 1, 7, 0xFF, 0}},
        {song2, {9}, true, {true, true, 2, {}, {}, 0xFF, kTrackCount}},
        {song3, {0}, true, {true, true, 3, 0, 7, 0x60, 5}},
        {song3, {1}, true, {true, true, 3, 1, 7, 0x00, 0}},
        {song2, {0}, false, {}},
        {{NodeKind::Songs}, {0}, true, {}},
        {{NodeKind::None}, {}, true, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChoosePartView(document, c.node, c.rows, c.shown), c.choice)
            << PackNodeKey(c.node) << " rows " << c.rows.size() << " shown " << c.shown;
    }
}

TEST(PartViewRules, ASongWithoutAStepSaysHowToSeeAPart) {
    const CMmt8Document document = SongDocument();
    const std::string hint = "Click a step to see its part";
    const NodeKey song2 = NodeKey{NodeKind::OneSong, 2};
    const std::vector<uint32_t> none, first = {0};
    EXPECT_EQ(GetPartViewHint(document, ChoosePartView(document, song2, none, true)), hint);
    EXPECT_EQ(GetPartViewHint(document, ChoosePartView(document, song2, first, true)), "");
    // A song without steps has nothing to click; no view, nothing to say.
    EXPECT_EQ(
        GetPartViewHint(document, ChoosePartView(document, {NodeKind::OneSong, 5}, none, true)),
        "");
    EXPECT_EQ(GetPartViewHint(document, ChoosePartView(document, song2, none, false)), "");
    EXPECT_EQ(GetPartViewHint(document, ChoosePartView(document, {NodeKind::Parts}, none, true)),
              "");
}

TEST(PartViewRules, TheTracksListTakesNoMoreHeightThanItsRows) {
    struct Case {
        NodeKey node;
        int saved;
        int needed;
        int height;
    };
    const Case cases[] = {
        {NodeKey{NodeKind::OnePart, 0}, 0, 210, 210},
        {NodeKey{NodeKind::OnePart, 0}, 400, 210, 210},
        {NodeKey{NodeKind::OnePart, 0}, 120, 210, 120},
        {{NodeKind::Parts}, 0, 210, 210},
        {{NodeKind::Parts}, 400, 210, 400},
        {NodeKey{NodeKind::OneSong, 1}, 90, 210, 90},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPartSplitListHeight(c.node, c.saved, c.needed), c.height) << c.saved;
}

TEST(PartViewRules, AClickOnTheSongStripFindsItsStep) {
    const CMmt8Document document = SongDocument();
    const CMmt8Song& song = document.songs[2];
    // 20 beats over 200 pixels inside the margins from 10: 10 pixels a beat.
    struct Case {
        double x;
        std::optional<uint32_t> step;
    };
    const Case cases[] = {{13, {}}, {14, 0},  {93.9, 0}, {94, 1},
                          {133, 1}, {134, 3}, {213, 3},  {214, {}}};
    for (const Case& c : cases)
        EXPECT_EQ(GetSongStepAt(document, song, 10, 208, c.x), c.step) << c.x;
    EXPECT_EQ(GetSongStepAt(document, document.songs[0], 10, 208, 50), std::nullopt);
    EXPECT_EQ(GetSongStepAt(document, song, 10, 8, 12), std::nullopt);
}

TEST(PartViewRules, ASongsTicksAlongTheStrip) {
    const CMmt8Document document = SongDocument();
    const CMmt8Song& song = document.songs[2];
    // The same 10 pixels a beat from 14: 1,920 ticks in all.
    struct Case {
        uint64_t tick;
        std::optional<double> x;
    };
    const Case cases[] = {
        {0, 14},    {48, 19},    {768, 94}, {1152, 134}, {1919, 14 + 200 * 1919 / 1920.0},
        {1920, {}}, {100000, {}}};
    for (const Case& c : cases)
        EXPECT_EQ(GetSongTickX(document, song, 10, 208, c.tick), c.x) << c.tick;
    EXPECT_EQ(GetSongTickX(document, document.songs[0], 10, 208, 0), std::nullopt);
    EXPECT_EQ(GetSongTickX(document, song, 10, 8, 0), std::nullopt);
}

} // namespace
