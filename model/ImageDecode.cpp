// Decoding of the memory image into the document. Nothing here reads outside the image: a
// record that a pointer, offset or length leads past the end keeps what could be read.

#include "model/ImageLayout.h"
#include "model/Mmt8Document.h"

#include <algorithm>
#include <cstring>

namespace {

uint8_t At(std::span<const uint8_t> bytes, size_t i) {
    return i < bytes.size() ? bytes[i] : 0;
}

uint16_t U16At(std::span<const uint8_t> bytes, size_t i) {
    return static_cast<uint16_t>(At(bytes, i) | At(bytes, i + 1) << 8);
}

std::span<const uint8_t> From(std::span<const uint8_t> bytes, size_t offset) {
    return offset < bytes.size() ? bytes.subspan(offset) : std::span<const uint8_t>();
}

// A name field: up to 14 bytes, ending at the first zero byte.
std::string_view NameAt(std::span<const uint8_t> record, size_t offset) {
    std::span<const uint8_t> field = From(record, offset);
    field = field.first(std::min(kNameLength, field.size()));
    const auto end = std::find(field.begin(), field.end(), 0);
    return {reinterpret_cast<const char*>(field.data()), static_cast<size_t>(end - field.begin())};
}

// The record a pointer table entry names, or none when its high byte is 0.
bool RecordAt(std::span<const uint8_t> image, size_t entry, std::span<const uint8_t>& record) {
    const uint8_t high = At(image, entry);
    if (high == 0)
        return false;
    const uint16_t address = static_cast<uint16_t>(high << 8 | At(image, entry + 1));
    record = From(image, static_cast<uint16_t>(address - kImageBase));
    return true;
}

// Beat field: up to four BCD digits, units in the low nibble; a nibble above 9 counts as
// its plain value.
uint32_t DecodeBcd(uint16_t field) {
    uint32_t value = 0;
    uint32_t weight = 1;
    for (int digit = 0; digit < 4 && field != 0; ++digit) {
        value += (field & 0x0F) * weight;
        field >>= 4;
        weight *= 10;
    }
    return value;
}

} // namespace

void CMmt8Track::Decode(std::span<const uint8_t> data, uint8_t channelByte) {
    Clear();
    channel = channelByte;
    size_t position = 0;
    uint16_t runningTime = 0;
    // Read into a buffer kept for all tracks, then copied over in one piece: appending one by
    // one stores the vector's end and reads it back for every event, a quarter of the time.
    static thread_local std::vector<CMmt8Event> read;
    CMmt8Event* out = read.data();
    size_t room = read.size();
    size_t count = 0;
    for (;; ++count) {
        if (count == room) {
            read.resize(std::max<size_t>(1024, 2 * count), CMmt8Event::Program(0, 0));
            out = read.data();
            room = read.size();
        }
        if (!ParseEvent(data, position, runningTime, out[count]))
            break;
    }
    events.assign(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(count));
}

void CMmt8Part::Decode(std::span<const uint8_t> record) {
    Clear();
    if (record.empty())
        return;
    const uint32_t value = DecodeBcd(U16At(record, kPartBeatField));
    beatCount = value > 0 ? value - 1 : 0;
    SetName(NameAt(record, kPartName));
    for (uint32_t slot = 0; slot < kTrackCount; ++slot) {
        const uint16_t offset = U16At(record, kPartSlotOffsets + 2 * slot);
        tracks[TrackOfSlot(slot)].Decode(From(record, offset), At(record, kPartChannels + slot));
    }
}

void CMmt8Song::Decode(std::span<const uint8_t> record) {
    Clear();
    if (record.empty())
        return;
    const uint16_t length = U16At(record, kSongLengthField);
    const std::string_view recordName = NameAt(record, kSongName);
    if (length == kSongRecordBaseSize && recordName == kEmptySongName &&
        At(record, kSongSteps) >= kFirstStepsEnd)
        return;
    tempo = At(record, kSongTempo);
    SetName(recordName);
    size_t p = kSongSteps;
    if (p >= record.size() || record[p] >= kFirstStepsEnd)
        return;
    while (steps.size() < kMaxSteps && p < length && p + 1 < record.size()) {
        AppendStep(record[p], record[p + 1]);
        p += 2;
        if (p >= record.size() || record[p] >= kFirstStepsEnd)
            break;
    }
}

uint32_t CMmt8Document::Decode(std::span<const uint8_t> image) {
    if (image.empty()) {
        ClearPart(kAll);
        ClearSong(kAll);
        return 0;
    }
    uint32_t total = kSystemBlockSize;
    std::span<const uint8_t> record;
    for (uint32_t i = 0; i < kPartCount; ++i) {
        if (RecordAt(image, PartPointerEntry(i), record)) {
            parts[i].Decode(record);
            total += U16At(record, kPartLengthField);
        }
    }
    for (uint32_t i = 0; i < kSongCount; ++i) {
        if (RecordAt(image, SongPointerEntry(i), record)) {
            songs[i].Decode(record);
            total += U16At(record, kSongLengthField);
        }
    }
    return total;
}
