#include "model/Mmt8Event.h"

#include "model/ImageLayout.h"
#include "model/MidiNames.h"
#include "streams/ByteBuffer.h"
#include "streams/TextBuffer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr uint8_t kTimeFollows = 0x80;
constexpr uint8_t kProgramKind = 0x7A;
constexpr uint8_t kAftertouchKind = 0x7B;
constexpr uint8_t kPitchBendKind = 0x7C;
constexpr uint8_t kSysexKind = 0x7D;

uint32_t LoadLittle32(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap32(value);
    return value;
}

void StoreLittle32(uint8_t* p, uint32_t value) {
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap32(value);
    std::memcpy(p, &value, 4);
}

// The image forms of the six kinds are tables rather than branches: decoding and encoding run
// them for every event, and a branch on the kind of mixed events is mostly guessed wrong.
// Rows, in this order: note, control, program, aftertouch, pitch bend, SysEx.
enum Row : uint8_t {
    kNoteRow,
    kControlRow,
    kProgramRow,
    kAftertouchRow,
    kPitchBendRow,
    kSysexRow,
    kReservedRow, // a form that reads as no event
};

// The row of a type code; any other code writes as SysEx.
constexpr std::array<Row, 128> kRowOfType = [] {
    std::array<Row, 128> rows{};
    rows.fill(kSysexRow);
    rows[kNoteEvent] = kNoteRow;
    rows[kControlEvent] = kControlRow;
    rows[kProgramEvent] = kProgramRow;
    rows[kAftertouchEvent] = kAftertouchRow;
    rows[kPitchBendEvent] = kPitchBendRow;
    return rows;
}();

// Encoding and decoding both map a few bytes to a few bytes: the event's fields to the image form
// (kind, body 0..3), and back. Each mapped byte is a Take: byte `from` of the other side, with
// the bits `keep` kept and the bits `set` set.
struct Take {
    uint8_t from;
    uint8_t keep;
    uint8_t set;
};

constexpr Take All(uint8_t from) {
    return {from, 0xFF, 0};
}
constexpr Take Low7(uint8_t from) {
    return {from, 0x7F, 0};
}
constexpr Take Fixed(uint8_t value) {
    return {0, 0, value};
}

// A row of Takes compiled for words of bytes, the first lowest: one mask for each distance a
// byte moves (two down to two up), so a mapping is a few shifts and masks in a register.
struct Mapping {
    uint64_t moved[5];
    uint64_t set;
};

template <size_t Bytes> constexpr Mapping Compile(const std::array<Take, Bytes>& takes) {
    Mapping mapping{};
    for (size_t to = 0; to < Bytes; ++to) {
        const Take& take = takes[to];
        if (take.keep != 0)
            mapping.moved[to + 2 - take.from] |= uint64_t{take.keep} << (8 * to);
        mapping.set |= uint64_t{take.set} << (8 * to);
    }
    return mapping;
}

// The rows of a table, and the distances any of them moves a byte by.
template <size_t Rows> struct Mappings {
    std::array<Mapping, Rows> rows{};
    unsigned moves = 0; // bit d + 2 for distance d
};

template <size_t Rows, size_t Bytes>
constexpr Mappings<Rows> CompileAll(const std::array<Take, Bytes> (&rows)[Rows]) {
    Mappings<Rows> mappings;
    for (size_t i = 0; i < Rows; ++i) {
        mappings.rows[i] = Compile(rows[i]);
        for (unsigned d = 0; d < 5; ++d)
            mappings.moves |= unsigned{mappings.rows[i].moved[d] != 0} << d;
    }
    return mappings;
}

// Distances that no row of the table moves by are left out when compiling.
template <unsigned Moves> uint64_t Map(uint64_t word, const Mapping& m) {
    uint64_t result = m.set;
    if constexpr ((Moves & 1) != 0)
        result |= word >> 16 & m.moved[0];
    if constexpr ((Moves & 2) != 0)
        result |= word >> 8 & m.moved[1];
    if constexpr ((Moves & 4) != 0)
        result |= word & m.moved[2];
    if constexpr ((Moves & 8) != 0)
        result |= word << 8 & m.moved[3];
    if constexpr ((Moves & 16) != 0)
        result |= word << 16 & m.moved[4];
    return result;
}

// Writing: the image form (kind, body 0..3) from the event's fields (common, data1, data2,
// duration or bend low, high).
enum Field : uint8_t { kCommon, kData1, kData2, kWideLow, kWideHigh };
constexpr Take kChannel = {kCommon, 0x0F, 0};
// A 7-bit value in a byte with bit 7 set.
constexpr Take Flagged(uint8_t from) {
    return {from, 0x7F, 0x80};
}
constexpr std::array<Take, 5> kImageForms[] = {
    {Low7(kData1), Low7(kData2), kChannel, All(kWideHigh), All(kWideLow)},
    {Low7(kData1), Flagged(kData2), kChannel, Fixed(0), Fixed(0)},
    {Fixed(kProgramKind), Flagged(kData1), kChannel, Fixed(0), Fixed(0)},
    {Fixed(kAftertouchKind), Flagged(kData1), kChannel, Fixed(0), Fixed(0)},
    {Fixed(kPitchBendKind), Fixed(0x80), kChannel, All(kWideLow), All(kWideHigh)},
    {Fixed(kSysexKind), Flagged(kCommon), All(kData1), Fixed(0), All(kData2)},
};
constexpr auto kEncodings = CompileAll(kImageForms);

// Reading: the event (type, common, data1, data2, duration or bend low, high) from the image
// form (the kind without bit 7).
enum Piece : uint8_t { kKind, kBody0, kBody1, kBody2, kBody3 };
constexpr std::array<Take, 6> kEventForms[] = {
    {Fixed(kNoteEvent), All(kBody1), All(kKind), All(kBody0), All(kBody3), All(kBody2)},
    {Fixed(kControlEvent), All(kBody1), All(kKind), Low7(kBody0), Fixed(0), Fixed(0)},
    {Fixed(kProgramEvent), All(kBody1), Low7(kBody0), Fixed(0), Fixed(0), Fixed(0)},
    {Fixed(kAftertouchEvent), All(kBody1), Low7(kBody0), Fixed(0), Fixed(0), Fixed(0)},
    {Fixed(kPitchBendEvent), All(kBody1), Fixed(0), Fixed(0), All(kBody2), All(kBody3)},
    {Fixed(kSysexEvent), Low7(kBody0), All(kBody1), All(kBody3), Fixed(0), Fixed(0)},
};
constexpr auto kDecodings = CompileAll(kEventForms);

// The row of an image form, by bit 7 of body byte 0 and the kind: a note while that bit is
// clear, else the kind names the row.
constexpr std::array<Row, 256> kRowOfForm = [] {
    std::array<Row, 256> rows{};
    for (int kind = 0; kind < 128; ++kind) {
        rows[kind] = kNoteRow;
        rows[0x80 | kind] = kind <= kMaxEncodableController ? kControlRow : kReservedRow;
    }
    rows[0x80 | kProgramKind] = kProgramRow;
    rows[0x80 | kAftertouchKind] = kAftertouchRow;
    rows[0x80 | kPitchBendKind] = kPitchBendRow;
    rows[0x80 | kSysexKind] = kSysexRow;
    return rows;
}();

} // namespace

CMmt8Event CMmt8Event::Note(uint8_t channel, uint8_t note, uint8_t velocity, uint16_t duration) {
    return {kNoteEvent, channel, note, velocity, duration};
}

CMmt8Event CMmt8Event::Control(uint8_t channel, uint8_t controller, uint8_t value) {
    return {kControlEvent, channel, controller, value, 0};
}

CMmt8Event CMmt8Event::Program(uint8_t channel, uint8_t program) {
    return {kProgramEvent, channel, program, 0, 0};
}

CMmt8Event CMmt8Event::Aftertouch(uint8_t channel, uint8_t pressure) {
    return {kAftertouchEvent, channel, pressure, 0, 0};
}

CMmt8Event CMmt8Event::PitchBend(uint8_t channel, uint16_t value) {
    return {kPitchBendEvent, channel, 0, 0, value};
}

CMmt8Event CMmt8Event::Sysex(uint8_t first, uint8_t second, uint8_t third) {
    return {kSysexEvent, first, second, third, 0};
}

void CMmt8Event::WriteImage(CByteBuffer& buffer, bool withTime) const {
    uint8_t bytes[kTimedEventSize];
    const uint8_t* end = EncodeTo(bytes, withTime);
    buffer.Write(bytes, static_cast<uint32_t>(end - bytes));
}

uint8_t* CMmt8Event::EncodeTo(uint8_t* out, bool withTime) const {
    if (!IsEncodable())
        return out;
    const Row row = kRowOfType[std::min<uint32_t>(type, 127)];
    const uint64_t fields = common | data1 << 8 | data2 << 16 | uint64_t{wide} << 24;
    const Mapping& encoding = kEncodings.rows[row];
    const uint64_t form = Map<kEncodings.moves>(fields, encoding);
    // The time is stored either way and left to be overwritten by the body when not written.
    out[0] = static_cast<uint8_t>(form) | (withTime ? kTimeFollows : 0);
    out[1] = static_cast<uint8_t>(time);
    out[2] = static_cast<uint8_t>(time >> 8);
    uint8_t* body = out + (withTime ? 3 : 1);
    StoreLittle32(body, static_cast<uint32_t>(form >> 8));
    return body + 4;
}

bool ParseEvent(std::span<const uint8_t> bytes, size_t& position, uint16_t& runningTime,
                CMmt8Event& event) {
    if (position >= bytes.size())
        return false;
    const uint8_t b = bytes[position];
    const bool explicitTime = (b & kTimeFollows) != 0;
    const size_t header = explicitTime ? 3 : 1;
    if (bytes.size() - position < header + 4)
        return false;
    // Five bytes are left in any case, so the time bytes can be read without looking.
    const uint8_t* p = bytes.data() + position;
    const uint16_t t = explicitTime ? static_cast<uint16_t>(p[1] | p[2] << 8) : runningTime;
    const uint8_t* q = p + header;
    if (std::memcmp(q, kEndMarkerBody, sizeof kEndMarkerBody) == 0) {
        position += header + 4;
        return false; // end of track
    }
    const uint8_t kind = b & 0x7F;
    const Row row = kRowOfForm[(q[0] & 0x80) | kind];
    if (row == kReservedRow) {
        // A reserved kind ends the track like the end marker.
        position += header;
        runningTime = t;
        return false;
    }
    position += header + 4;
    runningTime = t;

    const uint64_t form = kind | uint64_t{LoadLittle32(q)} << 8;
    const uint64_t e = Map<kDecodings.moves>(form, kDecodings.rows[row]);
    event = CMmt8Event(static_cast<uint8_t>(e), static_cast<uint8_t>(e >> 8),
                       static_cast<uint8_t>(e >> 16), static_cast<uint8_t>(e >> 24),
                       static_cast<uint16_t>(e >> 32));
    event.time = t;
    event.hasTime = explicitTime;
    return true;
}

std::optional<CMmt8Event> ParseEvent(std::span<const uint8_t> bytes, size_t& position,
                                     uint16_t& runningTime) {
    CMmt8Event event = CMmt8Event::Program(0, 0);
    if (!ParseEvent(bytes, position, runningTime, event))
        return std::nullopt;
    return event;
}

void CMmt8Event::DumpTime(CTextBuffer& text) const {
    if (hasTime)
        text.AppendFormat("%04X ", time);
    else
        text.Append("     ");
}

void CMmt8Event::Dump(CTextBuffer& text) const {
    DumpTime(text);
    switch (type) {
    case kNoteEvent:
        text.AppendFormat("%02X NOTE %02X %02X %04X  %s\n", common, data1, data2, wide,
                          NoteName(data1));
        break;
    case kControlEvent:
        text.AppendFormat("%02X CTRL %02X %02X       %s\n", common, data1, data2,
                          ControllerName(data1));
        break;
    case kProgramEvent:
        text.AppendFormat("%02X PROG %02X          %s\n", common, data1, ProgramName(data1));
        break;
    case kAftertouchEvent:
        text.AppendFormat("%02X ATCH %02X\n", common, data1);
        break;
    case kPitchBendEvent:
        text.AppendFormat("%02X PTCH %04X %d\n", common, wide, static_cast<int>(wide) - 16384);
        break;
    default:
        text.AppendFormat("   SYSX %02X %02X %02X\n", common, data1, data2);
        break;
    }
}
