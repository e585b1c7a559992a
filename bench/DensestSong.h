#pragma once

// The densest song a full memory can hold, for the performance's and the player's benchmarks.

#include "model/Mmt8Document.h"
#include "tests/support/TestSupport.h"

#include <algorithm>

namespace bench {

// A full memory with room left for the song, which plays its fullest part in every step.
inline CMmt8Document DensestSong(bool perBeat = false) {
    CMmt8Document document = test::FullMemory(200 + 18 + 2 * kMaxSteps);
    auto events = [perBeat](const CMmt8Part& part) {
        size_t n = 0;
        if (part.IsEmpty())
            return 0.0;
        for (const CMmt8Track& track : part.tracks)
            n += track.events.size();
        return perBeat ? static_cast<double>(n) / part.beatCount : static_cast<double>(n);
    };
    const auto fullest = std::max_element(
        document.parts.begin(), document.parts.end(),
        [&](const CMmt8Part& a, const CMmt8Part& b) { return events(a) < events(b); });
    CMmt8Song& song = document.songs[0];
    song.SetTempo(120);
    for (size_t step = 0; step < kMaxSteps; ++step)
        song.AppendStep(static_cast<uint8_t>(fullest - document.parts.begin()), 0xFF);
    return document;
}

} // namespace bench
