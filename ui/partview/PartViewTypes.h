#pragma once

#include "model/Mmt8Document.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <vector>

// Points and rectangles of the part view in its own pixels: the keyboard at the left, the ruler
// at the top, the event lane at the bottom and the notes' roll in between.
struct CViewPoint {
    double x = 0;
    double y = 0;
};

struct CViewRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    double Right() const { return left + width; }
    double Bottom() const { return top + height; }
    bool Contains(CViewPoint p) const {
        return p.x >= left && p.x < Right() && p.y >= top && p.y < Bottom();
    }
    bool Intersects(const CViewRect& other) const {
        return left < other.Right() && other.left < Right() && top < other.Bottom() &&
               other.top < Bottom();
    }
    // The rectangle between two corners in any order.
    static CViewRect Spanning(CViewPoint a, CViewPoint b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
    }
    bool operator==(const CViewRect&) const = default;
};

// A note of the part: its track 0..7 and its place in the track's events.
struct CNoteRef {
    uint8_t track = 0;
    uint32_t index = 0;
    auto operator<=>(const CNoteRef&) const = default;
};

// The selected notes, per track their event indexes in ascending order.
class CNoteSelection {
public:
    std::array<std::vector<uint32_t>, kTrackCount> tracks;

    bool Contains(CNoteRef note) const {
        const auto& list = tracks[note.track % kTrackCount];
        return std::binary_search(list.begin(), list.end(), note.index);
    }
    void Add(CNoteRef note);
    void Remove(CNoteRef note);
    void Toggle(CNoteRef note) { Contains(note) ? Remove(note) : Add(note); }
    void Merge(const CNoteSelection& other);
    void Clear();
    size_t Count() const;
    bool IsEmpty() const { return Count() == 0; }
    // Drops indexes that are not notes of the part, as after an undo.
    void KeepNotesOf(const CMmt8Part& part);

    bool operator==(const CNoteSelection&) const = default;
};

// Every note of the tracks in the mask (bit i: track i).
CNoteSelection SelectAllNotes(const CMmt8Part& part, uint8_t trackMask);

// Track bits: which tracks are shown, which highlighted (the tracks list's selection, or all
// when nothing is selected there).
struct CTrackMasks {
    uint8_t shown = 0xFF;
    uint8_t highlighted = 0xFF;
};

// The order tracks are drawn in, the last on top: dimmed tracks first, then highlighted ones,
// each group in track order. Hidden tracks are left out.
std::vector<uint8_t> GetDrawOrder(CTrackMasks masks);
