#pragma once

// Where things lie in the device's memory image: the decoder, the encoder and the size rule all
// read their offsets and sizes from here. Values inside records are little-endian; the pointer
// tables hold big-endian device addresses (image offset + kImageBase).

#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"

#include <cstddef>
#include <cstdint>

// System block: two tables of 2-byte record pointers, part i and song i at entry i.
constexpr size_t kPartPointerTable = 0;
constexpr size_t kSongPointerTable = 258;
constexpr size_t kPointerSize = 2;

constexpr size_t PartPointerEntry(uint32_t part) {
    return kPartPointerTable + kPointerSize * part;
}
constexpr size_t SongPointerEntry(uint32_t song) {
    return kSongPointerTable + kPointerSize * song;
}

// Where the system block tells the device where its free memory starts and how long it is;
// each value is kept twice.
constexpr size_t kFreeStartFields[] = {207, 463};
constexpr size_t kFreeLengthFields[] = {211, 467};
// First device address past the memory records may use.
constexpr uint32_t kFreeMemoryEnd = 0xFF00;
// The song the device shows; it sets this to song 99 whenever it loads a dump.
constexpr size_t kCurrentSongField = 460;

// Part record.
constexpr size_t kPartLengthField = 0;
constexpr size_t kPartSlotOffsets = 2; // 2 bytes per image track slot
constexpr size_t kPartBeatField = 18;  // beat count + 1 in BCD
constexpr size_t kPartChannels = 20;   // 1 byte per image track slot
constexpr size_t kPartName = 28;
constexpr uint32_t kPartHeaderSize = 42;

// Image track slot j holds the track shown as 8 - j.
constexpr uint32_t TrackOfSlot(uint32_t slot) {
    return kTrackCount - 1 - slot;
}

// Each track's events close with a kind byte with bit 7 set, a 2-byte time and this body.
inline constexpr uint8_t kEndMarkerBody[4] = {0x00, 0x80, 0x00, 0x00};
constexpr uint32_t kEndMarkerSize = 7;
// An event is 5 bytes, or 7 with its time.
constexpr uint32_t kEventSize = 5;
constexpr uint32_t kTimedEventSize = 7;
// The timed-event rule, which everything that writes events into a track keeps: an event at the
// same time as the event before it carries no time, so no timed event repeats the time before
// it. The device stops playing a track at such an event: neither it nor anything after it is
// heard. The image writer holds every track to this whatever the events' flags say.
// Two SysEx messages at one time are told apart only by an empty slot that closes the first: a
// first message that ends on a full packet merges with the second on the device, so a writer
// moves the second one tick later.

// Song record: a header, 2 bytes per step, one closing byte.
constexpr size_t kSongLengthField = 0;
constexpr size_t kSongTempo = 2;
constexpr size_t kSongName = 3;
constexpr size_t kSongSteps = 17;
constexpr uint32_t kSongRecordBaseSize = 18; // header and closing byte
// Any byte from this value on ends the steps.
constexpr uint8_t kFirstStepsEnd = 100;
constexpr uint8_t kStepsEnd = 0xFF;

// Song 99's record in a memory without it: the device's own empty song record.
inline constexpr char kEmptySongName[] = " NO SONG NAME ";
constexpr uint8_t kEmptySongTempo = 0x78;

static_assert(kPartName + kNameLength == kPartHeaderSize);
static_assert(kSongName + kNameLength == kSongSteps);
static_assert(kSongPointerTable + kPointerSize * kSongCount <= kSystemBlockSize);
static_assert(kEmptyImageSize == kSystemBlockSize + kSongRecordBaseSize);
