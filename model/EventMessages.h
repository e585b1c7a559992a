#pragma once

// The MIDI messages a track's events stand for: what the device sends when it plays them, and
// what the export writes.

#include "model/Mmt8Document.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The channel 0..15 an event is sent on: the track's when it is set to 1-16, for every kind of
// event, else the event's own.
inline uint8_t GetPlayChannel(const CMmt8Track& track, const CMmt8Event& event) {
    return track.channel >= 1 && track.channel <= 16 ? static_cast<uint8_t>(track.channel - 1)
                                                     : event.GetChannel() & 0x0F;
}

// The note-off the device sends for a note-on: 8n kk 40.
inline std::array<uint8_t, 3> GetNoteOff(std::span<const uint8_t> noteOn) {
    return {static_cast<uint8_t>(0x80 | (noteOn[0] & 0x0F)), noteOn[1], 0x40};
}

// Where the device stops playing a track: at the first event whose time is written although it
// repeats the time of the event before it. Events the encoding cannot hold never reach the device.
inline size_t GetPlayedEnd(const CMmt8Track& track) {
    bool first = true;
    uint16_t previous = 0;
    for (size_t i = 0; i < track.events.size(); ++i) {
        const CMmt8Event& event = track.events[i];
        if (!event.IsEncodable())
            continue;
        if (!first && event.hasTime && event.time == previous)
            return i;
        first = false;
        previous = event.time;
    }
    return track.events.size();
}

// Turns a track's events, given in order, into MIDI messages: a channel event into one message on
// its play channel (a note into its note-on), a run of SysEx packets into one message from F0 to
// F7. A run ends at an empty slot, before a packet with its own time or at another tick, and
// before an event of another kind. Each message goes to emit(first event, tick, bytes).
class CTrackMessages {
public:
    explicit CTrackMessages(const CMmt8Track& source) : track(source) {}

    template <typename Emit> void Add(const CMmt8Event& event, uint64_t tick, Emit&& emit) {
        if (event.GetType() != kSysexEvent) {
            Finish(emit);
            const uint8_t channel = GetPlayChannel(track, event);
            switch (event.GetType()) {
            case kNoteEvent:
                Channel(event, tick, emit, 0x90 | channel, event.GetNote(), event.GetVelocity());
                break;
            case kControlEvent:
                Channel(event, tick, emit, 0xB0 | channel, event.GetController(), event.GetValue());
                break;
            case kProgramEvent:
                Channel(event, tick, emit, 0xC0 | channel, event.GetProgram());
                break;
            case kAftertouchEvent:
                Channel(event, tick, emit, 0xD0 | channel, event.GetPressure());
                break;
            default:
                Channel(event, tick, emit, 0xE0 | channel, static_cast<uint8_t>(event.GetBend()),
                        static_cast<uint8_t>(event.GetBend() >> 8));
                break;
            }
            return;
        }
        if (event.hasTime || (open && tick != sysexTick))
            Finish(emit);
        if (!open) {
            open = true;
            sysexTick = tick;
            sysexEvent = event;
        }
        for (int slot = 0; slot < 3; ++slot) {
            const uint8_t b = event.GetSysexByte(slot);
            if (b == kEmptySysexSlot) {
                Finish(emit);
                break;
            }
            sysex.push_back(b);
        }
    }

    // Sends the SysEx message still being joined, if any.
    template <typename Emit> void Finish(Emit&& emit) {
        if (open && sysex.size() > 1) {
            sysex.push_back(0xF7);
            emit(sysexEvent, sysexTick, std::span<const uint8_t>(sysex));
        }
        sysex.resize(1);
        open = false;
    }

private:
    template <typename Emit>
    static void Channel(const CMmt8Event& event, uint64_t tick, Emit& emit, int status,
                        uint8_t data1) {
        const uint8_t bytes[2] = {static_cast<uint8_t>(status), static_cast<uint8_t>(data1 & 0x7F)};
        emit(event, tick, std::span<const uint8_t>(bytes));
    }
    template <typename Emit>
    static void Channel(const CMmt8Event& event, uint64_t tick, Emit& emit, int status,
                        uint8_t data1, uint8_t data2) {
        const uint8_t bytes[3] = {static_cast<uint8_t>(status), static_cast<uint8_t>(data1 & 0x7F),
                                  static_cast<uint8_t>(data2 & 0x7F)};
        emit(event, tick, std::span<const uint8_t>(bytes));
    }

    const CMmt8Track& track;
    std::vector<uint8_t> sysex{0xF0};
    uint64_t sysexTick = 0;
    CMmt8Event sysexEvent = CMmt8Event::Sysex(0, 0, 0);
    bool open = false;
};
