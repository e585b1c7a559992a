#pragma once

#include "midi/MidiPort.h"

#include <memory>
#include <string>

// The JACK MIDI ports of the other clients ("JACK system:midi_capture_1"), reached through one
// client of our own with an input and an output port. Without a server it lists no ports.
std::shared_ptr<IMidiBackend> CreateJackBackend(const std::string& clientName = "Orvane");
