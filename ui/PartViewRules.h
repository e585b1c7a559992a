#pragma once

#include "model/Mmt8Document.h"
#include "model/Selection.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What the part view below the list shows for the node the list shows and its selected rows:
// a part's tracks show that part, the parts list the first selected part, a song's steps the
// song's strip and the part of the selected step.
struct PartViewChoice {
    bool visible = false;
    bool songStrip = false;
    uint32_t song = 0;
    std::optional<uint32_t> step;     // the song's selected step
    std::optional<uint32_t> part;     // the part in the roll
    uint8_t highlighted = 0xFF;       // tracks drawn in full, the others dimmed
    uint32_t drawTrack = kTrackCount; // where a drawn note goes; kTrackCount without a part

    bool operator==(const PartViewChoice&) const = default;
};

// The tracks that rows of a part's tracks list name, as bits (bit 0: track 1); 0 for none.
uint8_t GetTrackRowMask(std::span<const uint32_t> rows);

// rows: the list's selected rows in ascending order; shown: whether the user wants the view.
PartViewChoice ChoosePartView(const CMmt8Document& document, NodeKey node,
                              std::span<const uint32_t> rows, bool shown);
// The view's status line while it shows no part: what to do to see one; empty for nothing.
std::string GetPartViewHint(const CMmt8Document& document, const PartViewChoice& choice);

// The list's height above the part view: the height the user gave it (0 for none yet: the
// height its rows need), and no more than its rows need for a part's eight tracks.
int GetPartSplitListHeight(NodeKey node, int saved, int needed);

// The step of a song strip drawn across [left, left + width) under x; none between or beyond
// the steps. The strip's steps lie end to end, each as wide as its part's beats, inside a margin
// of kSongStripMargin on either side.
constexpr double kSongStripMargin = 4;
struct SongStepSpan {
    double left = 0;
    double right = 0;
};
std::vector<SongStepSpan> GetSongStepSpans(const CMmt8Document& document, const CMmt8Song& song,
                                           double left, double width);
// The x of a tick from the song's start on the strip; none at or past the song's end.
std::optional<double> GetSongTickX(const CMmt8Document& document, const CMmt8Song& song,
                                   double left, double width, uint64_t tick);
std::optional<uint32_t> GetSongStepAt(const CMmt8Document& document, const CMmt8Song& song,
                                      double left, double width, double x);
