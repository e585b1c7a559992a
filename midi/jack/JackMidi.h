#pragma once

// Moving bytes between JACK MIDI port buffers and ring buffers, in the process callback.

#include "midi/jack/ByteRing.h"
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace jackmidi {

// Largest event we write; a chunk that does not fit the period's room waits for the next one.
constexpr size_t kLargestEvent = 512;
// Most we write in one period: PipeWire's libjack drops a period's MIDI whole, without a word,
// past about 31 KB, and a MIDI cable carries under 100 bytes in a period.
constexpr size_t kPeriodLimit = 16384;
// Why bytes sent while the server missed a period cannot be trusted.
constexpr const char* kXrunLoss = "the server missed a period (an xrun) and may have dropped bytes";
// Why bytes the port's buffer could not hold are lost.
constexpr const char* kPortLoss = "the port's buffer dropped bytes";

// Copies the port's events into the ring; keepShort also keeps short messages. Returns the
// number of bytes that did not fit.
size_t ReadEvents(void* portBuffer, CByteRing* ring, bool keepShort);
// Whether another client's ports already go by the client's name. PipeWire's libjack lets a
// second client have a name in use: the others see it as "NAME-ID", it sees its own ports
// under NAME, and the two clients' port names no longer tell them apart. Asked before the
// client registers ports of its own.
bool IsNameTaken(jack_client_t* client);
// Writes as much of the ring as the port buffer has room for this period, up to kPeriodLimit,
// never putting a message start anywhere but at an event's start. Returns the bytes written.
size_t WriteEvents(void* portBuffer, CByteRing* ring);

} // namespace jackmidi
