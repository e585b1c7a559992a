/*
 * Renders the attached source over each step of a clock moved by hand and records what it writes;
 * the clock moves on even with nothing attached.
 */
#include "midi/simulated/FakeClockOutput.h"

MidiResult CFakeClockOutput::Attach(ITimedSource& source) {
    if (refusal != MidiResult::Ok)
        return refusal;
    attached = &source;
    return MidiResult::Ok;
}

void CFakeClockOutput::Advance(uint64_t step) {
    const uint64_t begin = now;
    now += step;
    if (attached != nullptr)
        attached->Render(begin, now, *this);
}

void CFakeClockOutput::Write(uint64_t at, std::span<const uint8_t> bytes) {
    written.push_back({at, {bytes.begin(), bytes.end()}});
}
