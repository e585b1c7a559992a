#pragma once

// A timed output on a clock that moves only when told: tests see every message at its exact
// moment without waiting.

#include "midi/TimedOutput.h"

#include <cstdint>
#include <vector>

class CFakeClockOutput final : public ITimedOutput, private ITimedSink {
public:
    struct Message {
        uint64_t at;
        std::vector<uint8_t> bytes;
        bool operator==(const Message&) const = default;
    };

    MidiResult Attach(ITimedSource& source) override;
    void Detach() override { attached = nullptr; }
    // Moves the clock on by step nanoseconds; the attached source renders that stretch.
    void Advance(uint64_t step);
    uint64_t Now() const { return now; }
    // Set, the output refuses to attach with it.
    MidiResult refusal = MidiResult::Ok;

    std::vector<Message> written;

private:
    void Write(uint64_t at, std::span<const uint8_t> bytes) override;

    ITimedSource* attached = nullptr;
    uint64_t now = 0;
};
