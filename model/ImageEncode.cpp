// The memory image built from the document, in the layout and order the device itself writes,
// and the size rule that measures it without building it.

#include "model/ImageLayout.h"
#include "model/Mmt8Document.h"
#include "streams/ByteBuffer.h"

#include <algorithm>

namespace {

// Whether an event's time is written (the rule beside the image layout): the first event's as
// its flag asks, any other's only where it differs from the time before.
inline bool WritesTime(const CMmt8Event& event, bool first, uint16_t readerTime) {
    return (event.hasTime & first) | (event.time != readerTime);
}

// Walks the events the encoding holds, telling for each whether its time must be written.
template <typename Visit>
void ForEachWrittenEvent(const std::vector<CMmt8Event>& events, Visit visit) {
    uint16_t readerTime = 0;
    bool first = true;
    for (const CMmt8Event& event : events) {
        if (!event.IsEncodable())
            continue;
        visit(event, WritesTime(event, first, readerTime));
        readerTime = event.time;
        first = false;
    }
}

// Writes into memory sized by ImageBound beforehand.
struct ImageWriter {
    uint8_t* out;

    void U8(uint8_t value) { *out++ = value; }
    void U16(uint32_t value) {
        out[0] = static_cast<uint8_t>(value);
        out[1] = static_cast<uint8_t>(value >> 8);
        out += 2;
    }
    void Name(const std::string& name) {
        const size_t n = std::min(name.size(), kNameLength);
        std::copy_n(name.begin(), n, out);
        std::fill(out + n, out + kNameLength, ' ');
        out += kNameLength;
    }
    void Events(const CMmt8Track& track) {
        // A local pointer: the bytes written could alias a member, which would be reloaded.
        uint8_t* p = out;
        ForEachWrittenEvent(track.events, [&p](const CMmt8Event& event, bool withTime) {
            p = event.EncodeTo(p, withTime);
        });
        out = p;
    }
    void EndMarker(uint32_t beatCount) {
        U8(0x80);
        U16(static_cast<uint32_t>(std::min<uint64_t>(uint64_t{beatCount} * kTicksPerBeat, 0xFFFF)));
        out = std::copy(std::begin(kEndMarkerBody), std::end(kEndMarkerBody), out);
    }
};

// Four BCD digits: values above 9999 are written as 9999.
uint16_t EncodeBcd(uint32_t value) {
    value = std::min<uint32_t>(value, 9999);
    uint16_t field = 0;
    for (int digit = 0; digit < 4; ++digit) {
        field |= static_cast<uint16_t>(value % 10 << (4 * digit));
        value /= 10;
    }
    return field;
}

void WritePartRecord(ImageWriter& writer, const CMmt8Part& part) {
    uint8_t* const record = writer.out;
    // The length and the slot offsets are filled in once the tracks are written.
    writer.out = record + kPartBeatField;
    writer.U16(EncodeBcd(std::min<uint32_t>(part.beatCount, 9998) + 1));
    for (uint32_t slot = 0; slot < kTrackCount; ++slot)
        writer.U8(part.tracks[TrackOfSlot(slot)].channel);
    writer.Name(part.name);
    ImageWriter offsets{record + kPartSlotOffsets};
    for (uint32_t slot = 0; slot < kTrackCount; ++slot) {
        offsets.U16(static_cast<uint32_t>(writer.out - record));
        writer.Events(part.tracks[TrackOfSlot(slot)]);
        writer.EndMarker(part.beatCount);
    }
    ImageWriter{record + kPartLengthField}.U16(static_cast<uint32_t>(writer.out - record));
}

void WriteSongRecord(ImageWriter& writer, const CMmt8Song& song) {
    writer.U16(song.GetImageSize());
    writer.U8(song.tempo);
    writer.Name(song.name);
    for (const CMmt8Step& step : song.steps) {
        writer.U8(step.partNumber);
        writer.U8(step.trackMask);
    }
    writer.U8(kStepsEnd);
}

void WriteEmptySongRecord(ImageWriter& writer) {
    writer.U16(kSongRecordBaseSize);
    writer.U8(kEmptySongTempo);
    writer.Name(kEmptySongName);
    writer.U8(kStepsEnd);
}

// Room for the image without running the size rule: every event counted with its time.
size_t ImageBound(const CMmt8Document& document) {
    size_t size = kSystemBlockSize;
    for (const CMmt8Part& part : document.parts) {
        if (part.IsEmpty())
            continue;
        size += kPartHeaderSize;
        for (const CMmt8Track& track : part.tracks)
            size += kEndMarkerSize + kTimedEventSize * track.events.size();
    }
    for (const CMmt8Song& song : document.songs)
        size += song.GetImageSize();
    return size;
}

void SetPointer(std::vector<uint8_t>& image, size_t entry, size_t offset) {
    const size_t address = offset + kImageBase;
    image[entry] = static_cast<uint8_t>(address >> 8);
    image[entry + 1] = static_cast<uint8_t>(address);
}

void SetU16(std::vector<uint8_t>& image, size_t at, uint32_t value) {
    image[at] = static_cast<uint8_t>(value);
    image[at + 1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

uint32_t CMmt8Track::GetImageSize() const {
    // The size rule runs whenever the memory use is shown. Nearly always every event is
    // encodable, and then each time is compared with the one before, without the time of the
    // last encodable event to carry along; only a track with an event the encoding cannot hold
    // is counted again.
    bool allEncodable = true;
    uint32_t timed = 0;
    uint16_t readerTime = 0;
    bool first = true;
    for (const CMmt8Event& event : events) {
        allEncodable &= event.IsEncodable();
        timed += WritesTime(event, first, readerTime);
        readerTime = event.time;
        first = false;
    }
    if (allEncodable) {
        return kEndMarkerSize + kEventSize * static_cast<uint32_t>(events.size()) +
               (kTimedEventSize - kEventSize) * timed;
    }
    uint32_t size = kEndMarkerSize;
    ForEachWrittenEvent(events, [&size](const CMmt8Event&, bool withTime) {
        size += withTime ? kTimedEventSize : kEventSize;
    });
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

uint32_t CMmt8Song::GetImageSize() const {
    return kSongRecordBaseSize + 2 * static_cast<uint32_t>(steps.size());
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
    std::vector<uint8_t> image;
    EncodeImage(image);
    return image;
}

void CMmt8Document::EncodeImage(std::vector<uint8_t>& image) const {
    image.resize(ImageBound(*this));
    std::copy(systemBlock.begin(), systemBlock.end(), image.begin());
    std::fill_n(image.begin() + kPartPointerTable, kPointerSize * kPartCount, 0);
    std::fill_n(image.begin() + kSongPointerTable, kPointerSize * kSongCount, 0);
    ImageWriter writer{image.data() + kSystemBlockSize};
    auto offset = [&] { return static_cast<size_t>(writer.out - image.data()); };

    // The device needs its records in this order, without gaps.
    for (uint32_t i = 0; i < kPartCount; ++i) {
        if (!parts[i].IsEmpty()) {
            SetPointer(image, PartPointerEntry(i), offset());
            WritePartRecord(writer, parts[i]);
        }
    }
    for (uint32_t i = 0; i < kSongCount; ++i) {
        const CMmt8Song& song = songs[i];
        const bool last = i + 1 == kSongCount;
        if (song.IsEmpty() && !last)
            continue;
        SetPointer(image, SongPointerEntry(i), offset());
        if (song.IsEmpty())
            WriteEmptySongRecord(writer);
        else
            WriteSongRecord(writer, song);
    }
    image.resize(offset());

    // The firmware trusts these completely: stale values make later recordings overwrite data.
    const uint32_t freeStart = static_cast<uint32_t>(image.size()) + kImageBase;
    for (size_t at : kFreeStartFields)
        SetU16(image, at, freeStart);
    for (size_t at : kFreeLengthFields)
        SetU16(image, at, kFreeMemoryEnd - freeStart);
}
