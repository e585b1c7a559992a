#pragma once

#include "ui/partview/PartViewGeometry.h"
#include "ui/partview/PartViewTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// How far each track's events reach, for finding what a stretch of time shows by halving: per
// event the latest end of it and every event before it (a note ends after its duration, any
// other event one tick after its time). Rebuilt whenever the part changes.
class CPartViewIndex {
public:
    CPartViewIndex() = default;
    explicit CPartViewIndex(const CMmt8Part& part) { Rebuild(part); }
    void Rebuild(const CMmt8Part& part);

    // The events of the track that may show between the ticks (both included): from the first
    // that reaches past from to the last that starts by to. A stale index gives every event.
    std::pair<size_t, size_t> GetRange(const CMmt8Part& part, uint32_t track, uint32_t from,
                                       uint32_t to) const;

private:
    std::array<std::vector<uint32_t>, kTrackCount> reach;
};

// What lies under a point of the roll: a note's body, its right edge (to change its length),
// or nothing.
struct CNoteHit {
    enum Kind : uint8_t { None, Body, RightEdge };
    Kind kind = None;
    CNoteRef note;
    bool operator==(const CNoteHit&) const = default;
};

// The note drawn topmost under the point, of the tracks shown.
CNoteHit HitTestNote(const CMmt8Part& part, const CPartViewIndex& index,
                     const CPartViewGeometry& geometry, CTrackMasks masks, CViewPoint point);
// The note whose velocity stick in the lane lies nearest the point, within the edge width.
std::optional<CNoteRef> HitTestLane(const CMmt8Part& part, const CPartViewIndex& index,
                                    const CPartViewGeometry& geometry, CTrackMasks masks,
                                    CViewPoint point);
// The notes of the shown tracks whose rectangles meet the band.
CNoteSelection GetNotesInBand(const CMmt8Part& part, const CPartViewIndex& index,
                              const CPartViewGeometry& geometry, CTrackMasks masks,
                              const CViewRect& band);
