/*
 * Builds small Standard MIDI Files for tests in two ways. The byte helpers wrap data in chunks,
 * join them behind a header and pass the result to the reader, so a test can also give a chunk a
 * false length. The event helpers skip the bytes: they pair an event with its data, and a track is
 * filled from them in argument order.
 */
#pragma once

#include "midifile/MidiFile.h"
#include "tests/midifile/ByteText.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace test {

inline std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// A chunk with its true length unless a length is given.
inline std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& data,
                                  int64_t length = -1) {
    // A negative length means the real size; other values are written as they stand, so the chunk
    // can claim more or less than follows.
    const auto n = static_cast<uint32_t>(length < 0 ? data.size() : length);
    // The id must hold at least four characters; only the first four are taken.
    std::vector<uint8_t> bytes(id, id + 4);
    // Most significant byte first: a length of 6 becomes 00 00 00 06.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(n >> shift));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// Format and track count get a zero high byte, so each must fit in one byte; the division is split
// in two, 480 giving 01 E0.
inline std::vector<uint8_t> Header(int format, int tracks, int division) {
    return Chunk("MThd", Bytes({0, format, 0, tracks, division >> 8, division & 0xFF}));
}

// A file of format 0, 96 ticks a quarter note, whose one track holds the bytes of the text.
inline std::vector<uint8_t> OneTrackFile(std::string_view track) {
    // The text has to bring its own delta times and End of Track; nothing is added here.
    return Join({Header(0, 1, 96), Chunk("MTrk", BytesOf(track))});
}

inline std::unique_ptr<CMidiFile> ReadSmf(const std::vector<uint8_t>& bytes) {
    auto file = std::make_unique<CMidiFile>();
    file->Read(bytes);
    return file;
}

inline CMidiFileEventWithData Ch(uint32_t delta, int status, int d1, int d2 = 0) {
    return {CMidiFileEvent::MakeChannel(delta, static_cast<uint8_t>(status),
                                        static_cast<uint8_t>(d1), static_cast<uint8_t>(d2))};
}

inline CMidiFileEventWithData MetaEv(uint32_t delta, int type,
                                     const std::vector<uint8_t>& data = {}) {
    return {CMidiFileEvent::MakeMeta(delta, static_cast<uint8_t>(type)), data};
}

// A Set Tempo of that many microseconds a quarter note.
inline CMidiFileEventWithData TempoEv(uint32_t delta, uint32_t microseconds) {
    // Set Tempo carries a three-byte number, hence the 3' prefix: 500000 becomes 07 A1 20.
    return MetaEv(delta, 0x51, BytesOf("3'" + std::to_string(microseconds)));
}

inline CMidiFileEventWithData TextEv(uint32_t delta, int type, const std::string& text) {
    return MetaEv(delta, type, std::vector<uint8_t>(text.begin(), text.end()));
}

inline CMidiFileEventWithData SysexEv(uint32_t delta, const std::vector<uint8_t>& data,
                                      int status = 0xF0) {
    return {CMidiFileEvent::MakeSysex(delta, static_cast<uint8_t>(status)), data};
}

template <typename... Events> std::unique_ptr<CMidiFileTrack> MakeTrack(const Events&... events) {
    auto track = std::make_unique<CMidiFileTrack>();
    (track->AddEvent(events), ...);
    return track;
}

} // namespace test
