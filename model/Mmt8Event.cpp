#include "model/Mmt8Event.h"

#include "model/ImageLayout.h"
#include "model/MidiNames.h"
#include "streams/ByteBuffer.h"
#include "streams/TextBuffer.h"

#include <cstring>

namespace {

constexpr uint8_t kTimeFollows = 0x80;
constexpr uint8_t kProgramKind = 0x7A;
constexpr uint8_t kAftertouchKind = 0x7B;
constexpr uint8_t kPitchBendKind = 0x7C;
constexpr uint8_t kSysexKind = 0x7D;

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
    // Kind byte and body by kind; the 7-bit values carry bit 7 where the family needs it.
    uint8_t kind;
    uint8_t body[4];
    const uint8_t channel = common & 0x0F;
    switch (type) {
    case kNoteEvent:
        kind = data1 & 0x7F;
        body[0] = data2 & 0x7F;
        body[1] = channel;
        body[2] = static_cast<uint8_t>(wide >> 8);
        body[3] = static_cast<uint8_t>(wide);
        break;
    case kControlEvent:
        if (!IsEncodable())
            return out;
        kind = data1;
        body[0] = 0x80 | (data2 & 0x7F);
        body[1] = channel;
        body[2] = body[3] = 0;
        break;
    case kProgramEvent:
    case kAftertouchEvent:
        kind = type == kProgramEvent ? kProgramKind : kAftertouchKind;
        body[0] = 0x80 | (data1 & 0x7F);
        body[1] = channel;
        body[2] = body[3] = 0;
        break;
    case kPitchBendEvent:
        kind = kPitchBendKind;
        body[0] = 0x80;
        body[1] = channel;
        body[2] = static_cast<uint8_t>(wide);
        body[3] = static_cast<uint8_t>(wide >> 8);
        break;
    default:
        kind = kSysexKind;
        body[0] = 0x80 | (common & 0x7F);
        body[1] = data1;
        body[2] = 0;
        body[3] = data2;
        break;
    }
    if (withTime) {
        out[0] = kind | kTimeFollows;
        out[1] = static_cast<uint8_t>(time);
        out[2] = static_cast<uint8_t>(time >> 8);
        out += 3;
    } else {
        *out++ = kind;
    }
    std::memcpy(out, body, 4);
    return out + 4;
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
    const uint8_t kind = b & 0x7F;
    uint16_t t = runningTime;
    if (explicitTime)
        t = static_cast<uint16_t>(bytes[position + 1] | bytes[position + 2] << 8);
    const uint8_t* q = bytes.data() + position + header;

    // Fields are stored one by one into the event: decoding runs this for every event.
    uint8_t type;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint16_t wide = 0;
    uint8_t common = q[1];
    if ((q[0] & 0x80) == 0) {
        if (std::memcmp(q, kEndMarkerBody, sizeof kEndMarkerBody) == 0) {
            position += header + 4;
            return false; // end of track
        }
        type = kNoteEvent;
        data1 = kind;
        data2 = q[0];
        wide = static_cast<uint16_t>(q[2] << 8 | q[3]);
    } else if (kind <= kMaxEncodableController) {
        type = kControlEvent;
        data1 = kind;
        data2 = q[0] & 0x7F;
    } else if (kind == kProgramKind || kind == kAftertouchKind) {
        type = kind == kProgramKind ? kProgramEvent : kAftertouchEvent;
        data1 = q[0] & 0x7F;
    } else if (kind == kPitchBendKind) {
        type = kPitchBendEvent;
        wide = static_cast<uint16_t>(q[2] | q[3] << 8);
    } else if (kind == kSysexKind) {
        type = kSysexEvent;
        common = q[0] & 0x7F;
        data1 = q[1];
        data2 = q[3];
    } else {
        // A reserved kind ends the track like the end marker.
        position += header;
        runningTime = t;
        return false;
    }
    position += header + 4;
    runningTime = t;
    event.time = t;
    event.hasTime = explicitTime;
    event.type = type;
    event.common = common;
    event.data1 = data1;
    event.data2 = data2;
    event.wide = wide;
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
