#include "midifile/MidiFile.h"

#include "streams/ByteBuffer.h"
#include "streams/DiskFile.h"
#include "streams/Exceptions.h"
#include "streams/Format.h"
#include "streams/MidiFileStream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace {

const char* const kNoMemory = "Not enough memory\n";

void PutU8(CByteBuffer& buffer, uint8_t value) {
    if (!buffer.WriteU8(value))
        throw std::bad_alloc();
}

void PutBytes(CByteBuffer& buffer, std::span<const uint8_t> bytes) {
    if (!bytes.empty() && !buffer.Write(bytes.data(), static_cast<uint32_t>(bytes.size())))
        throw std::bad_alloc();
}

void PutU16(CByteBuffer& buffer, uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    PutBytes(buffer, bytes);
}

void PutU32(CByteBuffer& buffer, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    PutBytes(buffer, bytes);
}

bool ReadU16(CMidiFileSource& source, uint16_t& value) {
    uint8_t bytes[2];
    if (source.Read(bytes, 2) < 2)
        return false;
    value = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    return true;
}

// The length and data of a sysex or meta event. A length beyond the bytes left fails before
// anything is allocated for it.
bool ReadData(CMidiFileSource& source, std::vector<uint8_t>& data, uint32_t& consumed) {
    const CVarLen length = ReadVarLen(source);
    consumed += length.consumed;
    if (!length.ok)
        return false;
    data.clear();
    if (length.value == 0)
        return true;
    if (length.value > source.GetRemaining()) {
        consumed += static_cast<uint32_t>(source.GetRemaining());
        source.Skip(static_cast<int64_t>(source.GetRemaining()));
        return false;
    }
    data.resize(length.value);
    consumed += source.Read(data.data(), length.value);
    return true;
}

void WriteData(CByteBuffer& buffer, const std::vector<uint8_t>& data) {
    WriteVarLen(buffer, static_cast<uint32_t>(data.size()));
    PutBytes(buffer, data);
}

} // namespace

// Source

uint32_t CMidiFileSource::Read(void* buffer, uint32_t n) {
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(n, GetRemaining()));
    if (count != 0)
        std::memcpy(buffer, bytes.data() + position, count);
    position += count;
    return count;
}

bool CMidiFileSource::ReadByte(uint8_t& value) {
    if (position >= bytes.size())
        return false;
    value = bytes[position++];
    return true;
}

bool CMidiFileSource::Skip(int64_t distance) {
    if (distance < 0 && static_cast<uint64_t>(-distance) > position)
        return false;
    position = static_cast<size_t>(static_cast<int64_t>(position) + distance);
    return true;
}

bool CMidiFileSource::MoveTo(uint64_t target) {
    if (target > bytes.size())
        return false;
    position = static_cast<size_t>(target);
    return true;
}

CVarLen ReadVarLen(CMidiFileSource& source) {
    CVarLen result;
    for (int i = 0; i < 4; ++i) {
        uint8_t b = 0;
        if (!source.ReadByte(b))
            return result;
        ++result.consumed;
        result.value = result.value << 7 | (b & 0x7F);
        if ((b & 0x80) == 0) {
            result.ok = true;
            return result;
        }
    }
    result.tooLong = true;
    return result;
}

uint32_t WriteVarLen(CByteBuffer& buffer, uint32_t value) {
    uint8_t groups[4];
    uint32_t count = 0;
    do {
        groups[count++] = value & 0x7F;
        value >>= 7;
    } while (value != 0 && count < 4);
    for (uint32_t i = count; i-- > 0;)
        PutU8(buffer, i == 0 ? groups[i] : groups[i] | 0x80);
    return count;
}

uint32_t TempoToBpm(uint32_t microseconds) {
    return microseconds == 0 ? 120 : 60000000 / microseconds;
}

// Chunks

CMidiFileChunk::CMidiFileChunk(uint32_t kind, const char* name, uint32_t length)
    : kind(kind), length(length) {
    std::memcpy(id, name, 4);
}

bool CMidiFileChunk::ReadChunkHeader(CMidiFileSource& source) {
    if (source.Read(id, 4) < 4)
        return false;
    kind = std::memcmp(id, "MThd", 4) == 0   ? Header
           : std::memcmp(id, "MTrk", 4) == 0 ? Track
                                             : Other;
    uint8_t bytes[4];
    if (source.Read(bytes, 4) < 4)
        return false;
    length =
        uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
    return true;
}

void CMidiFileChunk::WriteChunkHeader(CByteBuffer& buffer) const {
    PutBytes(buffer, std::span(reinterpret_cast<const uint8_t*>(id), 4));
    PutU32(buffer, length);
}

bool CMidiFileHeader::Read(CMidiFileSource& source) {
    if (!ReadChunkHeader(source) || kind != Header || length < 6)
        return false;
    if (!ReadU16(source, format) || !ReadU16(source, trackCount) || !ReadU16(source, division))
        return false;
    if (length != 6)
        return source.Skip(int64_t{length} - 6);
    return true;
}

void CMidiFileHeader::Write(CByteBuffer& buffer) {
    // A failed read may have left another chunk's id here.
    kind = Header;
    std::memcpy(id, "MThd", 4);
    length = 6;
    WriteChunkHeader(buffer);
    PutU16(buffer, format);
    PutU16(buffer, trackCount);
    PutU16(buffer, division);
}

// Events

CMidiFileChannelEvent::CMidiFileChannelEvent(uint32_t deltaTime, uint8_t status, uint8_t data1,
                                             uint8_t data2)
    : CMidiFileEvent(Channel, deltaTime, status), data1(data1), data2(data2) {
    static const uint32_t counts[8] = {2, 2, 2, 2, 1, 1, 2, 0};
    dataCount = counts[GetIndex()];
}

bool CMidiFileChannelEvent::Read(CMidiFileSource& source, uint32_t& consumed) {
    if (dataCount >= 1) {
        if (!source.ReadByte(data1))
            return false;
        ++consumed;
    }
    if (dataCount >= 2) {
        if (!source.ReadByte(data2))
            return false;
        ++consumed;
    }
    return true;
}

void CMidiFileChannelEvent::Write(CByteBuffer& buffer, const CMidiFileEvent* previous) const {
    WriteVarLen(buffer, deltaTime);
    if (previous == nullptr || previous->status != status)
        PutU8(buffer, status);
    if (dataCount >= 1)
        PutU8(buffer, data1);
    if (dataCount >= 2)
        PutU8(buffer, data2);
}

const char* CMidiFileChannelEvent::GetName() const {
    static const char* const names[8] = {"Note off",       "Note on",        "Poly aftertouch",
                                         "Control change", "Program change", "Aftertouch",
                                         "Pitch bend",     "(unknown)"};
    return names[GetIndex()];
}

std::unique_ptr<CMidiFileEvent> CMidiFileChannelEvent::Clone() const {
    return std::make_unique<CMidiFileChannelEvent>(*this);
}

bool CMidiFileSysexEvent::Read(CMidiFileSource& source, uint32_t& consumed) {
    return ReadData(source, data, consumed);
}

void CMidiFileSysexEvent::Write(CByteBuffer& buffer, const CMidiFileEvent*) const {
    WriteVarLen(buffer, deltaTime);
    PutU8(buffer, status);
    WriteData(buffer, data);
}

// The data are copied as they stand: they never hold the status byte, so nothing is dropped.
std::unique_ptr<CMidiFileEvent> CMidiFileSysexEvent::Clone() const {
    return std::make_unique<CMidiFileSysexEvent>(*this);
}

CMidiFileMetaEvent::CMidiFileMetaEvent(uint32_t deltaTime, uint8_t metaType,
                                       std::span<const uint8_t> bytes)
    : CMidiFileEvent(Meta, deltaTime, 0xFF), metaType(metaType), data(bytes.begin(), bytes.end()) {}

bool CMidiFileMetaEvent::Read(CMidiFileSource& source, uint32_t& consumed) {
    if (!source.ReadByte(metaType))
        return false;
    ++consumed;
    return ReadData(source, data, consumed);
}

void CMidiFileMetaEvent::Write(CByteBuffer& buffer, const CMidiFileEvent*) const {
    WriteVarLen(buffer, deltaTime);
    PutU8(buffer, 0xFF);
    PutU8(buffer, metaType);
    WriteData(buffer, data);
}

std::unique_ptr<CMidiFileEvent> CMidiFileMetaEvent::Clone() const {
    return std::make_unique<CMidiFileMetaEvent>(*this);
}

// Track

CMidiFileTrack::ReadEnd CMidiFileTrack::Read(CMidiFileSource& source) {
    if (!ReadChunkHeader(source))
        return ReadEnd::NoChunk;
    if (kind != Track)
        return ReadEnd::OtherChunk;
    const uint64_t end = source.GetPosition() + uint64_t{length};
    // Events take about three bytes; the bytes left bound what a wrong length can ask for.
    events.reserve(events.size() + std::min<uint64_t>(length, source.GetRemaining()) / 3);
    uint32_t consumed = 0;
    // A first event without a status byte has nothing to repeat: it ends the track.
    int runningStatus = -1;
    while (consumed < length) {
        const CVarLen delta = ReadVarLen(source);
        consumed += delta.consumed;
        if (!delta.ok)
            return delta.tooLong && source.MoveTo(end) ? ReadEnd::LongNumber : ReadEnd::CutShort;
        uint8_t b = 0;
        if (!source.ReadByte(b))
            return ReadEnd::CutShort;
        uint8_t status = b;
        if (b < 0x80) {
            source.Skip(-1);
            if (runningStatus < 0)
                return source.MoveTo(end) ? ReadEnd::Whole : ReadEnd::CutShort;
            status = static_cast<uint8_t>(runningStatus);
        } else {
            ++consumed;
            // Sysex and meta events leave the running status as it was.
            if (b < 0xF0)
                runningStatus = b;
        }
        std::unique_ptr<CMidiFileEvent> event;
        if (status == 0xFF)
            event = std::make_unique<CMidiFileMetaEvent>(delta.value);
        else if (status >= 0xF0)
            event = std::make_unique<CMidiFileSysexEvent>(delta.value, status);
        else
            event = std::make_unique<CMidiFileChannelEvent>(delta.value, status);
        uint32_t bodyBytes = 0;
        const bool read = event->Read(source, bodyBytes);
        consumed += bodyBytes;
        if (!read) {
            // A body fails where the bytes run out, or at a length of more than 4 bytes.
            return source.GetRemaining() != 0 && source.MoveTo(end) ? ReadEnd::LongNumber
                                                                    : ReadEnd::CutShort;
        }
        events.push_back(std::move(event));
    }
    return ReadEnd::Whole;
}

void CMidiFileTrack::Write(CByteBuffer& buffer) {
    const uint32_t start = buffer.GetSize();
    WriteChunkHeader(buffer);
    const uint32_t dataStart = buffer.GetSize();
    const CMidiFileEvent* previous = nullptr;
    for (const auto& event : events) {
        if (event)
            event->Write(buffer, previous);
        previous = event.get();
    }
    length = buffer.GetSize() - dataStart;
    uint8_t* patch = buffer.GetData() + start + 4;
    patch[0] = static_cast<uint8_t>(length >> 24);
    patch[1] = static_cast<uint8_t>(length >> 16);
    patch[2] = static_cast<uint8_t>(length >> 8);
    patch[3] = static_cast<uint8_t>(length);
}

const CMidiFileEvent* CMidiFileTrack::FindEvent(uint32_t eventKind, uint32_t n) const {
    for (const auto& event : events) {
        if (event && event->kind == eventKind && n-- == 0)
            return event.get();
    }
    return nullptr;
}

bool CMidiFileTrack::GetMetaText(std::string& text, uint8_t metaType, uint32_t n) const {
    for (const auto& event : events) {
        if (!event || event->kind != CMidiFileEvent::Meta)
            continue;
        const auto& meta = static_cast<const CMidiFileMetaEvent&>(*event);
        if (meta.metaType != metaType || n-- != 0)
            continue;
        const auto zero = std::find(meta.data.begin(), meta.data.end(), 0);
        text.assign(meta.data.begin(), zero);
        return true;
    }
    return false;
}

bool CMidiFileTrack::GetTrackName(std::string& text) const {
    if (GetMetaText(text, kMetaTrackName, 0))
        return true;
    text.clear();
    return false;
}

// File

void CMidiFile::UpdateHeader() {
    header.trackCount = static_cast<uint16_t>(tracks.size());
    header.format = tracks.size() > 1 ? 1 : 0;
}

void CMidiFile::Clear() {
    tracks.clear();
    UpdateHeader();
}

void CMidiFile::AddTrack(std::unique_ptr<CMidiFileTrack> track) {
    tracks.push_back(std::move(track));
    UpdateHeader();
}

CMidiReadResult CMidiFile::Read(std::span<const uint8_t> bytes) {
    UpdateHeader();
    CMidiReadResult result;
    CMidiFileSource source(bytes);
    if (!header.Read(source)) {
        result.isMidiFile = false;
        result.message = bytes.size() >= 4 && std::memcmp(bytes.data(), "MThd", 4) == 0
                             ? "Not a Standard MIDI File: its header is damaged\n"
                             : "Not a Standard MIDI File\n";
        return result;
    }
    auto fail = [&result](std::string message) {
        if (result.complete)
            result.message = std::move(message);
        result.complete = false;
    };
    uint32_t count = 0;
    for (;;) {
        auto track = std::make_unique<CMidiFileTrack>();
        const CMidiFileTrack::ReadEnd end = track->Read(source);
        // Bytes after the last chunk are no chunk: the track count below tells if one is missing.
        if (end == CMidiFileTrack::ReadEnd::NoChunk)
            break;
        if (end == CMidiFileTrack::ReadEnd::OtherChunk) {
            // Chunks of other kinds are passed over by their length.
            if (track->length > source.GetRemaining())
                break;
            source.Skip(track->length);
            continue;
        }
        tracks.push_back(std::move(track));
        ++count;
        if (end == CMidiFileTrack::ReadEnd::CutShort) {
            fail(Format("The file ends early: track %u is cut short\n", count));
            break;
        }
        if (end == CMidiFileTrack::ReadEnd::LongNumber)
            fail(Format("The file is damaged: track %u holds a number longer than 4 bytes\n",
                        count));
    }
    if (count < header.trackCount)
        fail(Format("The file ends early: it holds %u of the %u tracks its header names\n", count,
                    unsigned{header.trackCount}));
    return result;
}

CMidiReadResult CMidiFile::Serialize(CMidiFileStream& stream) {
    try {
        if (stream.IsReading()) {
            std::vector<uint8_t> bytes;
            try {
                std::array<uint8_t, 65536> chunk;
                for (;;) {
                    const uint32_t n = stream.Read(chunk.data(), chunk.size());
                    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
                    if (n < chunk.size())
                        break;
                }
            } catch (const CMidiFileException&) {
                // A read failure ends the file where it happened, as a short file would.
            }
            return Read(bytes);
        }
        if (stream.IsWriting()) {
            const std::vector<uint8_t> bytes = Write();
            stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
    } catch (const std::bad_alloc&) {
        throw CMidiFileException(kNoMemory);
    }
    return {};
}

std::vector<uint8_t> CMidiFile::Write() {
    UpdateHeader();
    CByteBuffer buffer;
    header.Write(buffer);
    for (const auto& track : tracks) {
        if (track)
            track->Write(buffer);
    }
    return {buffer.GetData(), buffer.GetData() + buffer.GetSize()};
}

bool CMidiFile::Save(const std::string& path, std::string& message) {
    std::vector<uint8_t> bytes;
    try {
        bytes = Write();
    } catch (const std::bad_alloc&) {
        message = kNoMemory;
        return false;
    }
    return SaveFileAtomically(path, bytes, message);
}

void CMidiFile::CopyFrom(const CMidiFile& other) {
    if (&other == this)
        return;
    Clear();
    header.format = other.header.format;
    header.trackCount = other.header.trackCount;
    header.division = other.header.division;
    for (const auto& source : other.tracks) {
        auto track = std::make_unique<CMidiFileTrack>();
        track->kind = source->kind;
        std::memcpy(track->id, source->id, 4);
        track->length = source->length;
        track->deviceTrack = source->deviceTrack;
        for (const auto& event : source->events)
            track->events.push_back(event ? event->Clone() : nullptr);
        tracks.push_back(std::move(track));
    }
    UpdateHeader();
}

bool CMidiFile::GetFirstTrackName(std::string& text) const {
    if (tracks.empty()) {
        text.clear();
        return false;
    }
    return tracks[0]->GetTrackName(text);
}

uint32_t CMidiFile::GetTempoBpm() const {
    if (tracks.empty())
        return 120;
    for (const auto& event : tracks[0]->events) {
        if (!event || event->kind != CMidiFileEvent::Meta)
            continue;
        const auto& meta = static_cast<const CMidiFileMetaEvent&>(*event);
        if (meta.metaType == kMetaTempo && meta.data.size() >= 3)
            return TempoToBpm(uint32_t{meta.data[0]} << 16 | uint32_t{meta.data[1]} << 8 |
                              meta.data[2]);
    }
    return 120;
}

bool CMidiFile::Explode() {
    if (header.format != 0 || tracks.size() != 1)
        return false;
    CMidiFile exploded;
    exploded.header.division = header.division;
    auto conductor = std::make_unique<CMidiFileTrack>();
    std::array<std::unique_ptr<CMidiFileTrack>, 16> channels;
    for (auto& track : channels)
        track = std::make_unique<CMidiFileTrack>();
    std::array<uint64_t, 16> lastTimes{}; // of the last event placed in each channel's track
    uint64_t time = 0;
    uint64_t lastConductorTime = 0;
    for (const auto& event : tracks[0]->events) {
        if (!event)
            continue;
        time += event->deltaTime;
        std::unique_ptr<CMidiFileEvent> copy = event->Clone();
        if (event->kind == CMidiFileEvent::Channel) {
            const uint8_t channel = event->status & 0x0F;
            copy->deltaTime = static_cast<uint32_t>(time - lastTimes[channel]);
            lastTimes[channel] = time;
            channels[channel]->AddEvent(std::move(copy));
        } else {
            const bool endOfTrack =
                event->kind == CMidiFileEvent::Meta &&
                static_cast<CMidiFileMetaEvent&>(*copy).metaType == kMetaEndOfTrack;
            copy->deltaTime = endOfTrack ? 0 : static_cast<uint32_t>(time - lastConductorTime);
            if (!endOfTrack)
                lastConductorTime = time;
            conductor->AddEvent(std::move(copy));
        }
    }
    exploded.AddTrack(std::move(conductor));
    for (auto& track : channels) {
        if (track->events.empty())
            continue;
        track->AddEvent(std::make_unique<CMidiFileMetaEvent>(0, kMetaEndOfTrack));
        exploded.AddTrack(std::move(track));
    }
    CopyFrom(exploded);
    return true;
}
