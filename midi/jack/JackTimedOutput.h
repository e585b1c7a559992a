#pragma once

// The output's timed messages in JACK: the process callback renders each period and writes
// every message at its own frame within it, so its timing error stays below one frame.

#include "midi/TimedOutput.h"
#include <jack/jack.h>

#include <atomic>
#include <cstdint>

class CJackTimedOutput final : public ITimedOutput, private ITimedSink {
public:
    MidiResult Attach(ITimedSource& source) override;
    void Detach() override;
    // In the process callback, after the period's other output went into the port's buffer.
    void RunPeriod(jack_client_t* client, void* portBuffer, jack_nframes_t frames);

private:
    void Write(uint64_t at, std::span<const uint8_t> bytes) override;

    std::atomic<ITimedSource*> source{nullptr};
    std::atomic<bool> rendering{false};
    // The process callback's own: the period's start on a clock that does not wrap.
    bool started = false;
    jack_nframes_t lastFrameTime = 0;
    uint64_t frame = 0;
    uint64_t rate = 48000;
    jack_nframes_t periodFrames = 0;
    void* buffer = nullptr;
};
