#pragma once

#include <cstdint>
#include <string>

// A number the MIDI devices take from the settings: its stored name, its default and the
// values accepted (inclusive). The settings, the devices and the command line all read these.
struct MidiNumberSetting {
    const char* name;
    uint32_t defaultValue;
    uint32_t min;
    uint32_t max;
};

inline constexpr MidiNumberSetting kMidiInBufSize{"MidiInBufSize", 256, 64, 65535};
inline constexpr MidiNumberSetting kMidiInBufNumber{"MidiInBufNumber", 64, 1, 1024};
inline constexpr MidiNumberSetting kMidiOutBufSize{"MidiOutBufSize", 256, 64, 65535};
inline constexpr MidiNumberSetting kMidiOutBufNumber{"MidiOutBufNumber", 64, 1, 1024};
inline constexpr MidiNumberSetting kMidiOutSyxDelay{"MidiOutSyxDelay", 100, 0, 1000};
inline constexpr MidiNumberSetting kMidiOutBufDelay{"MidiOutBufDelay", 10, 0, 1000};

// The settings the MIDI devices take when they are opened, with the program's defaults.
struct MidiSettings {
    std::string midiInDevice;
    uint32_t midiInBufSize = kMidiInBufSize.defaultValue;
    uint32_t midiInBufNumber = kMidiInBufNumber.defaultValue;
    std::string midiOutDevice;
    uint32_t midiOutBufSize = kMidiOutBufSize.defaultValue;
    uint32_t midiOutBufNumber = kMidiOutBufNumber.defaultValue;
    uint32_t midiOutSyxDelay = kMidiOutSyxDelay.defaultValue;
    uint32_t midiOutBufDelay = kMidiOutBufDelay.defaultValue;
};
