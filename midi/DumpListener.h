#pragma once

#include "midi/MidiInDevice.h"

#include <cstdint>
#include <optional>
#include <vector>

// Keeps the input receiving while nothing else uses it, so that a dump the device sends
// unasked is caught instead of lost. A Receive takes the input over and leaves it stopped;
// the next tick listens again.
class CDumpListener {
public:
    // Messages kept while no dump comes before they are dropped, so that a stream of other
    // SysEx messages does not fill the memory.
    static constexpr uint32_t kMessageLimit = 64;

    explicit CDumpListener(CMidiInDevice& aIn) : in(aIn) {}

    // One look at the input; busy while a transfer or a modal window has it. Starts listening
    // when the input is open and idle, and returns a dump message that arrived complete (as
    // it arrived, sound or not), listening on for the next one.
    std::optional<std::vector<uint8_t>> Tick(bool busy);

private:
    CMidiInDevice& in;
};
