/*
 * Two memories are compared part by part, song by song and over the system block, and the
 * differences are turned into text for the user. CompareMemories collects only what differs, and
 * DescribeComparison works from that result without the documents. Events and steps both go
 * through CompareRuns, but events are first cut into groups of one tick, so the first difference
 * is a tick for events and an index for steps.
 */
#include "model/MemoryCompare.h"

#include "model/ImageLayout.h"
#include "model/Latin1.h"
#include "streams/Format.h"

#include <algorithm>
#include <span>

namespace {

// Two runs told apart by what they share at both ends: what lies between counts as changed
// where both have an item, as removed or added where only one has. One item changed, added or
// removed is counted exactly, without the cost of a full alignment.
template <typename T, typename Equal>
ListChanges CompareRuns(std::span<const T> a, std::span<const T> b, Equal equal) {
    size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && equal(a[prefix], b[prefix]))
        ++prefix;
    // The suffix may not reach into the prefix, or an item would be matched twice. For x x against
    // x the prefix takes the only x of the second run, the suffix stays 0, and one item counts as
    // removed.
    size_t suffix = 0;
    while (prefix + suffix < a.size() && prefix + suffix < b.size() &&
           equal(a[a.size() - 1 - suffix], b[b.size() - 1 - suffix]))
        ++suffix;
    // For A B C D against A X D, prefix and suffix are 1, leaving 2 and 1 items between: one
    // changed, one removed, first at index 1.
    const size_t middleA = a.size() - prefix - suffix;
    const size_t middleB = b.size() - prefix - suffix;
    ListChanges changes;
    changes.changed = static_cast<uint32_t>(std::min(middleA, middleB));
    changes.removed = static_cast<uint32_t>(middleA - changes.changed);
    changes.added = static_cast<uint32_t>(middleB - changes.changed);
    // Set for equal runs too, where it is just their length, so callers look at Any() before using
    // it.
    changes.first = static_cast<uint32_t>(prefix);
    return changes;
}

// Whether the time is written in the image is the encoder's business, not the music's.
bool SameEvent(const CMmt8Event& a, const CMmt8Event& b) {
    // Copying the flag across lets the event's own comparison cover all its other fields.
    CMmt8Event copy = a;
    copy.hasTime = b.hasTime;
    return copy == b;
}

// Events compared one tick at a time, so that a change in one bar does not shift the rest.
ListChanges CompareEvents(std::span<const CMmt8Event> a, std::span<const CMmt8Event> b) {
    // Both lists are walked together in time order. With events at ticks 0 and 50 against 0, 20
    // and 50, the group at 20 exists only in the second list and counts as one added, while those
    // at 50 still meet each other.
    ListChanges total;
    size_t i = 0;
    size_t j = 0;
    auto runEnd = [](std::span<const CMmt8Event> events, size_t from, uint32_t time) {
        while (from < events.size() && events[from].time == time)
            ++from;
        return from;
    };
    while (i < a.size() || j < b.size()) {
        // A list that has run out gives 0x10000, above every 16-bit time, so the other list alone
        // sets the tick. One list always has an event at the chosen tick, which keeps the loop
        // moving.
        const uint32_t time = std::min<uint32_t>(i < a.size() ? a[i].time : 0x10000,
                                                 j < b.size() ? b[j].time : 0x10000);
        // A list whose next event lies later yields an empty group here and keeps its place.
        const size_t endA = runEnd(a, i, time);
        const size_t endB = runEnd(b, j, time);
        const ListChanges run =
            CompareRuns(a.subspan(i, endA - i), b.subspan(j, endB - j), SameEvent);
        if (run.Any()) {
            // The tick must be stored before the counts are added: afterwards the total is no
            // longer empty and this test would fail.
            if (!total.Any())
                total.first = time;
            total.added += run.added;
            total.removed += run.removed;
            total.changed += run.changed;
        }
        i = endA;
        j = endB;
    }
    return total;
}

// At least one argument must be true: two false ones would give OnlySecond, so callers return
// early when both sides are empty.
Presence PresenceOf(bool first, bool second) {
    return first && second ? Presence::Both : first ? Presence::OnlyFirst : Presence::OnlySecond;
}

void ComparePart(uint32_t index, const CMmt8Part& a, const CMmt8Part& b,
                 std::vector<PartDifference>& out) {
    // An empty part has no record: whatever else it holds is not in the memory.
    if (a.IsEmpty() && b.IsEmpty())
        return;
    PartDifference difference{
        index, PresenceOf(!a.IsEmpty(), !b.IsEmpty()), a.name, b.name, a.beatCount, b.beatCount,
        {}};
    // A part held by one memory only is reported as a whole, with its track list left empty.
    if (difference.presence == Presence::Both) {
        for (uint32_t t = 0; t < kTrackCount; ++t) {
            const CMmt8Track& ta = a.tracks[t];
            const CMmt8Track& tb = b.tracks[t];
            const ListChanges events = CompareEvents(ta.events, tb.events);
            // A track with the same events on another channel is listed too, with zero event
            // counts.
            if (ta.channel != tb.channel || events.Any())
                difference.tracks.push_back({t, ta.channel, tb.channel, events});
        }
        if (a.name == b.name && a.beatCount == b.beatCount && difference.tracks.empty())
            return;
    }
    out.push_back(std::move(difference));
}

void CompareSong(uint32_t index, const CMmt8Song& a, const CMmt8Song& b,
                 std::vector<SongDifference>& out) {
    // A song without steps is written as the device's empty record, if at all.
    if (a.IsEmpty() && b.IsEmpty())
        return;
    SongDifference difference{index,
                              PresenceOf(!a.IsEmpty(), !b.IsEmpty()),
                              a.name,
                              b.name,
                              a.tempo,
                              b.tempo,
                              static_cast<uint32_t>(a.steps.size()),
                              static_cast<uint32_t>(b.steps.size()),
                              {}};
    // Steps have no times to align them, so the list is compared as one run. If only the second
    // and the ninth of ten steps differ, all eight from one to the other count as changed.
    difference.steps =
        CompareRuns(std::span(a.steps), std::span(b.steps), std::equal_to<CMmt8Step>());
    if (difference.presence == Presence::Both && a.name == b.name && a.tempo == b.tempo &&
        !difference.steps.Any())
        return;
    out.push_back(std::move(difference));
}

// Control bytes are escaped while the name is still one byte per character, before the conversion
// to UTF-8.
std::string Quoted(const std::string& name) {
    return "\"" + Latin1ToUtf8(EscapeControlBytes(name)) + "\"";
}

std::string ChannelText(uint8_t channel) {
    return channel == 0 ? "Unchanged" : std::to_string(channel);
}

// "1 added, 2 changed": the counts that are not 0.
std::string CountsText(const ListChanges& changes) {
    std::string text;
    auto add = [&text](uint32_t n, const char* what) {
        if (n == 0)
            return;
        text += Format("%s%u %s", text.empty() ? "" : ", ", n, what);
    };
    add(changes.added, "added");
    add(changes.removed, "removed");
    add(changes.changed, "changed");
    return text;
}

// The heading of a part or song and what both have of it: its name, or only in which file it is.
// False when only one memory holds it.
template <typename Difference>
bool AppendHeading(std::string& text, const char* kind, uint32_t number,
                   const Difference& difference, const std::string& firstFile,
                   const std::string& secondFile) {
    // The name comes from the memory that holds the record, since the other side's name belongs to
    // an empty part or song.
    const bool onlySecond = difference.presence == Presence::OnlySecond;
    text += Format("%s %02u %s\n", kind, number,
                   Quoted(onlySecond ? difference.secondName : difference.firstName).c_str());
    if (difference.presence != Presence::Both) {
        text += Format("  only in %s\n", (onlySecond ? secondFile : firstFile).c_str());
        // The caller then skips the detail lines, which would compare the record with an empty
        // one.
        return false;
    }
    if (difference.firstName != difference.secondName)
        text += Format("  name: %s -> %s\n", Quoted(difference.firstName).c_str(),
                       Quoted(difference.secondName).c_str());
    return true;
}

} // namespace

// These bytes follow from where the records lie or which song is shown, so they can differ without
// a difference in content worth reporting. The free memory fields take two bytes each: the one at
// 207 covers 207 and 208. The current song takes one.
bool IsDeviceOwnedByte(uint32_t offset) {
    auto inTable = [offset](size_t table, uint32_t count) {
        return offset >= table && offset < table + kPointerSize * count;
    };
    auto inField = [offset](std::span<const size_t> fields) {
        return std::any_of(fields.begin(), fields.end(),
                           [offset](size_t at) { return offset == at || offset == at + 1; });
    };
    return inTable(kPartPointerTable, kPartCount) || inTable(kSongPointerTable, kSongCount) ||
           offset == kCurrentSongField || inField(kFreeStartFields) || inField(kFreeLengthFields);
}

MemoryComparison CompareMemories(const CMmt8Document& first, const CMmt8Document& second) {
    MemoryComparison comparison;
    for (uint32_t i = 0; i < kPartCount; ++i)
        ComparePart(i, first.parts[i], second.parts[i], comparison.parts);
    for (uint32_t i = 0; i < kSongCount; ++i)
        CompareSong(i, first.songs[i], second.songs[i], comparison.songs);
    // Offsets are added in rising order, which DescribeComparison needs to join neighbours into
    // ranges.
    for (uint32_t offset = 0; offset < kSystemBlockSize; ++offset) {
        if (first.systemBlock[offset] != second.systemBlock[offset] && !IsDeviceOwnedByte(offset))
            comparison.systemBytes.push_back(offset);
    }
    return comparison;
}

std::string BarBeatTick(uint32_t tick, uint32_t beatsPerBar) {
    const uint32_t beat = tick / kTicksPerBeat;
    // Zero beats per bar would divide by zero below, so it is taken as 1.
    const uint32_t bar = std::max(beatsPerBar, 1u);
    // Bars and beats count from 1, ticks from 0: with 4 beats to a bar, 5 beats and 7 ticks from
    // the start is 2:2:7.
    return Format("%u:%u:%u", beat / bar + 1, beat % bar + 1, tick % kTicksPerBeat);
}

std::string DescribeComparison(const MemoryComparison& comparison, const std::string& firstName,
                               const std::string& secondName) {
    std::string text;
    for (const PartDifference& part : comparison.parts) {
        if (!AppendHeading(text, "Part", part.part, part, firstName, secondName))
            continue;
        if (part.firstBeats != part.secondBeats)
            text += Format("  beats: %u -> %u\n", part.firstBeats, part.secondBeats);
        // A track can give two lines, one for its channel and one for its events. Track and step
        // numbers are stored from 0 and shown from 1.
        for (const TrackDifference& track : part.tracks) {
            if (track.firstChannel != track.secondChannel)
                text += Format("  track %u: channel %s -> %s\n", track.track + 1,
                               ChannelText(track.firstChannel).c_str(),
                               ChannelText(track.secondChannel).c_str());
            if (track.events.Any())
                text += Format("  track %u: events %s, first at %s\n", track.track + 1,
                               CountsText(track.events).c_str(),
                               BarBeatTick(track.events.first).c_str());
        }
    }
    for (const SongDifference& song : comparison.songs) {
        if (!AppendHeading(text, "Song", song.song, song, firstName, secondName))
            continue;
        if (song.firstTempo != song.secondTempo)
            text += Format("  tempo: %u -> %u\n", song.firstTempo, song.secondTempo);
        if (song.steps.Any())
            text +=
                Format("  steps: %u -> %u, %s, first at step %u\n", song.firstStepCount,
                       song.secondStepCount, CountsText(song.steps).c_str(), song.steps.first + 1);
    }
    if (!comparison.systemBytes.empty()) {
        text += "System block: bytes";
        const auto& bytes = comparison.systemBytes;
        // Neighbouring offsets are joined: 3, 4, 5 and 9 are written as "3-5, 9". The index jumps
        // past each range, so only the first one starts at 0 and goes without a comma.
        for (size_t i = 0; i < bytes.size();) {
            size_t last = i;
            while (last + 1 < bytes.size() && bytes[last + 1] == bytes[last] + 1)
                ++last;
            text += Format(i == 0 ? " %u" : ", %u", bytes[i]);
            if (last > i)
                text += Format("-%u", bytes[last]);
            i = last + 1;
        }
        text += " differ\n";
    }
    // Stays empty when the comparison holds no differences.
    return text;
}

// Names and channels are left out of this test: parts that differ only in those count as the same
// music. The beat count matters even if all events agree.
bool SameMusic(const CMmt8Part& a, const CMmt8Part& b) {
    if (a.beatCount != b.beatCount)
        return false;
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        if (CompareEvents(a.tracks[t].events, b.tracks[t].events).Any())
            return false;
    }
    return true;
}
