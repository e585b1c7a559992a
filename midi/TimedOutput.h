#pragma once

// Short MIDI messages sent at exact moments. The output owns the clock and calls its source for
// each stretch of time on its own timing thread (JACK's process callback, a timer thread, a
// test's fake clock); the source writes the messages due in it, each at its moment, so their
// timing comes from the output and not from sleeping.

#include "midi/MidiPort.h"

#include <cstdint>
#include <span>

class ITimedSink {
public:
    // at lies within the stretch being rendered, in nanoseconds of the output's clock;
    // messages come in time order.
    virtual void Write(uint64_t at, std::span<const uint8_t> bytes) = 0;

protected:
    ~ITimedSink() = default;
};

class ITimedSource {
public:
    // The messages due in [begin, end). Runs on the output's timing thread: it must not block.
    virtual void Render(uint64_t begin, uint64_t end, ITimedSink& sink) = 0;

protected:
    ~ITimedSource() = default;
};

class ITimedOutput {
public:
    virtual ~ITimedOutput() = default;
    // From now on the source renders stretch after stretch; Ok, else the reason.
    virtual MidiResult Attach(ITimedSource& source) = 0;
    // Once it returns, the source's Render is neither running nor called again.
    virtual void Detach() = 0;
};
