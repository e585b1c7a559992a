/*
 * Lays steps out in time as one list of MIDI messages and answers a player's questions about it.
 * Parts and songs are both reduced to steps; a step's messages are first collected track by track,
 * then sorted by tick and rank and appended behind those of the step before. The lookups at the
 * end rely on that tick order, and on the distances and longest note recorded on the way.
 */
#include "perform/Performance.h"

#include "model/EventMessages.h"

#include <algorithm>
#include <limits>

namespace {

// One tick lasts 625000 / tempo µs: 96 ticks a beat.
constexpr uint64_t kTickNanosecondsAtOneBpm = 625000000;
constexpr uint32_t kChannelCount = 16;

// The order within a tick (see the header).
enum : uint8_t { kRankNoteOff, kRankEvent, kRankStillSounding };

// A message not yet in its final order. Its bytes are already stored, so sorting never moves them.
struct Pending {
    uint64_t tick;
    uint32_t offset;
    uint32_t size;
    uint32_t noteOn; // a note-off's note-on, by its place among the step's messages as made
    uint8_t rank;
};
// Place 0 can be a real note-on, so the largest number marks a message that is no note-off.
constexpr uint32_t kNoNoteOn = std::numeric_limits<uint32_t>::max();

// Builds one performance: PlayStep for the steps in playing order, then Finish once, as it moves
// the result out. The document is held by reference and must outlive this object.
class CPerformer {
public:
    CPerformer(const CMmt8Document& source, uint32_t tempo) : document(source) {
        performance.tempo = GetPlayTempo(tempo);
    }

    // Room for the steps' events, each a message or a note's two.
    void Reserve(std::span<const CMmt8Step> steps) {
        size_t events = 0;
        for (const CMmt8Step& step : steps) {
            if (step.partNumber >= kPartCount)
                continue;
            for (uint32_t k = 0; k < kTrackCount; ++k) {
                if (step.trackMask & (1u << k))
                    events += document.parts[step.partNumber].tracks[k].events.size();
            }
        }
        // A note needs two messages of three bytes, and the 16 sustain offs three bytes each: 100
        // events reserve 216 messages and 648 bytes.
        performance.messages.reserve(2 * events + kChannelCount);
        performance.bytes.reserve(6 * events + 3 * kChannelCount);
    }

    void PlayStep(const CMmt8Step& step) {
        if (step.partNumber >= kPartCount)
            return;
        const CMmt8Part& part = document.parts[step.partNumber];
        const uint64_t length = uint64_t{part.beatCount} * kTicksPerBeat;
        // Without this, the last tick worked out in PlayTrack would lie before the step's start.
        if (length == 0)
            return;
        pending.clear();
        for (uint32_t k = 0; k < kTrackCount; ++k) {
            if (step.trackMask & (1u << k))
                PlayTrack(part.tracks[k], performance.length, length);
        }
        AppendSorted();
        // Added only now, because until here the length is the step's own start tick.
        performance.length += length;
    }

    // The device ends with sustain off on every channel.
    CPerformance Finish() {
        // An empty performance gets no sustain offs; length - 1 would wrap around.
        if (performance.length > 0) {
            for (uint32_t channel = 0; channel < kChannelCount; ++channel) {
                const uint8_t sustainOff[3] = {static_cast<uint8_t>(0xB0 | channel), 0x40, 0x00};
                performance.messages.push_back({performance.length - 1, Store(sustainOff), 3});
            }
        }
        return std::move(performance);
    }

private:
    void PlayTrack(const CMmt8Track& track, uint64_t start, uint64_t length) {
        const uint64_t last = start + length - 1;
        auto emit = [&](const CMmt8Event& event, uint64_t tick, std::span<const uint8_t> bytes) {
            // Taken before the push, so it is the place this message is about to get.
            const auto on = static_cast<uint32_t>(pending.size());
            pending.push_back({tick, Store(bytes), Size(bytes), kNoNoteOn, kRankEvent});
            // A SysEx message has no channel; the low bits of 0xF0 would wrongly mark channel 1.
            if (bytes[0] == 0xF0)
                return;
            performance.channels |= static_cast<uint16_t>(1u << (bytes[0] & 0x0F));
            if (event.GetType() != kNoteEvent)
                return;
            // The note-off comes one tick before time + duration; a note of no length lasts
            // as one of one tick. The part's end silences what still sounds.
            const uint64_t duration = std::max<uint16_t>(event.GetDuration(), 1);
            // A note at tick 10 with duration 24 ends at tick 33, ahead of the events there. With
            // duration 0 or 1 it ends at tick 10 and takes the events' rank, so the stable sort
            // leaves it behind its note-on.
            uint64_t offTick = tick + duration - 1;
            uint8_t rank = duration == 1 ? kRankEvent : kRankNoteOff;
            // In a step of 384 ticks from 0, a note at 380 with duration 24 would end at 403; it
            // is cut to 383 and sent after that tick's events.
            if (offTick > last) {
                offTick = last;
                rank = kRankStillSounding;
            }
            const auto off = GetNoteOff(bytes);
            pending.push_back({offTick, Store(off), Size(off), on, rank});
            performance.longestNote = std::max(performance.longestNote, offTick - tick);
        };
        CTrackMessages messages(track);
        const size_t end = GetPlayedEnd(track);
        for (size_t i = 0; i < end; ++i) {
            const CMmt8Event& event = track.events[i];
            if (event.IsEncodable() && event.time < length)
                messages.Add(event, start + event.time, emit);
        }
        // Finish gets the same emit, so whatever it hands over still joins this step's messages
        // before they are sorted.
        messages.Finish(emit);
    }

    // Sorts indices instead of the records, because noteOn refers to places in pending as it was
    // filled.
    void AppendSorted() {
        order.resize(pending.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Stability matters: messages equal in tick and rank keep the order they were made in, by
        // track and then within the track.
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            const Pending& x = pending[a];
            const Pending& y = pending[b];
            return x.tick != y.tick ? x.tick < y.tick : x.rank < y.rank;
        });
        // The inverse of order: where each message made ends up after sorting.
        place.resize(pending.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            place[order[i]] = i;
        // A note-on sorted to place 2 with its note-off at 5 gives distance 3. A note-off always
        // sorts behind its note-on, which leaves 0 free for the other messages.
        for (uint32_t i = 0; i < order.size(); ++i) {
            const Pending& p = pending[order[i]];
            performance.messages.push_back(
                {p.tick, p.offset, p.size, p.noteOn == kNoNoteOn ? 0 : i - place[p.noteOn]});
        }
    }

    uint32_t Store(std::span<const uint8_t> bytes) {
        const auto offset = static_cast<uint32_t>(performance.bytes.size());
        performance.bytes.insert(performance.bytes.end(), bytes.begin(), bytes.end());
        return offset;
    }
    static uint32_t Size(std::span<const uint8_t> bytes) {
        return static_cast<uint32_t>(bytes.size());
    }

    const CMmt8Document& document;
    CPerformance performance;
    std::vector<Pending> pending; // the step's messages as they are made
    std::vector<uint32_t> order;
    std::vector<uint32_t> place;
};

// Holds a result too large for 64 bits at the maximum instead of letting it wrap.
uint64_t Clamp64(unsigned __int128 value) {
    return value > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                        : static_cast<uint64_t>(value);
}

} // namespace

uint32_t GetPlayTempo(uint32_t value) {
    return value >= kMinPlayTempo && value <= kMaxPlayTempo ? value : kDefaultPlayTempo;
}

CPerformance PerformSteps(const CMmt8Document& document, std::span<const CMmt8Step> steps,
                          uint32_t tempo) {
    CPerformer performer(document, tempo);
    performer.Reserve(steps);
    for (const CMmt8Step& step : steps)
        performer.PlayStep(step);
    return performer.Finish();
}

CPerformance PerformPart(const CMmt8Document& document, uint32_t part, uint8_t trackMask,
                         uint32_t tempo) {
    // No steps means length 0 and no messages, but the tempo is still set.
    if (part >= kPartCount)
        return PerformSteps(document, {}, tempo);
    const CMmt8Step step{static_cast<uint8_t>(part), trackMask};
    return PerformSteps(document, std::span(&step, 1), tempo);
}

CPerformance PerformSong(const CMmt8Document& document, uint32_t song) {
    if (song >= kSongCount)
        return PerformSteps(document, {}, kDefaultPlayTempo);
    return PerformSteps(document, document.songs[song].steps, document.songs[song].tempo);
}

uint64_t TickToNanoseconds(uint64_t tick, uint32_t tempo) {
    const uint32_t t = GetPlayTempo(tempo);
    // At tempo 120, tick 1 begins at 5208333.3 ns and gives 5208334, which converts back to 1;
    // rounded down, 5208333 would convert back to 0. The 128-bit product cannot overflow.
    return Clamp64((static_cast<unsigned __int128>(tick) * kTickNanosecondsAtOneBpm + t - 1) / t);
}

uint64_t NanosecondsToTick(uint64_t nanoseconds, uint32_t tempo) {
    return Clamp64(static_cast<unsigned __int128>(nanoseconds) * GetPlayTempo(tempo) /
                   kTickNanosecondsAtOneBpm);
}

size_t FirstMessageAt(const CPerformance& performance, uint64_t tick) {
    const auto& m = performance.messages;
    return static_cast<size_t>(
        std::partition_point(m.begin(), m.end(),
                             [tick](const CPerformedMessage& x) { return x.tick < tick; }) -
        m.begin());
}

// Offsets and note-on distances are copied unchanged: the bytes are shared, and a note-off lies in
// the same pass as its note-on. Only ticks shift, by 768 in the third pass of a 384-tick
// performance. Zero times leaves no messages and length 0.
CPerformance Repeat(const CPerformance& performance, uint32_t times) {
    CPerformance repeated;
    repeated.tempo = performance.tempo;
    repeated.channels = performance.channels;
    repeated.longestNote = performance.longestNote;
    repeated.bytes = performance.bytes; // every pass sends the same bytes
    repeated.length = performance.length * times;
    repeated.messages.reserve(performance.messages.size() * times);
    for (uint32_t pass = 0; pass < times; ++pass) {
        const uint64_t start = performance.length * pass;
        for (CPerformedMessage m : performance.messages) {
            m.tick += start;
            repeated.messages.push_back(m);
        }
    }
    return repeated;
}

std::vector<size_t> GetSilencingNoteOffs(const CPerformance& performance, size_t next) {
    std::vector<size_t> noteOffs;
    const auto& m = performance.messages;
    if (next >= m.size())
        return noteOffs;
    // No note-off lies further on than the longest note from its note-on.
    const uint64_t until = m[next].tick + performance.longestNote;
    for (size_t k = next; k < m.size() && m[k].tick <= until; ++k) {
        // True when the note-on stands before next. With next 10, a note-off at 12 with distance 5
        // belongs to the note-on at 7, already sent, and is taken; with distance 2 its note-on is
        // 10 itself, not yet sent. Distance 0 never passes.
        if (m[k].noteOnDistance > k - next)
            noteOffs.push_back(k);
    }
    return noteOffs;
}

// A note-off exactly at tick has not been sent yet, so its note still counts as sounding.
std::vector<size_t> GetSilencingNoteOffsAt(const CPerformance& performance, uint64_t tick) {
    return GetSilencingNoteOffs(performance, FirstMessageAt(performance, tick));
}
