/*
 * Carries bytes both ways between a period's JACK MIDI buffers and the ring buffers. Incoming
 * events are flattened into a plain byte stream, and outgoing bytes are cut into events again. A
 * full ring costs whole incoming events, while outgoing bytes stay in the ring until an event has
 * been reserved for them.
 */
#include "midi/jack/JackMidi.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace jackmidi {

bool IsNameTaken(jack_client_t* client) {
    // The colon keeps a client called "MMT" from matching the ports of "MMT-8".
    const std::string prefix = std::string(jack_get_client_name(client)) + ":";
    const char** ports = jack_get_ports(client, nullptr, nullptr, 0);
    if (ports == nullptr)
        return false;
    bool taken = false;
    for (const char** name = ports; *name != nullptr && !taken; ++name)
        taken = std::string_view(*name).starts_with(prefix);
    jack_free(ports);
    return taken;
}

size_t ReadEvents(void* portBuffer, CByteRing* ring, bool keepShort) {
    size_t lost = 0;
    const jack_nframes_t count = jack_midi_get_event_count(portBuffer);
    for (jack_nframes_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, portBuffer, i) != 0 || event.size == 0)
            continue;
        const uint8_t first = event.buffer[0];
        // SysEx starts, their continuations and their ends; short messages are not kept.
        if (!keepShort && first >= 0x80 && first != 0xF0 && first != 0xF7)
            continue;
        // An event goes in whole or not at all, so the ring never holds part of one.
        if (ring->WriteSpace() < event.size) {
            lost += event.size;
            continue;
        }
        ring->Write(event.buffer, event.size);
    }
    return lost;
}

size_t WriteEvents(void* portBuffer, CByteRing* ring) {
    size_t written = 0;
    uint8_t chunk[kLargestEvent];
    for (;;) {
        const size_t available = ring->ReadSpace();
        if (available == 0)
            break;
        const size_t room = jack_midi_max_event_size(portBuffer);
        size_t want = std::min({available, room, kLargestEvent, kPeriodLimit - written});
        if (want == 0)
            break;
        want = ring->Peek(chunk, want);
        // The search begins at 1 because a start in first place is where it belongs: F0 01 F7 F0
        // is cut to three bytes, and the second F0 opens the next event.
        for (size_t k = 1; k < want; ++k) {
            if (chunk[k] == 0xF0) {
                want = k;
                break;
            }
        }
        jack_midi_data_t* event = jack_midi_event_reserve(portBuffer, 0, want);
        if (event == nullptr)
            break;
        std::memcpy(event, chunk, want);
        // Until here the bytes were only peeked at; after a failed reservation they are still in
        // the ring for the next period.
        ring->Advance(want);
        written += want;
    }
    return written;
}

} // namespace jackmidi
