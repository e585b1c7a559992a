#pragma once

// What the device sends when it plays a part, some of its tracks or a song: MIDI messages at
// ticks (96 a beat) from the start, in the order they are sent, and the plain helpers a player
// needs to send them in time. No window and no MIDI API here.
//
// Within one tick the messages come in this order:
//   1. the note-offs of notes that began before the tick, by track, then by their note-ons;
//   2. the tick's events, track 1 to 8, each track in its own order; a note lasting one tick
//      (or none) ends right after its note-on;
//   3. at the last tick of a part or song step: the note-offs of the notes still sounding;
//   4. at the last tick of the performance: sustain off (Bn 40 00) on channels 1 to 16.
// So a note that ends where the same note starts again does not cut the new one short. The
// sustain offs come where the device stops, so within a song only after its last step.

#include "model/Mmt8Document.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr uint32_t kMinPlayTempo = 20;
constexpr uint32_t kMaxPlayTempo = 255;
constexpr uint32_t kDefaultPlayTempo = 120;

struct CPerformedMessage {
    uint64_t tick;
    uint32_t offset; // where its bytes start in the performance's bytes
    uint32_t size;
    // A note-off: how many messages back its note-on stands; 0 for every other message.
    uint32_t noteOnDistance = 0;

    bool operator==(const CPerformedMessage&) const = default;
};

class CPerformance {
public:
    uint32_t tempo = kDefaultPlayTempo;
    // Ticks from the start to the end; a repeat starts here. 0: nothing to play.
    uint64_t length = 0;
    // Bit n: MIDI channel n + 1 carries events of the material (the closing sustain offs aside).
    uint16_t channels = 0;
    // The most ticks from a note-on to its note-off.
    uint64_t longestNote = 0;
    std::vector<CPerformedMessage> messages; // in the order they are sent
    std::vector<uint8_t> bytes;

    std::span<const uint8_t> Bytes(size_t index) const {
        const CPerformedMessage& m = messages[index];
        return std::span(bytes).subspan(m.offset, m.size);
    }
};

// The tempo played: value when it lies in 20..255, else 120.
uint32_t GetPlayTempo(uint32_t value);

// The steps played end to end, each as long as its part's beats, with the tracks its mask names;
// steps naming no part (100 or more) are left out.
CPerformance PerformSteps(const CMmt8Document& document, std::span<const CMmt8Step> steps,
                          uint32_t tempo);
// One part, the tracks of trackMask (bit i: track i + 1).
CPerformance PerformPart(const CMmt8Document& document, uint32_t part, uint8_t trackMask = 0xFF,
                         uint32_t tempo = kDefaultPlayTempo);
// A song at its own tempo; nothing for a song number of 100 or more.
CPerformance PerformSong(const CMmt8Document& document, uint32_t song);

// The moment a tick begins at a tempo (one tick lasts 625000 / tempo µs), rounded up to a whole
// nanosecond so that NanosecondsToTick gives the tick back. A tempo outside 20..255 plays as 120.
uint64_t TickToNanoseconds(uint64_t tick, uint32_t tempo);
// The tick in progress at that moment.
uint64_t NanosecondsToTick(uint64_t nanoseconds, uint32_t tempo);

// The index of the first message at or after tick; the message count when there is none.
size_t FirstMessageAt(const CPerformance& performance, uint64_t tick);

// The performance played times times end to end: each pass starts where the one before ends,
// and every pass ends with its notes off.
CPerformance Repeat(const CPerformance& performance, uint32_t times);

// What Stop sends: the note-offs (as indices of messages) of the notes still sounding once every
// message before next has been sent, in the order they would have come.
std::vector<size_t> GetSilencingNoteOffs(const CPerformance& performance, size_t next);
// The same when every message before tick has been sent.
std::vector<size_t> GetSilencingNoteOffsAt(const CPerformance& performance, uint64_t tick);
