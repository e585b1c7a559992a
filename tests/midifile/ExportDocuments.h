#pragma once

#include "model/Mmt8Document.h"
#include "tests/support/TestSupport.h"

namespace test {

// Two songs to export one after the other: song 0 at 100 BPM plays part 1 with track 1 only,
// then part 2 whole; song 7, without a tempo (120), plays part 1 whole.
inline CMmt8Document TwoSongs() {
    CMmt8Document document;
    CMmt8Part& a = document.parts[1];
    a.beatCount = 1;
    a.SetName("A");
    a.tracks[0].AppendEvent(At(CMmt8Event::Program(0, 1), 0));
    a.tracks[1].AppendEvent(At(CMmt8Event::Program(1, 2), 0));
    CMmt8Part& b = document.parts[2];
    b.beatCount = 2;
    b.tracks[1].AppendEvent(At(CMmt8Event::Program(1, 3), 1));
    document.songs[0].SetName("First");
    document.songs[0].tempo = 100;
    document.songs[0].AppendStep(1, 0x01);
    document.songs[0].AppendStep(2, 0xFF);
    document.songs[7].tempo = 0;
    document.songs[7].AppendStep(1, 0xFF);
    return document;
}

} // namespace test
