#pragma once

#include "midi/MidiPort.h"

#include <memory>

// The ALSA sequencer's ports ("ALSA UM-ONE:UM-ONE MIDI 1"), reached through one sequencer
// client "Orvane". Without a sequencer it lists no ports.
std::shared_ptr<IMidiBackend> CreateAlsaBackend();
