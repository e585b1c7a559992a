#pragma once

// The densest part a full memory can hold, for the part view's benchmarks.

#include "model/Mmt8Document.h"

#include <random>

namespace bench {

constexpr uint32_t kEvents = 8600;
constexpr uint32_t kBeats = 64;

// Part 0: 8 tracks of 1,075 notes over 64 beats, a chord now and then, and nothing else in the
// memory; the image stays within the device's capacity.
inline CMmt8Document DensestMemory() {
    CMmt8Document document;
    std::mt19937 random(8600);
    CMmt8Part& part = document.parts[0];
    part.beatCount = kBeats;
    for (CMmt8Track& track : part.tracks) {
        uint16_t time = 0;
        for (uint32_t i = 0; i < kEvents / kTrackCount; ++i) {
            CMmt8Event note = CMmt8Event::Note(0, static_cast<uint8_t>(36 + random() % 60),
                                               static_cast<uint8_t>(1 + random() % 127),
                                               static_cast<uint16_t>(12 + random() % 180));
            if (i != 0 && random() % 10 != 0)
                time = static_cast<uint16_t>(time + 1 + random() % 10);
            note.time = time;
            note.hasTime = track.events.empty() || track.events.back().time != time;
            track.events.push_back(note);
        }
    }
    return document;
}

} // namespace bench
