#pragma once

#include "model/Mmt8Event.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CByteBuffer;
class CStream;
class CTextBuffer;

constexpr uint32_t kTicksPerBeat = 96;
constexpr uint32_t kMaxBeats = 682; // 682 * 96 ticks still fit a 16-bit time
constexpr size_t kNameLength = 14;
constexpr size_t kMaxSteps = 255;
constexpr uint32_t kPartCount = 100;
constexpr uint32_t kSongCount = 100;
constexpr uint32_t kTrackCount = 8;
constexpr uint32_t kSystemBlockSize = 512;
constexpr uint32_t kAll = 0xFFFFFFFF; // "all" for the clear and delete operations

using SystemBlock = std::array<uint8_t, kSystemBlockSize>;

// Names keep at most 14 characters and lose trailing white space; leading blanks stay.
std::string MakeName(std::string_view text);

class CMmt8Track {
public:
    uint8_t channel = 0; // 0 plays events on their own channels, else 1..16
    std::vector<CMmt8Event> events;

    void Clear();
    void SetChannel(uint32_t value);
    void AppendEvent(const CMmt8Event& event) { events.push_back(event); }
    bool GetLastTime(uint16_t& time) const;
    bool Truncate(uint16_t limit);
    bool ShiftTimes(int32_t delta);
    // The events of source with from <= time < to, moved back by from, and its channel; false
    // when there are none. A source whose times never go down is searched by halves.
    bool CopyRange(const CMmt8Track& source, uint16_t from, uint16_t to, bool inTimeOrder = false);
    CMmt8Event* FindNote(uint8_t channel, uint8_t note);

    // Size of the track's image: its events and the end marker.
    uint32_t GetImageSize() const;
    // Appends the image bytes of the events the encoding can hold (not the end marker) and
    // returns how many were written. Times are written by the timed-event rule (ImageLayout.h):
    // the first event's where its flag asks, any other's exactly where it differs from the time
    // before it.
    uint32_t WriteEvents(CByteBuffer& buffer) const;
    void Decode(std::span<const uint8_t> data, uint8_t channel);
    void Dump(CTextBuffer& text) const;
    // The clipboard item: stored from a const object, stored or loaded by the stream's mode.
    void Serialize(CStream& stream) const;
    void Serialize(CStream& stream);

    bool operator==(const CMmt8Track&) const = default;
};

class CMmt8Part {
public:
    uint32_t beatCount = 0; // 0: the part is empty
    std::string name;
    std::array<CMmt8Track, kTrackCount> tracks;

    void Clear();
    bool IsEmpty() const { return beatCount == 0; }
    void SetName(std::string_view text) { name = MakeName(text); }
    void SetBeatCount(uint32_t n);
    uint32_t ComputeBeatCount();
    bool CopyFrom(const CMmt8Part& source, uint8_t trackMask, uint16_t from, uint16_t to,
                  bool inTimeOrder = false);

    uint32_t GetImageSize() const;
    // The part record of the memory image; record is empty for none.
    void Decode(std::span<const uint8_t> record);
    void Serialize(CStream& stream) const;
    void Serialize(CStream& stream);

    bool operator==(const CMmt8Part&) const = default;
};

struct CMmt8Step {
    uint8_t partNumber = 0;
    uint8_t trackMask = 0xFF; // bit i: track i + 1 plays

    bool operator==(const CMmt8Step&) const = default;
};

class CMmt8Song {
public:
    uint8_t tempo = 0; // 20..255 when set, 0 in a cleared song
    std::string name;
    std::vector<CMmt8Step> steps;

    void Clear();
    bool IsEmpty() const { return steps.empty(); }
    void SetName(std::string_view text) { name = MakeName(text); }
    void SetTempo(uint32_t value);
    void AppendStep(uint8_t partNumber, uint8_t trackMask) {
        steps.push_back({partNumber, trackMask});
    }
    void ClearSteps() { steps.clear(); }
    std::string GetStepMaskText(size_t step) const;

    uint32_t GetImageSize() const;
    void Decode(std::span<const uint8_t> record);
    void Serialize(CStream& stream) const;
    void Serialize(CStream& stream);

    bool operator==(const CMmt8Song&) const = default;
};

// The text of a song step's track mask: "None", "All" or the track numbers.
std::string GetMaskText(uint8_t mask);

// The whole memory of one device: 100 parts, 100 songs and the device's system block.
class CMmt8Document {
public:
    std::array<CMmt8Part, kPartCount> parts;
    std::array<CMmt8Song, kSongCount> songs;
    bool modified = false;
    SystemBlock systemBlock{};

    CMmt8Document() { Reset(); }

    void Reset();
    void SetModified(bool flag) { modified = flag; }
    bool IsModified() const { return modified; }

    void ClearPart(uint32_t index);
    void ClearTrack(uint32_t part, uint32_t track);
    void ClearSong(uint32_t index);
    bool DeleteStep(uint32_t song, int32_t step);
    bool InsertStep(uint32_t song, int32_t position);
    bool ChangeStepPart(uint32_t song, int32_t step, int32_t delta);
    void AssignParts(uint32_t song, std::string_view name, std::span<const uint32_t> partNumbers);

    // Decodes a memory image over the document; returns 512 plus the records' length fields.
    // An empty image clears every part and song and returns 0.
    uint32_t Decode(std::span<const uint8_t> image);
    uint32_t GetImageSize() const;
    std::vector<uint8_t> EncodeImage() const;
    // The same into image, whose memory is reused when it has room.
    void EncodeImage(std::vector<uint8_t>& image) const;
};

// The init data: the system block of an empty device memory.
std::span<const uint8_t, kSystemBlockSize> GetInitData();
