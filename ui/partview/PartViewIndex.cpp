/*
 * Finds which notes lie under a point or a band without scanning whole tracks. Rebuild stores a
 * running maximum of event ends for each track, and GetRange searches it by halving to bound the
 * events worth a look. The range is generous, so the hit tests check each candidate against the
 * geometry that places the notes on screen. They share one walk through the tracks in drawing
 * order, which lets a later match replace an earlier one.
 */
#include "ui/partview/PartViewIndex.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t EndOf(const CMmt8Event& e) {
    // The end is exclusive. Zero-length notes and other events count as one tick long, so they are
    // still found at their own time.
    return e.time + (e.GetType() == kNoteEvent ? std::max<uint32_t>(e.GetDuration(), 1) : 1);
}

// Visits the notes of the shown tracks that may show between the ticks, the topmost last.
template <typename Visit>
void ForEachNoteIn(const CMmt8Part& part, const CPartViewIndex& index, CTrackMasks masks,
                   uint32_t from, uint32_t to, Visit visit) {
    for (uint8_t track : GetDrawOrder(masks)) {
        const auto& events = part.tracks[track].events;
        const auto [first, last] = index.GetRange(part, track, from, to);
        for (size_t i = first; i < last; ++i) {
            if (events[i].GetType() == kNoteEvent)
                visit(CNoteRef{track, static_cast<uint32_t>(i)}, events[i]);
        }
    }
}

uint32_t TickOrZero(double tick) {
    return static_cast<uint32_t>(std::clamp(std::floor(tick), 0.0, double{kLastTick}));
}

} // namespace

void CPartViewIndex::Rebuild(const CMmt8Part& part) {
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        const auto& events = part.tracks[t].events;
        reach[t].resize(events.size());
        uint32_t latest = 0;
        for (size_t i = 0; i < events.size(); ++i) {
            latest = std::max(latest, EndOf(events[i]));
            // The running maximum never falls, which makes it fit for binary search where the
            // plain ends would not be: ends of 400, 20 and 110 are stored as 400, 400, 400.
            reach[t][i] = latest;
        }
    }
}

std::pair<size_t, size_t> CPartViewIndex::GetRange(const CMmt8Part& part, uint32_t track,
                                                   uint32_t from, uint32_t to) const {
    if (track >= kTrackCount)
        return {0, 0};
    const auto& events = part.tracks[track].events;
    const auto& ends = reach[track];
    // Only the counts are compared, so edits that keep the count, such as moving a note, need a
    // Rebuild just as much.
    if (ends.size() != events.size())
        return {0, events.size()};
    // Finds the first event whose running end lies past from. With the ends 400, 20 and 110 and
    // from at 200, that is event 0, and the two short events after it come along although they are
    // over; callers must filter them.
    const size_t first =
        static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), from) - ends.begin());
    // Relies on the events being sorted by time. Searching from first on keeps last from falling
    // before it, so the range may be empty but never reversed.
    const auto last =
        std::upper_bound(events.begin() + static_cast<std::ptrdiff_t>(first), events.end(), to,
                         [](uint32_t time, const CMmt8Event& e) { return time < e.time; });
    return {first, static_cast<size_t>(last - events.begin())};
}

CNoteHit HitTestNote(const CMmt8Part& part, const CPartViewIndex& index,
                     const CPartViewGeometry& geometry, CTrackMasks masks, CViewPoint point) {
    CNoteHit hit;
    if (!geometry.Roll().Contains(point))
        return hit;
    // Notes drawn at least 2 pixels wide may show a little beyond their end.
    const uint32_t tick = TickOrZero(geometry.TickAtX(point.x));
    const uint32_t from = TickOrZero(geometry.TickAtX(point.x - 2));
    const uint8_t pitch = geometry.PitchAtY(point.y);
    // Each match overwrites the one before, so the note drawn last, on top, wins.
    ForEachNoteIn(part, index, masks, from, tick, [&](CNoteRef ref, const CMmt8Event& note) {
        if ((note.GetNote() & 0x7F) != pitch)
            return;
        const CViewRect rect = geometry.NoteRect(note);
        if (!rect.Contains(point))
            return;
        // The edge is the last few pixels, but never more than the note's right half.
        const double edge = std::min(CPartViewGeometry::kEdgeWidth, rect.width / 2);
        // A 20-pixel note has a 4-pixel edge, while a 2-pixel note has 1 pixel of edge and 1 of
        // body, so even the shortest can still be grabbed to move.
        hit = {point.x >= rect.Right() - edge ? CNoteHit::RightEdge : CNoteHit::Body, ref};
    });
    return hit;
}

std::optional<CNoteRef> HitTestLane(const CMmt8Part& part, const CPartViewIndex& index,
                                    const CPartViewGeometry& geometry, CTrackMasks masks,
                                    CViewPoint point) {
    if (!geometry.Lane().Contains(point))
        return std::nullopt;
    const double reachPixels = CPartViewGeometry::kEdgeWidth;
    const uint32_t from = TickOrZero(geometry.TickAtX(point.x - reachPixels));
    const uint32_t to = TickOrZero(geometry.TickAtX(point.x + reachPixels));
    std::optional<CNoteRef> best;
    // Starting at the limit makes it the cut-off as well: a stick exactly 4 pixels away still
    // counts. Long notes that merely sound here are in the range too, but their starts lie too far
    // off.
    double bestDistance = reachPixels;
    ForEachNoteIn(part, index, masks, from, to, [&](CNoteRef ref, const CMmt8Event& note) {
        const double distance = std::abs(geometry.XOfTick(note.time) - point.x);
        // Among sticks equally near, the one drawn last is on top.
        if (distance <= bestDistance) {
            best = ref;
            bestDistance = distance;
        }
    });
    return best;
}

CNoteSelection GetNotesInBand(const CMmt8Part& part, const CPartViewIndex& index,
                              const CPartViewGeometry& geometry, CTrackMasks masks,
                              const CViewRect& band) {
    CNoteSelection selection;
    const uint32_t from = TickOrZero(geometry.TickAtX(band.left - 2));
    const uint32_t to = TickOrZero(geometry.TickAtX(band.Right()));
    ForEachNoteIn(part, index, masks, from, to, [&](CNoteRef ref, const CMmt8Event& note) {
        // A note counts as soon as any part of it meets the band; it need not lie wholly inside.
        if (geometry.NoteRect(note).Intersects(band))
            selection.Add(ref);
    });
    return selection;
}
