#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

class CByteBuffer;
class CTextBuffer;

// Type codes of the six event kinds, as the device's encoding numbers them.
enum : uint32_t {
    kNoteEvent = 0,
    kControlEvent = 121,
    kProgramEvent = 122,
    kAftertouchEvent = 123,
    kPitchBendEvent = 124,
    kSysexEvent = 125,
};

// Highest controller number the encoding can hold: 122..127 would read back as other kinds.
constexpr uint8_t kMaxEncodableController = 121;
// The highest data1 the encoding holds for each type code: only controller numbers are limited.
inline constexpr std::array<uint8_t, 256> kHighestEncodableData1 = [] {
    std::array<uint8_t, 256> highest{};
    highest.fill(0xFF);
    highest[kControlEvent] = kMaxEncodableController;
    return highest;
}();
// A SysEx slot that holds no data byte.
constexpr uint8_t kEmptySysexSlot = 0x80;

// One event of a device track. One value type serves all six kinds; the kind decides which
// of the data fields mean what (see the accessors).
class CMmt8Event {
public:
    uint16_t time = 0;
    bool hasTime = false;

    static CMmt8Event Note(uint8_t channel, uint8_t note, uint8_t velocity, uint16_t duration);
    static CMmt8Event Control(uint8_t channel, uint8_t controller, uint8_t value);
    static CMmt8Event Program(uint8_t channel, uint8_t program);
    static CMmt8Event Aftertouch(uint8_t channel, uint8_t pressure);
    static CMmt8Event PitchBend(uint8_t channel, uint16_t value);
    static CMmt8Event Sysex(uint8_t first, uint8_t second, uint8_t third);

    uint32_t GetType() const { return type; }

    // Channel 0..15 for the five channel kinds; the stored byte keeps all 8 bits read.
    uint8_t GetChannel() const { return common; }
    void SetChannel(uint8_t channel) { common = channel; }
    uint8_t GetNote() const { return data1; }
    uint8_t GetVelocity() const { return data2; }
    uint16_t GetDuration() const { return wide; }
    void SetDuration(uint16_t duration) { wide = duration; }
    uint8_t GetController() const { return data1; }
    uint8_t GetValue() const { return data2; }
    uint8_t GetProgram() const { return data1; }
    uint8_t GetPressure() const { return data1; }
    uint16_t GetBend() const { return wide; }
    // Slot 0..2 of a SysEx packet; kEmptySysexSlot where the message did not fill it.
    uint8_t GetSysexByte(int slot) const { return slot == 0 ? common : slot == 1 ? data1 : data2; }

    // False for a control event whose controller number has no form in the encoding.
    bool IsEncodable() const {
        // One comparison against a table, without a branch: the size rule and the encoder run
        // this for every event.
        return data1 <= kHighestEncodableData1[type];
    }
    // Appends the event's image bytes (nothing when not encodable), with or without its time.
    void WriteImage(CByteBuffer& buffer) const { WriteImage(buffer, hasTime); }
    void WriteImage(CByteBuffer& buffer, bool withTime) const;
    // The same into memory with room for 7 bytes; returns the end of what was written.
    uint8_t* EncodeTo(uint8_t* out, bool withTime) const;
    void Dump(CTextBuffer& text) const;
    void DumpTime(CTextBuffer& text) const;

    bool operator==(const CMmt8Event&) const = default;

private:
    friend bool ParseEvent(std::span<const uint8_t>, size_t&, uint16_t&, CMmt8Event&);

    CMmt8Event(uint8_t aType, uint8_t aCommon, uint8_t aData1, uint8_t aData2, uint16_t aWide)
        : type(aType), common(aCommon), data1(aData1), data2(aData2), wide(aWide) {}

    uint8_t type;
    uint8_t common; // channel, or the first SysEx byte
    uint8_t data1;  // note, controller, program, pressure, or the second SysEx byte
    uint8_t data2;  // velocity, control value, or the third SysEx byte
    uint16_t wide;  // note duration or bend value
};

// Reads one event of the device encoding at position, advancing it and the running time.
// None at the end marker, at a reserved kind, or when the bytes left cannot hold an event:
// nothing is ever read outside bytes.
std::optional<CMmt8Event> ParseEvent(std::span<const uint8_t> bytes, size_t& position,
                                     uint16_t& runningTime);
// The same into an existing event, which keeps its contents when none is read.
bool ParseEvent(std::span<const uint8_t> bytes, size_t& position, uint16_t& runningTime,
                CMmt8Event& event);
