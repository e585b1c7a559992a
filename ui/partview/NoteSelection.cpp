/*
 * Keeps, for each track, an ascending list of event indexes without repeats, and derives the order
 * in which tracks are drawn. Add and Remove find their place by binary search, while Merge and
 * SelectAllNotes build lists in the same order, which those searches and the set union depend on.
 * The indexes are positions in a part's event lists, so KeepNotesOf drops the ones that no longer
 * point at a note.
 */
#include "ui/partview/PartViewTypes.h"

#include <iterator>

void CNoteSelection::Add(CNoteRef note) {
    auto& list = tracks[note.track % kTrackCount];
    const auto at = std::lower_bound(list.begin(), list.end(), note.index);
    if (at == list.end() || *at != note.index)
        list.insert(at, note.index);
}

void CNoteSelection::Remove(CNoteRef note) {
    auto& list = tracks[note.track % kTrackCount];
    const auto at = std::lower_bound(list.begin(), list.end(), note.index);
    if (at != list.end() && *at == note.index)
        list.erase(at);
}

void CNoteSelection::Merge(const CNoteSelection& other) {
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        std::vector<uint32_t> merged;
        merged.reserve(tracks[t].size() + other.tracks[t].size());
        std::set_union(tracks[t].begin(), tracks[t].end(), other.tracks[t].begin(),
                       other.tracks[t].end(), std::back_inserter(merged));
        tracks[t] = std::move(merged);
    }
}

void CNoteSelection::Clear() {
    for (auto& list : tracks)
        list.clear();
}

size_t CNoteSelection::Count() const {
    size_t count = 0;
    for (const auto& list : tracks)
        count += list.size();
    return count;
}

void CNoteSelection::KeepNotesOf(const CMmt8Part& part) {
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        const auto& events = part.tracks[t].events;
        // The bounds test comes first, so a stale index never reads past the end of the track's
        // events.
        std::erase_if(tracks[t], [&](uint32_t i) {
            return i >= events.size() || events[i].GetType() != kNoteEvent;
        });
    }
}

CNoteSelection SelectAllNotes(const CMmt8Part& part, uint8_t trackMask) {
    CNoteSelection selection;
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        if (!(trackMask & (1u << t)))
            continue;
        const auto& events = part.tracks[t].events;
        for (uint32_t i = 0; i < events.size(); ++i) {
            if (events[i].GetType() == kNoteEvent)
                selection.tracks[t].push_back(i);
        }
    }
    return selection;
}

std::vector<uint8_t> GetDrawOrder(CTrackMasks masks) {
    std::vector<uint8_t> order;
    // Two passes put the highlighted tracks last: shown 0b0111 with highlighted 0b0010 gives 0, 2,
    // 1.
    for (bool highlighted : {false, true}) {
        for (uint8_t t = 0; t < kTrackCount; ++t) {
            const bool shown = masks.shown & (1u << t);
            if (shown && ((masks.highlighted & (1u << t)) != 0) == highlighted)
                order.push_back(t);
        }
    }
    return order;
}
