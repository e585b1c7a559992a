/*
 * Turns JACK's periods into nanosecond stretches for the attached source to render, and the
 * source's times back into frames. The source answers through Write, which relies on the buffer,
 * rate and frame that RunPeriod has just set. Detach clears the source first and only then waits
 * for a render already begun.
 */
#include "midi/jack/JackTimedOutput.h"

#include <jack/midiport.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr uint64_t kNanoseconds = 1000000000;

} // namespace

MidiResult CJackTimedOutput::Attach(ITimedSource& timed) {
    source = &timed;
    return MidiResult::Ok;
}

void CJackTimedOutput::Detach() {
    source = nullptr;
    // A period under way may still hold the source; a stopped server runs none.
    const auto deadline = std::chrono::steady_clock::now() + kStopWait;
    while (rendering.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void CJackTimedOutput::RunPeriod(jack_client_t* client, void* portBuffer, jack_nframes_t frames) {
    const jack_nframes_t frameTime = jack_last_frame_time(client);
    // The 32-bit difference survives a wrap: from 4294967040 to 256 is 512 frames.
    if (started)
        frame += static_cast<jack_nframes_t>(frameTime - lastFrameTime);
    started = true;
    lastFrameTime = frameTime;
    rate = std::max<uint64_t>(jack_get_sample_rate(client), 1);
    // Raised before source is read, so either Detach sees it raised or the load below sees null.
    rendering = true;
    if (ITimedSource* timed = source.load()) {
        buffer = portBuffer;
        periodFrames = frames;
        timed->Render(frame * kNanoseconds / rate, (frame + frames) * kNanoseconds / rate, *this);
    }
    rendering = false;
}

void CJackTimedOutput::Write(uint64_t at, std::span<const uint8_t> bytes) {
    // The nearest frame; one beyond the period goes at its last frame.
    const uint64_t atFrame = (at * rate + kNanoseconds / 2) / kNanoseconds;
    // With frame at 1000 and a period of 256, frame 1300 becomes offset 255 and frame 990 becomes
    // 0.
    const uint64_t offset = std::clamp<uint64_t>(atFrame, frame, frame + periodFrames - 1) - frame;
    jack_midi_event_write(buffer, static_cast<jack_nframes_t>(offset), bytes.data(), bytes.size());
}
