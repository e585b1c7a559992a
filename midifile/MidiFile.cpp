#include "midifile/MidiFile.h"

#include "streams/ByteBuffer.h"
#include "streams/DiskFile.h"
#include "streams/Format.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

namespace {

const char* const kNoMemory = "Not enough memory\n";
const char* const kTooLarge =
    "Can't open file \"%s\": It is larger than 4 GB, more than a MIDI file is read up to\n";

// Appends the length and the data of the sysex or meta event whose length stands at offset in
// bytes to kept; returns where they stand there.
uint32_t KeepEventData(std::span<const uint8_t> bytes, uint32_t offset,
                       std::vector<uint8_t>& kept) {
    const auto at = static_cast<uint32_t>(kept.size());
    const std::span<const uint8_t> data = GetEventData(bytes, offset);
    if (data.empty())
        kept.push_back(0); // a length of 0
    else
        kept.insert(kept.end(), bytes.data() + offset, data.data() + data.size());
    return at;
}

// The buffer reports failure by its result; throwing here spares every caller up to Save or
// Serialize a check.
void PutU8(CByteBuffer& buffer, uint8_t value) {
    if (!buffer.WriteU8(value))
        throw std::bad_alloc();
}

void PutBytes(CByteBuffer& buffer, std::span<const uint8_t> bytes) {
    if (!bytes.empty() && !buffer.Write(bytes.data(), static_cast<uint32_t>(bytes.size())))
        throw std::bad_alloc();
}

// Shifts put the most significant byte first on any machine: 96 is written as 00 60.
void PutU16(CByteBuffer& buffer, uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    PutBytes(buffer, bytes);
}

void PutU32(CByteBuffer& buffer, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    PutBytes(buffer, bytes);
}

// With fewer than two bytes left it fails and leaves value alone, though a single last byte is
// consumed.
bool ReadU16(CMidiFileSource& source, uint16_t& value) {
    uint8_t bytes[2];
    if (source.Read(bytes, 2) < 2)
        return false;
    value = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    return true;
}

// The same layout that GetEventData reads: 200 bytes of data are preceded by 81 48.
void WriteData(CByteBuffer& buffer, std::span<const uint8_t> data) {
    WriteVarLen(buffer, static_cast<uint32_t>(data.size()));
    PutBytes(buffer, data);
}

} // namespace

// Source

uint32_t CMidiFileSource::Read(void* buffer, uint32_t n) {
    // A read past the end is cut to the bytes left rather than refused, so callers compare the
    // result with what they asked for.
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(n, GetRemaining()));
    if (count != 0)
        std::memcpy(buffer, bytes.data() + position, count);
    position += count;
    return count;
}

namespace {

// The quantity's bytes, most significant first; returns how many.
uint32_t EncodeVarLen(uint32_t value, uint8_t (&bytes)[4]) {
    // Seven bits a byte, split off from the low end and then reversed: 300 is 2 * 128 + 44 and
    // becomes 82 2C. A value of 0 still gives one byte, because the loop runs at least once. Four
    // bytes hold 28 bits, which is why AddEvent refuses longer data.
    uint8_t groups[4];
    uint32_t count = 0;
    do {
        groups[count++] = value & 0x7F;
        value >>= 7;
    } while (value != 0 && count < 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t group = count - 1 - i;
        // Bit 7 says that more bytes follow, so the last byte goes without it.
        bytes[i] = group == 0 ? groups[group] : groups[group] | 0x80;
    }
    return count;
}

} // namespace

uint32_t WriteVarLen(CByteBuffer& buffer, uint32_t value) {
    uint8_t bytes[4];
    const uint32_t count = EncodeVarLen(value, bytes);
    PutBytes(buffer, std::span(bytes, count));
    return count;
}

// The offset points at the length in front of the data. The result is a view into bytes, good as
// long as they stay in place. A bad offset or length gives an empty span, which looks the same as
// an event without data.
std::span<const uint8_t> GetEventData(std::span<const uint8_t> bytes, uint32_t offset) {
    if (offset > bytes.size())
        return {};
    CMidiFileSource source(bytes.subspan(offset));
    const CVarLen length = ReadVarLen(source);
    if (!length.ok || length.value > source.GetRemaining())
        return {};
    return bytes.subspan(offset + source.GetPosition(), length.value);
}

uint32_t TempoToBpm(uint32_t microseconds) {
    // To the nearest: sequencers write 90 BPM as 666667 microseconds.
    return microseconds == 0 ? 120 : (60000000 + microseconds / 2) / microseconds;
}

// Chunks

CMidiFileChunk::CMidiFileChunk(uint32_t aKind, const char* name, uint32_t aLength)
    : kind(aKind), length(aLength) {
    std::memcpy(id, name, 4);
}

// The id and kind are already replaced when the length turns out to be missing. The length is
// taken as the file states it; checking it against the bytes left is up to the caller.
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
    // A longer header is accepted and its extra bytes are passed over: a length of 10 skips 4.
    if (length != 6)
        return source.Skip(int64_t{length} - 6);
    return true;
}

void CMidiFileHeader::Write(CByteBuffer& buffer) {
    // A failed read may have left another chunk's id here.
    kind = Header;
    std::memcpy(id, "MThd", 4);
    length = 6;
    // The fields go out as they stand, so the format and track count must be up to date;
    // CMidiFile::Write sees to that first.
    WriteChunkHeader(buffer);
    PutU16(buffer, format);
    PutU16(buffer, trackCount);
    PutU16(buffer, division);
}

// Events

uint32_t CMidiFileEvent::GetDataCount() const {
    static const uint8_t counts[8] = {2, 2, 2, 2, 1, 1, 2, 0};
    // Song position carries two bytes, time code and song select one, the others none.
    if (status >= 0xF0)
        return status == 0xF2 ? 2 : status == 0xF1 || status == 0xF3 ? 1 : 0;
    return counts[GetIndex()];
}

const char* CMidiFileEvent::GetName() const {
    static const char* const names[8] = {"Note off",       "Note on",        "Poly aftertouch",
                                         "Control change", "Program change", "Aftertouch",
                                         "Pitch bend",     "(unknown)"};
    switch (GetKind()) {
    case Sysex:
        return "Sysex";
    case Meta:
        return "Meta";
    case Common:
        return "System common";
    default:
        return names[GetIndex()];
    }
}

void CMidiFileEvent::Write(CByteBuffer& buffer, std::span<const uint8_t> data,
                           const CMidiFileEvent* previous) const {
    WriteVarLen(buffer, deltaTime);
    switch (GetKind()) {
    case Channel:
    case Common:
        // Common messages never go under running status.
        if (IsCommon() || previous == nullptr || previous->status != status)
            PutU8(buffer, status);
        if (GetDataCount() >= 1)
            PutU8(buffer, data1);
        if (GetDataCount() >= 2)
            PutU8(buffer, data2);
        break;
    case Sysex:
        PutU8(buffer, status);
        WriteData(buffer, data);
        break;
    case Meta:
        PutU8(buffer, 0xFF);
        PutU8(buffer, metaType);
        WriteData(buffer, data);
        break;
    }
}

// Track

void CMidiFileTrack::AddEvent(CMidiFileEvent event, std::span<const uint8_t> data) {
    event.dataOffset = 0;
    if (event.HasData()) {
        if (!bytes)
            bytes = std::make_shared<std::vector<uint8_t>>();
        else if (bytes.use_count() > 1)
            bytes = std::make_shared<std::vector<uint8_t>>(*bytes);
        // Offsets and lengths are 32-bit, and a file says no longer length.
        if (data.size() > kMaxVarLen || bytes->size() + 4 + data.size() > UINT32_MAX)
            throw std::bad_alloc();
        event.dataOffset = static_cast<uint32_t>(bytes->size());
        uint8_t encodedLength[4];
        const uint32_t count = EncodeVarLen(static_cast<uint32_t>(data.size()), encodedLength);
        bytes->insert(bytes->end(), encodedLength, encodedLength + count);
        bytes->insert(bytes->end(), data.begin(), data.end());
    }
    events.push_back(event);
}

std::span<const uint8_t> CMidiFileTrack::GetData(const CMidiFileEvent& event) const {
    if (!event.HasData() || !bytes)
        return {};
    return GetEventData(*bytes, event.dataOffset);
}

void CMidiFileTrack::Write(CByteBuffer& buffer) {
    // The length isn't known until the events are written, so the header goes out with the old one
    // and is patched afterwards.
    const uint32_t start = buffer.GetSize();
    WriteChunkHeader(buffer);
    const uint32_t dataStart = buffer.GetSize();
    // Starts empty for each track, so its first channel event always carries its status.
    const CMidiFileEvent* previous = nullptr;
    for (const CMidiFileEvent& event : events) {
        event.Write(buffer, GetData(event), previous);
        previous = &event;
    }
    length = buffer.GetSize() - dataStart;
    // Fetched after the last write, since a growing buffer may move its memory. The 4 steps over
    // the chunk id.
    uint8_t* patch = buffer.GetData() + start + 4;
    patch[0] = static_cast<uint8_t>(length >> 24);
    patch[1] = static_cast<uint8_t>(length >> 16);
    patch[2] = static_cast<uint8_t>(length >> 8);
    patch[3] = static_cast<uint8_t>(length);
}

// n counts from 0 and goes down just on events of the right kind, because && evaluates it last.
// The pointer refers into the event list and is good until the list changes.
const CMidiFileEvent* CMidiFileTrack::FindEvent(uint32_t eventKind, uint32_t n) const {
    for (const CMidiFileEvent& event : events) {
        if (event.GetKind() == eventKind && n-- == 0)
            return &event;
    }
    return nullptr;
}

bool CMidiFileTrack::GetMetaText(std::string& text, uint8_t metaType, uint32_t n) const {
    for (const CMidiFileEvent& event : events) {
        // The order of the tests matters: n goes down just for meta events of the wanted type.
        if (event.GetKind() != CMidiFileEvent::Meta || event.metaType != metaType || n-- != 0)
            continue;
        const auto data = GetData(event);
        // The text ends at the first zero byte, if there is one. When no event matches, text is
        // left as it was.
        text.assign(data.begin(), std::find(data.begin(), data.end(), 0));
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

// Reader

namespace {

uint32_t LoadLittle32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A RIFF MIDI file (.rmi) carries the Standard MIDI File in its "data" chunk: the bytes up to
// that chunk's end, and where it starts. None for any other file.
std::optional<std::pair<std::span<const uint8_t>, size_t>>
FindRiffData(std::span<const uint8_t> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "RMID", 4) != 0)
        return std::nullopt;
    size_t at = 12;
    while (bytes.size() - at >= 8) {
        const uint32_t length = LoadLittle32(bytes.data() + at + 4);
        const size_t start = at + 8;
        const size_t end = start + std::min<uint64_t>(length, bytes.size() - start);
        if (std::memcmp(bytes.data() + at, "data", 4) == 0)
            return std::make_pair(bytes.first(end), start);
        // Chunks are padded to an even length.
        at = end + (length & 1);
        if (at > bytes.size())
            break;
    }
    return std::nullopt;
}

} // namespace

bool CMidiFileReader::ReadHeader(CMidiFileHeader& header) {
    if (const auto riff = FindRiffData(source.GetBytes())) {
        // The offsets of the events' data still count from the first of all the bytes.
        source = CMidiFileSource(riff->first);
        source.MoveTo(riff->second);
    }
    if (!header.Read(source)) {
        const auto bytes = source.GetBytes();
        result.isMidiFile = false;
        result.message = bytes.size() >= 4 && std::memcmp(bytes.data(), "MThd", 4) == 0
                             ? "Not a Standard MIDI File: its header is damaged\n"
                             : "Not a Standard MIDI File\n";
        stopped = true;
        return false;
    }
    named = header.trackCount;
    return true;
}

bool CMidiFileReader::NextTrack(CMidiFileChunk& chunk) {
    // Unread events of the current track are run through first, since the next chunk starts where
    // they end. After ReadEvents there are none, and the loop stops at once.
    CMidiFileEvent skipped;
    while (NextEvent(skipped)) {
    }
    while (!stopped) {
        // Bytes after the last chunk are no chunk: Finish tells if a track is missing.
        if (!chunk.ReadChunkHeader(source))
            break;
        if (chunk.kind != CMidiFileChunk::Track) {
            // Chunks of other kinds are passed over by their length.
            if (chunk.length > source.GetRemaining())
                break;
            source.Skip(chunk.length);
            continue;
        }
        // Counted from 1, as the messages name the tracks.
        ++count;
        inTrack = true;
        track = CMidiTrackCursor(source, chunk.length);
        return true;
    }
    stopped = true;
    return false;
}

// The first failure keeps its message; later ones don't replace it.
void CMidiFileReader::Fail(std::string message) {
    if (result.complete)
        result.message = std::move(message);
    result.complete = false;
}

void CMidiFileReader::EndTrack(const CMidiTrackCursor& cursor, CMidiTrackCursor::Step how) {
    inTrack = false;
    // The next chunk header is read from wherever the track's last event ended.
    source = cursor.GetSource();
    if (how == CMidiTrackCursor::Step::CutShort) {
        Fail(Format("The file ends early: track %u is cut short\n", count));
        stopped = true;
    } else if (how == CMidiTrackCursor::Step::LongNumber) {
        Fail(Format("The file is damaged: track %u holds a number longer than 4 bytes\n", count));
    } else if (how == CMidiTrackCursor::Step::NoStatus) {
        Fail(Format("The file is damaged: track %u has a data byte where a status byte must be\n",
                    count));
    } else if (how == CMidiTrackCursor::Step::StatusInData) {
        Fail(Format("The file is damaged: track %u has a status byte where a data byte must be\n",
                    count));
    } else if (how == CMidiTrackCursor::Step::AfterEnd) {
        result.notes +=
            Format("Track %u goes on after its End of Track: the rest is left out\n", count);
    }
}

// A body fails where the bytes run out, or at a length of more than 4 bytes.
[[gnu::always_inline]] inline CMidiTrackCursor::Step CMidiTrackCursor::BodyFailed() {
    // If bytes remain, they didn't run out, so the length was at fault; the move to the end lets
    // the next chunk be read.
    return source.GetRemaining() != 0 && source.MoveTo(end) ? Step::LongNumber : Step::CutShort;
}

// The place of a sysex or meta event's data. A length beyond the bytes left fails.
[[gnu::always_inline]] inline bool CMidiTrackCursor::ReadData(CMidiFileEvent& event) {
    // Taken before the length is read, because GetEventData expects to find the length at the
    // offset.
    event.dataOffset = static_cast<uint32_t>(source.GetPosition());
    const CVarLen dataLength = ReadVarLen(source);
    if (!dataLength.ok)
        return false;
    if (dataLength.value > source.GetRemaining()) {
        // Using up the source makes BodyFailed see no bytes left and report a cut-short track, not
        // a long number.
        source.MoveTo(source.GetBytes().size());
        return false;
    }
    source.Skip(dataLength.value);
    return true;
}

// Inlined into both callers, which can then keep the cursor in registers.
[[gnu::always_inline]] inline CMidiTrackCursor::Step CMidiTrackCursor::Next(CMidiFileEvent& event) {
    // The track ends when its events reach the chunk's declared end, or pass it.
    if (source.GetPosition() >= end)
        return Step::Whole;
    // Or at its End of Track: what follows in the chunk is no part of it.
    if (ended) {
        if (source.GetRemaining() == 0)
            return Step::Whole;
        if (!source.MoveTo(end))
            source.MoveTo(source.GetBytes().size());
        return Step::AfterEnd;
    }
    const CVarLen delta = ReadVarLen(source);
    if (!delta.ok)
        return delta.tooLong && source.MoveTo(end) ? Step::LongNumber : Step::CutShort;
    uint8_t b = 0;
    if (!source.ReadByte(b))
        return Step::CutShort;
    uint8_t status = b;
    if (b < 0x80) {
        source.Skip(-1);
        if (runningStatus < 0)
            return source.MoveTo(end) ? Step::NoStatus : Step::CutShort;
        status = static_cast<uint8_t>(runningStatus);
    } else if (b < 0xF0) {
        // Sysex and meta events leave the running status as it was.
        runningStatus = b;
    }
    // Built here and stored whole, once.
    CMidiFileEvent read{delta.value, status};
    bool whole = true;
    switch (read.GetKind()) {
    case CMidiFileEvent::Channel:
    case CMidiFileEvent::Common:
        if (read.GetDataCount() >= 1)
            whole = source.ReadByte(read.data1);
        if (whole && read.GetDataCount() >= 2)
            whole = source.ReadByte(read.data2);
        // A status byte where data must be: what follows cannot be told apart.
        if (whole && ((read.data1 | read.data2) & 0x80) != 0)
            return source.MoveTo(end) ? Step::StatusInData : Step::CutShort;
        break;
    case CMidiFileEvent::Meta:
        whole = source.ReadByte(read.metaType) && ReadData(read);
        ended = whole && read.metaType == kMetaEndOfTrack;
        break;
    case CMidiFileEvent::Sysex:
        whole = ReadData(read);
        break;
    }
    if (!whole)
        return BodyFailed();
    event = read;
    return Step::Event;
}

// When the track's events are over, the call also closes the track, so further calls return false
// until NextTrack opens another.
bool CMidiFileReader::NextEvent(CMidiFileEvent& event) {
    if (!inTrack)
        return false;
    const CMidiTrackCursor::Step step = track.Next(event);
    if (step == CMidiTrackCursor::Step::Event)
        return true;
    EndTrack(track, step);
    return false;
}

void CMidiFileReader::ReadEvents(std::vector<CMidiFileEvent>& events) {
    if (!inTrack)
        return;
    // A local copy of the cursor, which no store into the list can touch: the compiler keeps
    // it in registers. Each event is read straight into its place in the list.
    CMidiTrackCursor cursor = track;
    CMidiTrackCursor::Step step;
    // Each turn adds a slot before it is known whether an event follows; the last one stays
    // unfilled and is removed below.
    while ((step = cursor.Next(events.emplace_back())) == CMidiTrackCursor::Step::Event) {
    }
    events.pop_back();
    // EndTrack takes the reader's position from the cursor, so the local copy has to be handed
    // over.
    track = cursor;
    EndTrack(cursor, step);
}

std::span<const uint8_t> CMidiFileReader::GetData(const CMidiFileEvent& event) const {
    return event.HasData() ? GetEventData(source.GetBytes(), event.dataOffset)
                           : std::span<const uint8_t>();
}

// Fewer tracks than the header names is a failure, such as 2 found of 3; more is not. An earlier
// failure keeps its message.
CMidiReadResult CMidiFileReader::Finish() {
    if (result.isMidiFile && count < named)
        Fail(Format("The file ends early: it holds %u of the %u tracks its header names\n", count,
                    named));
    return result;
}

// File

void CMidiFile::UpdateHeader() {
    // The format follows from the tracks: 1 for more than one, otherwise 0.
    header.trackCount = static_cast<uint16_t>(tracks.size());
    header.format = tracks.size() > 1 ? 1 : 0;
}

void CMidiFile::Clear() {
    // The division stays as it was.
    tracks.clear();
    UpdateHeader();
}

void CMidiFile::AddTrack(std::unique_ptr<CMidiFileTrack> track) {
    tracks.push_back(std::move(track));
    UpdateHeader();
}

CMidiReadResult CMidiFile::Read(std::span<const uint8_t> bytes) {
    return Read(bytes, nullptr);
}

CMidiReadResult CMidiFile::Read(std::shared_ptr<std::vector<uint8_t>> bytes) {
    return Read(*bytes, bytes);
}

CMidiReadResult CMidiFile::Read(std::span<const uint8_t> bytes,
                                const std::shared_ptr<std::vector<uint8_t>>& shared) {
    UpdateHeader();
    CMidiFileReader reader(bytes);
    if (!reader.ReadHeader(header))
        return reader.Finish();
    // Without bytes to share, the tracks keep only the data of their sysex and meta events: the
    // bytes may be a mapping that ends with the read, and most of a file is channel events.
    const auto kept = shared ? shared : std::make_shared<std::vector<uint8_t>>();
    for (;;) {
        auto track = std::make_unique<CMidiFileTrack>();
        if (!reader.NextTrack(*track))
            break;
        // Events take about three bytes; the bytes left bound what a wrong length can ask for.
        track->events.reserve(std::min<uint64_t>(track->length, bytes.size()) / 3);
        reader.ReadEvents(track->events);
        if (!shared) {
            for (CMidiFileEvent& event : track->events) {
                if (event.GetKind() != CMidiFileEvent::Channel)
                    event.dataOffset = KeepEventData(bytes, event.dataOffset, *kept);
            }
        }
        track->bytes = kept;
        tracks.push_back(std::move(track));
    }
    return reader.Finish();
}

bool MapMidiFile(const std::string& path, CMappedFile& mapped, std::span<const uint8_t>& bytes,
                 std::string& message) {
    bytes = {};
    if (mapped.Open(path, message)) {
        bytes = mapped.Bytes();
        return true;
    }
    // An empty file is read as one, which holds no Standard MIDI File.
    if (mapped.GetErrorCode() == ENODATA)
        return true;
    // The events refer to their data by 32-bit offsets.
    if (mapped.GetErrorCode() == EFBIG)
        message = Format(kTooLarge, path.c_str());
    return false;
}

CMidiReadResult UnreadFile(std::string message) {
    CMidiReadResult result;
    result.isMidiFile = false;
    result.message = std::move(message);
    return result;
}

CMidiReadResult CMidiFile::Load(const std::string& path) {
    try {
        CMappedFile mapped;
        std::span<const uint8_t> bytes;
        std::string message;
        if (!MapMidiFile(path, mapped, bytes, message))
            return UnreadFile(message);
        return Read(bytes);
    } catch (const std::bad_alloc&) {
        return UnreadFile(kNoMemory);
    }
}

std::vector<uint8_t> CMidiFile::Write() {
    // The header goes out first and carries the track count, so it must be brought up to date
    // before that.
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
    // The whole file is built in memory before the disk is touched, so running out of memory here
    // leaves the old file alone.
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
    // Clearing below would empty the very file to be copied.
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
        // The bytes are never changed in place: sharing them copies the data.
        track->events = source->events;
        // Goes together with the events, whose offsets mean nothing without these bytes.
        track->ShareBytes(*source);
        tracks.push_back(std::move(track));
    }
    UpdateHeader();
}

bool CMidiFile::GetFirstTrackName(std::string& text) const {
    // False with an empty text when there is no track, the same as for a track without a name.
    if (tracks.empty()) {
        text.clear();
        return false;
    }
    return tracks[0]->GetTrackName(text);
}

uint32_t CMidiFile::GetTempoBpm() const {
    if (tracks.empty())
        return 120;
    // Takes the first tempo event in list order, at whatever time it stands; one with fewer than
    // three bytes is passed over. 07 A1 20 gives 120.
    for (const CMidiFileEvent& event : tracks[0]->events) {
        if (event.GetKind() != CMidiFileEvent::Meta || event.metaType != kMetaTempo)
            continue;
        const auto data = tracks[0]->GetData(event);
        if (data.size() >= 3)
            return TempoToBpm(uint32_t{data[0]} << 16 | uint32_t{data[1]} << 8 | data[2]);
    }
    return 120;
}

// Splits a single-track file into a conductor track and one track per channel in use. Any other
// file gives false and stays as it is. The result is built in a file of its own, because the
// source track belongs to this one until CopyFrom replaces it.
bool CMidiFile::Explode() {
    if (header.format != 0 || tracks.size() != 1)
        return false;
    const CMidiFileTrack& source = *tracks[0];
    CMidiFile exploded;
    exploded.header.division = header.division;
    // The new tracks hold copies of the events: they refer to the same bytes.
    auto conductor = std::make_unique<CMidiFileTrack>();
    conductor->ShareBytes(source);
    std::array<std::unique_ptr<CMidiFileTrack>, 16> channels;
    for (auto& track : channels) {
        track = std::make_unique<CMidiFileTrack>();
        track->ShareBytes(source);
    }
    // Deltas must be worked out anew for each track. Events at 0 and 96 in channel 1 and at 48 in
    // channel 2 get deltas 0 and 96 in the first track and 48 in the second.
    std::array<uint64_t, 16> lastTimes{}; // of the last event placed in each channel's track
    uint64_t time = 0;
    uint64_t lastConductorTime = 0;
    for (const CMidiFileEvent& event : source.events) {
        time += event.deltaTime;
        CMidiFileEvent copy = event;
        if (event.GetKind() == CMidiFileEvent::Channel) {
            const uint8_t channel = event.GetChannel();
            copy.deltaTime = static_cast<uint32_t>(time - lastTimes[channel]);
            lastTimes[channel] = time;
            channels[channel]->events.push_back(copy);
        } else {
            const bool endOfTrack =
                event.GetKind() == CMidiFileEvent::Meta && event.metaType == kMetaEndOfTrack;
            // The conductor ends right at its last event, not where the old track ended.
            copy.deltaTime = endOfTrack ? 0 : static_cast<uint32_t>(time - lastConductorTime);
            if (!endOfTrack)
                lastConductorTime = time;
            conductor->events.push_back(copy);
        }
    }
    exploded.AddTrack(std::move(conductor));
    for (auto& track : channels) {
        // Channels without events get no track.
        if (track->events.empty())
            continue;
        // The bytes are still shared here, so AddEvent first gives this track a copy of its own.
        // The delta of 0 ends the track at its last event.
        track->AddEvent(CMidiFileEvent::MakeMeta(0, kMetaEndOfTrack));
        exploded.AddTrack(std::move(track));
    }
    CopyFrom(exploded);
    return true;
}
