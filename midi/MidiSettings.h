#pragma once

#include <cstdint>
#include <string>

// The settings the MIDI devices take when they are opened, with the program's defaults.
struct MidiSettings {
    std::string midiInDevice;
    uint32_t midiInBufSize = 256;
    uint32_t midiInBufNumber = 64;
    std::string midiOutDevice;
    uint32_t midiOutBufSize = 256;
    uint32_t midiOutBufNumber = 64;
    uint32_t midiOutSyxDelay = 100;
    uint32_t midiOutBufDelay = 10;
};
