#pragma once

#include <cstdint>

// General MIDI names for listings; numbers above 127 use their low 7 bits.
const char* NoteName(uint8_t note);
const char* ProgramName(uint8_t program);
const char* ControllerName(uint8_t controller);
// The maker a sysex message's id byte names, "<unknown>" for none.
const char* ManufacturerName(uint8_t id);
