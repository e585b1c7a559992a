/*
 * Decides from the list's node and selected rows what the part view shows, and lays a song out as
 * a horizontal strip. ChoosePartView fills one PartViewChoice, from which GetPartViewHint takes
 * its text. GetSongStepSpans, GetSongTickX and GetSongStepAt share one geometry, the width less a
 * margin on both sides spread over the song's beats, so that steps, ticks and clicks line up.
 * Nothing is kept between calls: the strip is worked out from the document each time.
 */
#include "ui/PartViewRules.h"

#include "model/Selection.h"

#include <algorithm>
#include <bit>

namespace {

// New notes go where the musician looks: the first highlighted track, track 1 when every track
// or none is.
uint32_t GetDrawTrack(uint8_t highlighted) {
    // The lowest set bit is the first track, so 0x0C gives 2. Zero is caught before, because
    // countr_zero would return 8 for it.
    return highlighted == 0 || highlighted == 0xFF
               ? 0
               : static_cast<uint32_t>(std::countr_zero(highlighted));
}

} // namespace

uint8_t GetTrackRowMask(std::span<const uint32_t> rows) {
    uint8_t mask = 0;
    for (uint32_t row : rows) {
        if (row < kTrackCount)
            mask |= static_cast<uint8_t>(1u << row);
    }
    return mask;
}

PartViewChoice ChoosePartView(const CMmt8Document& document, NodeKey node,
                              std::span<const uint32_t> rows, bool shown) {
    PartViewChoice choice;
    if (!shown)
        return choice;
    const uint32_t index = node.index;
    switch (node.kind) {
    case NodeKind::OnePart:
        if (index >= kPartCount)
            return choice;
        choice.visible = true;
        choice.part = index;
        if (!rows.empty()) {
            choice.highlighted = GetTrackRowMask(rows);
            if (rows.front() < kTrackCount)
                choice.drawTrack = rows.front();
            else
                choice.highlighted = 0xFF;
        }
        // Still kTrackCount when no row is selected or the first one is no track; highlighted is
        // 0xFF in both cases, so this picks track 0.
        if (choice.drawTrack >= kTrackCount)
            choice.drawTrack = GetDrawTrack(choice.highlighted);
        break;
    case NodeKind::Parts:
        // Nothing is chosen yet: the list keeps its whole height.
        if (rows.empty() || rows.front() >= kPartCount)
            return choice;
        choice.visible = true;
        choice.part = rows.front();
        choice.drawTrack = GetDrawTrack(choice.highlighted);
        break;
    case NodeKind::OneSong: {
        if (index >= kSongCount)
            return choice;
        choice.visible = true;
        choice.songStrip = true;
        choice.song = index;
        const CMmt8Song& song = document.songs[index];
        if (!rows.empty() && rows.front() < song.steps.size()) {
            const CMmt8Step& step = song.steps[rows.front()];
            choice.step = rows.front();
            // A step whose number names no part stays selected, but part stays empty and drawTrack
            // stays kTrackCount.
            if (step.partNumber < kPartCount) {
                choice.part = step.partNumber;
                // The tracks the step mutes are dimmed.
                choice.highlighted = step.trackMask;
                choice.drawTrack = GetDrawTrack(choice.highlighted);
            }
        }
        break;
    }
    default:
        break;
    }
    return choice;
}

std::string GetPartViewHint(const CMmt8Document& document, const PartViewChoice& choice) {
    if (!choice.visible || !choice.songStrip || choice.part || choice.song >= kSongCount ||
        document.songs[choice.song].steps.empty())
        return {};
    return "Click a step to see its part";
}

int GetPartSplitListHeight(NodeKey node, int saved, int needed) {
    if (saved <= 0)
        return needed;
    return node.kind == NodeKind::OnePart ? std::min(saved, needed) : saved;
}

std::vector<SongStepSpan> GetSongStepSpans(const CMmt8Document& document, const CMmt8Song& song,
                                           double left, double width) {
    uint32_t totalBeats = 0;
    for (const CMmt8Step& step : song.steps)
        totalBeats += document.parts[step.partNumber % kPartCount].beatCount;
    const double inner = width - 2 * kSongStripMargin;
    std::vector<SongStepSpan> spans;
    // Leaves before the division below when the song has no beats, or when the margins use up the
    // width.
    if (totalBeats == 0 || inner <= 0)
        return spans;
    const double perBeat = inner / totalBeats;
    double at = left + kSongStripMargin;
    for (const CMmt8Step& step : song.steps) {
        // With a width of 108 and steps of 4 and 16 beats, inner is 100 and a beat is 5 wide: the
        // spans start 4 and 24 after left, and the last ends at 104.
        const double w = document.parts[step.partNumber % kPartCount].beatCount * perBeat;
        spans.push_back({at, at + w});
        at += w;
    }
    return spans;
}

std::optional<double> GetSongTickX(const CMmt8Document& document, const CMmt8Song& song,
                                   double left, double width, uint64_t tick) {
    uint64_t totalTicks = 0;
    for (const CMmt8Step& step : song.steps)
        totalTicks +=
            uint64_t{document.parts[step.partNumber % kPartCount].beatCount} * kTicksPerBeat;
    const double inner = width - 2 * kSongStripMargin;
    // An empty song has a total of 0, so each tick is turned away here and the division below
    // never meets a zero.
    if (tick >= totalTicks || inner <= 0)
        return std::nullopt;
    return left + kSongStripMargin +
           inner * static_cast<double>(tick) / static_cast<double>(totalTicks);
}

std::optional<uint32_t> GetSongStepAt(const CMmt8Document& document, const CMmt8Song& song,
                                      double left, double width, double x) {
    const std::vector<SongStepSpan> spans = GetSongStepSpans(document, song, left, width);
    for (size_t s = 0; s < spans.size(); ++s) {
        // The right edge is excluded, so an x on a shared edge belongs to the later step; a step
        // without beats has no width and is never hit.
        if (spans[s].right > spans[s].left && x >= spans[s].left && x < spans[s].right)
            return static_cast<uint32_t>(s);
    }
    return std::nullopt;
}
