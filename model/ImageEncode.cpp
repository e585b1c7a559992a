// The memory image built from the document, in the layout and order the device itself writes,
// and the size rule that measures it without building it.

#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"
#include "streams/ByteBuffer.h"

#include <algorithm>

namespace {

constexpr uint32_t kEndMarkerSize = 7;
constexpr uint32_t kPartHeaderSize = 42;
constexpr size_t kPartPointers = 0;
constexpr size_t kSongPointers = 258;
constexpr uint8_t kStepsEnd = 0xFF;
constexpr uint8_t kEmptySongTempo = 0x78;
constexpr char kEmptySongName[] = " NO SONG NAME ";
constexpr uint32_t kFreeMemoryEnd = 0xFF00;
// Where the system block tells the device where its free memory starts and how long it is.
constexpr size_t kFreeStartFields[] = {207, 463};
constexpr size_t kFreeLengthFields[] = {211, 467};

// Walks the events the encoding holds, telling for each whether its time must be written.
template <typename Visit>
void ForEachWrittenEvent(const std::vector<CMmt8Event>& events, Visit visit) {
    uint16_t readerTime = 0;
    for (const CMmt8Event& event : events) {
        if (!event.IsEncodable())
            continue;
        visit(event, event.hasTime || event.time != readerTime);
        readerTime = event.time;
    }
}

void PutU16(CByteBuffer& buffer, uint32_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    buffer.Write(bytes, 2);
}

void PutName(CByteBuffer& buffer, const std::string& name) {
    char field[kNameLength];
    std::fill(std::begin(field), std::end(field), ' ');
    std::copy_n(name.begin(), std::min(name.size(), kNameLength), field);
    buffer.Write(field, kNameLength);
}

uint16_t EncodeBcd(uint32_t value) {
    value = std::min<uint32_t>(value, 9999);
    uint16_t field = 0;
    for (int digit = 0; digit < 4; ++digit) {
        field |= static_cast<uint16_t>(value % 10 << (4 * digit));
        value /= 10;
    }
    return field;
}

void PutEndMarker(CByteBuffer& buffer, uint32_t beatCount) {
    buffer.WriteU8(0x80);
    PutU16(buffer,
           static_cast<uint32_t>(std::min<uint64_t>(uint64_t{beatCount} * kTicksPerBeat, 0xFFFF)));
    const uint8_t body[4] = {0x00, 0x80, 0x00, 0x00};
    buffer.Write(body, 4);
}

void WritePartRecord(CByteBuffer& buffer, const CMmt8Part& part) {
    PutU16(buffer, part.GetImageSize());
    uint32_t offset = kPartHeaderSize;
    for (uint32_t slot = 0; slot < kTrackCount; ++slot) {
        PutU16(buffer, offset);
        offset += part.tracks[kTrackCount - 1 - slot].GetImageSize();
    }
    PutU16(buffer, EncodeBcd(part.beatCount + 1));
    for (uint32_t slot = 0; slot < kTrackCount; ++slot)
        buffer.WriteU8(part.tracks[kTrackCount - 1 - slot].channel);
    PutName(buffer, part.name);
    for (uint32_t slot = 0; slot < kTrackCount; ++slot) {
        part.tracks[kTrackCount - 1 - slot].WriteEvents(buffer);
        PutEndMarker(buffer, part.beatCount);
    }
}

void WriteSongRecord(CByteBuffer& buffer, const CMmt8Song& song) {
    PutU16(buffer, song.GetImageSize());
    buffer.WriteU8(song.tempo);
    PutName(buffer, song.name);
    for (const CMmt8Step& step : song.steps) {
        buffer.WriteU8(step.partNumber);
        buffer.WriteU8(step.trackMask);
    }
    buffer.WriteU8(kStepsEnd);
}

void WriteEmptySongRecord(CByteBuffer& buffer) {
    PutU16(buffer, 18);
    buffer.WriteU8(kEmptySongTempo);
    buffer.Write(kEmptySongName, kNameLength);
    buffer.WriteU8(kStepsEnd);
}

void SetPointer(CByteBuffer& image, size_t entry, uint32_t offset) {
    const uint32_t address = offset + kImageBase;
    image.GetData()[entry] = static_cast<uint8_t>(address >> 8);
    image.GetData()[entry + 1] = static_cast<uint8_t>(address);
}

void SetU16(CByteBuffer& image, size_t at, uint32_t value) {
    image.GetData()[at] = static_cast<uint8_t>(value);
    image.GetData()[at + 1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

uint32_t CMmt8Track::GetImageSize() const {
    uint32_t size = kEndMarkerSize;
    ForEachWrittenEvent(events,
                        [&size](const CMmt8Event&, bool withTime) { size += withTime ? 7 : 5; });
    return size;
}

uint32_t CMmt8Track::WriteEvents(CByteBuffer& buffer) const {
    uint32_t count = 0;
    ForEachWrittenEvent(events, [&](const CMmt8Event& event, bool withTime) {
        event.WriteImage(buffer, withTime);
        ++count;
    });
    return count;
}

uint32_t CMmt8Part::GetImageSize() const {
    uint32_t size = kPartHeaderSize;
    for (const CMmt8Track& track : tracks)
        size += track.GetImageSize();
    return size;
}

uint32_t CMmt8Document::GetImageSize() const {
    uint32_t size = kSystemBlockSize;
    for (const CMmt8Part& part : parts) {
        if (!part.IsEmpty())
            size += part.GetImageSize();
    }
    for (uint32_t i = 0; i + 1 < kSongCount; ++i) {
        if (!songs[i].IsEmpty())
            size += songs[i].GetImageSize();
    }
    return size + songs[kSongCount - 1].GetImageSize();
}

std::vector<uint8_t> CMmt8Document::EncodeImage() const {
    CByteBuffer image(systemBlock.data(), kSystemBlockSize);
    std::fill_n(image.GetData() + kPartPointers, 2 * kPartCount, 0);
    std::fill_n(image.GetData() + kSongPointers, 2 * kSongCount, 0);

    // The device needs its records in this order, without gaps.
    for (uint32_t i = 0; i < kPartCount; ++i) {
        if (!parts[i].IsEmpty()) {
            SetPointer(image, kPartPointers + 2 * i, image.GetSize());
            WritePartRecord(image, parts[i]);
        }
    }
    for (uint32_t i = 0; i < kSongCount; ++i) {
        const CMmt8Song& song = songs[i];
        const bool last = i + 1 == kSongCount;
        if (song.IsEmpty() && !last)
            continue;
        SetPointer(image, kSongPointers + 2 * i, image.GetSize());
        if (song.IsEmpty())
            WriteEmptySongRecord(image);
        else
            WriteSongRecord(image, song);
    }

    // The firmware trusts these completely: stale values make later recordings overwrite data.
    const uint32_t freeStart = image.GetSize() + kImageBase;
    for (size_t at : kFreeStartFields)
        SetU16(image, at, freeStart);
    for (size_t at : kFreeLengthFields)
        SetU16(image, at, kFreeMemoryEnd - freeStart);

    const uint8_t* data = image.GetData();
    return std::vector<uint8_t>(data, data + image.GetSize());
}
