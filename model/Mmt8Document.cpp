/*
 * Edits a device's memory held as plain values: tracks of timed events inside parts, and songs
 * that are lists of steps naming parts by number. Part edits run down to the tracks, which cut,
 * shift or copy their events, and the beat count is then set or worked out again from what the
 * tracks hold. Indexes out of range are refused or ignored, so callers learn of a refusal only
 * where a bool comes back. Step and clear edits leave the modified flag alone; Reset lowers it.
 */
#include "model/Mmt8Document.h"

#include <algorithm>
#include <cctype>

// Cuts before trimming, so a blank that the cut leaves in 14th place goes too. The cast matters
// because isspace is undefined for negative char values.
std::string MakeName(std::string_view text) {
    std::string name(text.substr(0, kNameLength));
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.pop_back();
    return name;
}

// Track

void CMmt8Track::Clear() {
    channel = 0;
    events.clear();
}

// Only the low byte counts: 17 gives 0, while 257 gives 1.
void CMmt8Track::SetChannel(uint32_t value) {
    const uint8_t low = static_cast<uint8_t>(value);
    channel = low > 16 ? 0 : low;
}

bool CMmt8Track::GetLastTime(uint16_t& time) const {
    if (events.empty())
        return false;
    time = events.back().time;
    return true;
}

// Keeps the events before limit and shortens notes that would sound past it: with limit 96, a note
// at 90 lasting 20 is left with 6. The result tells whether there were events beforehand, not
// whether one was cut.
bool CMmt8Track::Truncate(uint16_t limit) {
    if (events.empty())
        return false;
    std::erase_if(events, [limit](const CMmt8Event& e) { return e.time >= limit; });
    for (CMmt8Event& e : events) {
        if (e.GetType() == kNoteEvent && uint32_t{e.time} + e.GetDuration() > limit)
            e.SetDuration(static_cast<uint16_t>(limit - e.time));
    }
    return true;
}

// Stops at the first time that would leave 0..65535; the events before it stay shifted, so false
// can mean a partly moved track.
bool CMmt8Track::ShiftTimes(int32_t delta) {
    bool shiftedAny = false;
    for (CMmt8Event& e : events) {
        const int32_t shifted = int32_t{e.time} + delta;
        if (shifted < 0 || shifted > 0xFFFF) {
            // The unshifted rest now follows a different time: make sure it says its own.
            if (shiftedAny)
                e.hasTime = true;
            return false;
        }
        e.time = static_cast<uint16_t>(shifted);
        shiftedAny = true;
    }
    return true;
}

// Clears this track first, so source must be a different track. The channel is taken over even
// when no event lies in the range. With from 96 and to 192, an event at 100 lands at 4 and one at
// 192 stays out.
bool CMmt8Track::CopyRange(const CMmt8Track& source, uint16_t from, uint16_t to, bool inTimeOrder) {
    events.clear();
    channel = source.channel;
    auto copy = [&](const CMmt8Event& e) {
        CMmt8Event moved = e;
        moved.time = static_cast<uint16_t>(e.time - from);
        events.push_back(moved);
    };
    if (inTimeOrder) {
        auto before = [](const CMmt8Event& e, uint16_t time) { return e.time < time; };
        const auto first =
            std::lower_bound(source.events.begin(), source.events.end(), from, before);
        const auto last = std::lower_bound(first, source.events.end(), to, before);
        events.reserve(static_cast<size_t>(last - first));
        std::for_each(first, last, copy);
    } else {
        for (const CMmt8Event& e : source.events) {
            if (e.time >= from && e.time < to)
                copy(e);
        }
    }
    if (events.empty())
        return false;
    // The event that used to precede this one may not have come along, and a first event's time is
    // written only where its flag asks for it.
    events.front().hasTime = true;
    return true;
}

// Searches from the end, so the note added last wins. It compares the event's own channel, not the
// track's. The pointer is good only until the event list changes.
CMmt8Event* CMmt8Track::FindNote(uint8_t channelNumber, uint8_t note) {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->GetType() == kNoteEvent && it->GetChannel() == channelNumber &&
            it->GetNote() == note)
            return &*it;
    }
    return nullptr;
}

// Part

void CMmt8Part::Clear() {
    beatCount = 0;
    name.clear();
    for (CMmt8Track& track : tracks)
        track.Clear();
}

// Zero beats removes every event. The product is taken in 64 bits so that a huge count can't wrap
// round to a small limit.
void CMmt8Part::SetBeatCount(uint32_t n) {
    // Beyond 682 beats every 16-bit time lies inside the part: nothing to cut.
    if (uint64_t{n} * kTicksPerBeat <= 0xFFFF) {
        for (CMmt8Track& track : tracks)
            track.Truncate(static_cast<uint16_t>(n * kTicksPerBeat));
    }
    beatCount = n;
}

// Relies on each track's last event being its latest, and looks at start times, not note lengths.
// A last event at tick 95 gives 1 beat, one at 96 gives 2; an event at tick 0 still makes 1, which
// is why any is kept apart from latest.
uint32_t CMmt8Part::ComputeBeatCount() {
    bool any = false;
    uint16_t latest = 0;
    for (const CMmt8Track& track : tracks) {
        uint16_t last = 0;
        if (track.GetLastTime(last)) {
            latest = any ? std::max(latest, last) : last;
            any = true;
        }
    }
    beatCount = any ? latest / kTicksPerBeat + 1 : 0;
    return beatCount;
}

// Tracks outside the mask keep their events and count towards the new beat count. The name is
// taken over even if nothing was copied.
bool CMmt8Part::CopyFrom(const CMmt8Part& source, uint8_t trackMask, uint16_t from, uint16_t to,
                         bool inTimeOrder) {
    bool copied = false;
    for (uint32_t i = 0; i < kTrackCount; ++i) {
        if (trackMask & (1u << i))
            copied |= tracks[i].CopyRange(source.tracks[i], from, to, inTimeOrder);
    }
    ComputeBeatCount();
    name = source.name;
    return copied;
}

// Song

void CMmt8Song::Clear() {
    tempo = 0;
    name.clear();
    steps.clear();
}

// A value out of range becomes 120 instead of the nearest limit: 300 gives 120, not 255.
void CMmt8Song::SetTempo(uint32_t value) {
    tempo = (value >= 20 && value <= 255) ? static_cast<uint8_t>(value) : 120;
}

// Track numbers count from 1 and each is followed by a blank: mask 0x05 gives "1 3 ".
std::string GetMaskText(uint8_t mask) {
    if (mask == 0)
        return "None";
    if (mask == 0xFF)
        return "All";
    std::string text;
    for (unsigned i = 0; i < 8; ++i) {
        if (mask & (1u << i)) {
            text += static_cast<char>('1' + i);
            text += ' ';
        }
    }
    return text;
}

std::string CMmt8Song::GetStepMaskText(size_t step) const {
    return step < steps.size() ? GetMaskText(steps[step].trackMask) : std::string();
}

// Document

void CMmt8Document::Reset() {
    modified = false;
    const auto init = GetInitData();
    std::copy(init.begin(), init.end(), systemBlock.begin());
    ClearPart(kAll);
    ClearSong(kAll);
}

void CMmt8Document::ClearPart(uint32_t index) {
    if (index == kAll) {
        for (CMmt8Part& part : parts)
            part.Clear();
    } else if (index < kPartCount) {
        parts[index].Clear();
    }
}

// The part's beat count stays, so a part whose tracks are all cleared here doesn't become empty.
// kAll is accepted for the track only.
void CMmt8Document::ClearTrack(uint32_t part, uint32_t track) {
    if (part >= kPartCount)
        return;
    if (track == kAll) {
        for (CMmt8Track& t : parts[part].tracks)
            t.Clear();
    } else if (track < kTrackCount) {
        parts[part].tracks[track].Clear();
    }
}

void CMmt8Document::ClearSong(uint32_t index) {
    if (index == kAll) {
        for (CMmt8Song& song : songs)
            song.Clear();
    } else if (index < kSongCount) {
        songs[index].Clear();
    }
}

// Step -1 deletes all steps and succeeds even when there are none.
bool CMmt8Document::DeleteStep(uint32_t song, int32_t step) {
    if (song >= kSongCount)
        return false;
    auto& steps = songs[song].steps;
    if (step == -1) {
        steps.clear();
        return true;
    }
    if (step < 0 || static_cast<size_t>(step) >= steps.size())
        return false;
    steps.erase(steps.begin() + step);
    return true;
}

// Inserting before an existing step doubles that step; at the end it adds a default one, part 0
// with all tracks on.
bool CMmt8Document::InsertStep(uint32_t song, int32_t position) {
    if (song >= kSongCount)
        return false;
    auto& steps = songs[song].steps;
    if (steps.size() >= kMaxSteps || position < 0 || static_cast<size_t>(position) > steps.size())
        return false;
    if (static_cast<size_t>(position) == steps.size()) {
        steps.push_back(CMmt8Step{});
    } else {
        const CMmt8Step copy = steps[static_cast<size_t>(position)];
        steps.insert(steps.begin() + position, copy);
    }
    return true;
}

bool CMmt8Document::ChangeStepPart(uint32_t song, int32_t step, int32_t delta) {
    if (song >= kSongCount)
        return false;
    auto& steps = songs[song].steps;
    if (step < 0 || static_cast<size_t>(step) >= steps.size())
        return false;
    // The 64-bit sum can't overflow whatever delta is. A result outside 0..99 is refused, not
    // wrapped: part 99 plus 1 leaves the step as it was.
    const int64_t part = int64_t{steps[static_cast<size_t>(step)].partNumber} + delta;
    if (part < 0 || part >= kPartCount)
        return false;
    steps[static_cast<size_t>(step)].partNumber = static_cast<uint8_t>(part);
    return true;
}

// Replaces the steps with one per part number, all tracks on, and drops those beyond 255. An empty
// name keeps the old one, and a tempo already set stays.
void CMmt8Document::AssignParts(uint32_t song, std::string_view name,
                                std::span<const uint32_t> partNumbers) {
    if (song >= kSongCount)
        return;
    CMmt8Song& target = songs[song];
    if (!name.empty())
        target.SetName(name);
    target.steps.clear();
    for (uint32_t part : partNumbers) {
        if (target.steps.size() >= kMaxSteps)
            break;
        target.AppendStep(static_cast<uint8_t>(part), 0xFF);
    }
    if (target.tempo == 0)
        target.tempo = 120;
}
