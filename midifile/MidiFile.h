#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CByteBuffer;
class CMidiDumpSink;
class CMappedFile;

// A read cursor over the bytes of a Standard MIDI File. Reading never goes past the end: a
// short read returns what is left.
class CMidiFileSource {
public:
    explicit CMidiFileSource(std::span<const uint8_t> aBytes = {}) : bytes(aBytes) {}

    uint32_t Read(void* buffer, uint32_t n);
    bool ReadByte(uint8_t& value) {
        if (position >= bytes.size())
            return false;
        value = bytes[position++];
        return true;
    }
    // Moves by distance from the current position; false (and no move) before the start.
    bool Skip(int64_t distance) {
        if (distance < 0 && static_cast<uint64_t>(-distance) > position)
            return false;
        position = static_cast<size_t>(static_cast<int64_t>(position) + distance);
        return true;
    }
    // False (and no move) past the end.
    bool MoveTo(uint64_t target) {
        if (target > bytes.size())
            return false;
        position = static_cast<size_t>(target);
        return true;
    }
    uint64_t GetRemaining() const { return position < bytes.size() ? bytes.size() - position : 0; }
    size_t GetPosition() const { return position; }
    std::span<const uint8_t> GetBytes() const { return bytes; }

private:
    std::span<const uint8_t> bytes;
    size_t position = 0;
};

// A variable-length quantity: at most 4 bytes, 7 bits each, most significant first. Failure
// (the bytes ran out, or a fourth byte asks for a fifth) is told apart from every value,
// 65535 included.
struct CVarLen {
    uint32_t value = 0;
    uint32_t consumed = 0;
    bool ok = false;
    bool tooLong = false; // failed at a quantity of more than 4 bytes
};
// Inline: the reader takes one or two for every event.
inline CVarLen ReadVarLen(CMidiFileSource& source) {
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
// Bits from bit 28 up are dropped. Returns the number of bytes written.
uint32_t WriteVarLen(CByteBuffer& buffer, uint32_t value);
// The largest length a variable-length quantity holds.
constexpr uint32_t kMaxVarLen = (1u << 28) - 1;
// The data of a sysex or meta event whose length stands at offset in bytes; none when the
// bytes end before the length or the data.
std::span<const uint8_t> GetEventData(std::span<const uint8_t> bytes, uint32_t offset);

class CMidiFileChunk {
public:
    enum Kind : uint32_t { Other = 0, Header = 1, Track = 2 };

    uint32_t kind = Other;
    char id[4] = {0, 0, 0, 0};
    uint32_t length = 0;

    // Id and length; false when fewer than 8 bytes are left. kind tells the id.
    bool ReadChunkHeader(CMidiFileSource& source);
    void WriteChunkHeader(CByteBuffer& buffer) const;

protected:
    CMidiFileChunk(uint32_t aKind, const char* name, uint32_t aLength);
};

class CMidiFileHeader : public CMidiFileChunk {
public:
    uint16_t format = 0;
    uint16_t trackCount = 0;
    uint16_t division = 0;

    CMidiFileHeader() : CMidiFileChunk(Header, "MThd", 6) {}
    bool Read(CMidiFileSource& source);
    void Write(CByteBuffer& buffer);
    void Dump(CMidiDumpSink& sink) const;
};

// One event of a track, 12 bytes. The status tells the kind. The data of a sysex or meta
// event lie in the track's bytes as in a file, their length first (for a track read from a
// file, they are the file's own bytes).
class CMidiFileEvent {
public:
    // Common: the system common messages F1 to F6, which carry their data as channel events do.
    enum Kind : uint32_t { Channel = 1, Sysex = 2, Meta = 3, Common = 4 };
    // The channel event kinds by the status's high bits.
    enum Index : uint32_t {
        NoteOff,
        NoteOn,
        PolyAftertouch,
        ControlChange,
        ProgramChange,
        ChannelAftertouch,
        PitchBend,
        Unknown,
    };

    uint32_t deltaTime = 0;
    uint8_t status = 0; // 0x80..0xEF channel, 0xF1..0xF6 common, other 0xF0..0xFE sysex, 0xFF meta
    uint8_t data1 = 0;  // channel and common events
    uint8_t data2 = 0;  // channel and common events
    uint8_t metaType = 0; // meta events
    // Sysex and meta events: where the length of their data stands in the track's bytes. The
    // data of a sysex event are the bytes after its length: a complete message keeps its
    // closing F7 there.
    uint32_t dataOffset = 0;

    static CMidiFileEvent MakeChannel(uint32_t deltaTime, uint8_t status, uint8_t data1 = 0,
                                      uint8_t data2 = 0) {
        return {deltaTime, status, data1, data2};
    }
    static CMidiFileEvent MakeSysex(uint32_t deltaTime, uint8_t status) {
        return {deltaTime, status};
    }
    static CMidiFileEvent MakeMeta(uint32_t deltaTime, uint8_t metaType) {
        return {deltaTime, 0xFF, 0, 0, metaType};
    }

    Kind GetKind() const {
        if (status < 0xF0)
            return Channel;
        return status == 0xFF ? Meta : status >= 0xF1 && status <= 0xF6 ? Common : Sysex;
    }
    // Sysex and meta events carry data of their own in the track's bytes.
    bool HasData() const { return status == 0xFF || (status >= 0xF0 && !IsCommon()); }
    bool IsCommon() const { return status >= 0xF1 && status <= 0xF6; }
    uint8_t GetChannel() const { return status & 0x0F; }
    Index GetIndex() const { return static_cast<Index>((status >> 4) & 7); }
    // The data bytes of a channel or common event: 0, 1 or 2.
    uint32_t GetDataCount() const;
    // The channel event kind's name, "Sysex" or "Meta".
    const char* GetName() const;

    // Writes delta-time, status (unless running status allows leaving it out) and body.
    void Write(CByteBuffer& buffer, std::span<const uint8_t> data,
               const CMidiFileEvent* previous) const;
    void Dump(CMidiDumpSink& sink, std::span<const uint8_t> data) const;

private:
    void DumpChannel(CMidiDumpSink& sink) const;
    void DumpSysex(CMidiDumpSink& sink, std::span<const uint8_t> data) const;
    void DumpMeta(CMidiDumpSink& sink, std::span<const uint8_t> data) const;
};
static_assert(sizeof(CMidiFileEvent) == 12);

// An event made in code with data of its own, before a track takes it.
struct CMidiFileEventWithData {
    CMidiFileEvent event;
    std::vector<uint8_t> data = {};
};

// Meta event types the program reads or writes.
enum : uint8_t {
    kMetaText = 0x01,
    kMetaTrackName = 0x03,
    kMetaLyric = 0x05,
    kMetaMarker = 0x06,
    kMetaLastText = 0x0F,
    kMetaChannelPrefix = 0x20,
    kMetaEndOfTrack = 0x2F,
    kMetaTempo = 0x51,
    kMetaTimeSignature = 0x58,
};

// What reading a file found: whether it was a Standard MIDI File, and whether it was whole
// (no chunk or event cut short, every track the header names there, no overlong number). A
// file that could not be read at all holds none.
struct CMidiReadResult {
    bool isMidiFile = true;
    bool complete = true;
    std::string message; // why not, for the user; empty when both hold
    std::string notes;   // what was passed over in a sound file, for the user

    bool IsGood() const { return isMidiFile && complete; }
};

class CMidiFileTrack : public CMidiFileChunk {
public:
    std::vector<CMidiFileEvent> events;
    // The device track (1..8) the import gives this track, 0 for none.
    uint32_t deviceTrack = 0;

    CMidiFileTrack() : CMidiFileChunk(Track, "MTrk", 0) {}
    // Writes the chunk with its true length; length becomes that.
    void Write(CByteBuffer& buffer);
    void Dump(CMidiDumpSink& sink) const;

    uint32_t GetEventCount() const { return static_cast<uint32_t>(events.size()); }
    const CMidiFileEvent* GetEvent(uint32_t i) const {
        return i < events.size() ? &events[i] : nullptr;
    }
    // Appends an event; the data of a sysex or meta event are copied into the track's bytes.
    void AddEvent(CMidiFileEvent event, std::span<const uint8_t> data = {});
    void AddEvent(const CMidiFileEventWithData& made) { AddEvent(made.event, made.data); }
    // The data of one of the track's events; none for a channel event.
    std::span<const uint8_t> GetData(const CMidiFileEvent& event) const;
    // For copies of other's events: this track refers to the same bytes.
    void ShareBytes(const CMidiFileTrack& other) { bytes = other.bytes; }

    const CMidiFileEvent* FindEvent(uint32_t eventKind, uint32_t n) const;
    bool GetMetaText(std::string& text, uint8_t metaType, uint32_t n) const;
    bool GetTrackName(std::string& text) const;

private:
    friend class CMidiFile;
    // Where the events' data lie; shared with the other tracks of the file read and with
    // copies, so never changed in place (a track that adds data to shared bytes copies them).
    std::shared_ptr<std::vector<uint8_t>> bytes;
};

// Where reading stands in one track chunk.
class CMidiTrackCursor {
public:
    // What reading the next event found: an event, or how the track ended.
    enum class Step {
        Event,
        Whole,        // read to the chunk's length
        CutShort,     // the bytes ran out inside the chunk
        LongNumber,   // a delta-time or length of more than 4 bytes; the chunk's end follows
        NoStatus,     // a data byte where the first event's status must be; the chunk's end follows
        StatusInData, // a status byte where a data byte must be; the chunk's end follows
        AfterEnd,     // bytes after the End of Track, which are passed over
    };

    CMidiTrackCursor() = default;
    // At the start of the chunk's data, which declares length bytes.
    CMidiTrackCursor(const CMidiFileSource& aSource, uint32_t length)
        : source(aSource), end(aSource.GetPosition() + uint64_t{length}) {}

    Step Next(CMidiFileEvent& event);
    const CMidiFileSource& GetSource() const { return source; }

private:
    bool ReadData(CMidiFileEvent& event);
    Step BodyFailed();

    CMidiFileSource source;
    uint64_t end = 0; // of the chunk as declared
    // A first event without a status byte has nothing to repeat: the track is damaged.
    int runningStatus = -1;
    bool ended = false; // at an End of Track: the track holds nothing more
};

// Walks the chunks of a Standard MIDI File: the header, then the events of each track chunk
// one by one, passing over chunks of other kinds. CMidiFile::Read keeps the events; the
// listing prints them as they come. The offsets of the events' data count from the first of
// the bytes.
class CMidiFileReader {
public:
    explicit CMidiFileReader(std::span<const uint8_t> bytes) : source(bytes) {}

    // False when the bytes hold no Standard MIDI File; nothing else can be read then.
    bool ReadHeader(CMidiFileHeader& header);
    // Moves to the next track chunk, whose header chunk takes; false when there is none or the
    // last one was cut short. The events of the track before are passed over.
    bool NextTrack(CMidiFileChunk& chunk);
    // The next event of the current track; false at its end.
    bool NextEvent(CMidiFileEvent& event);
    // Appends the events left in the current track.
    void ReadEvents(std::vector<CMidiFileEvent>& events);
    // The data of an event just read.
    std::span<const uint8_t> GetData(const CMidiFileEvent& event) const;
    // What was wrong with the file, when reading is over.
    CMidiReadResult Finish();

private:
    void Fail(std::string message);
    void EndTrack(const CMidiTrackCursor& cursor, CMidiTrackCursor::Step how);

    CMidiFileSource source;
    CMidiReadResult result;
    bool stopped = false; // no more tracks
    uint32_t named = 0;   // the tracks the header names
    uint32_t count = 0;   // track chunks found
    bool inTrack = false;
    CMidiTrackCursor track;
};

class CMidiFile {
public:
    CMidiFileHeader header;
    std::vector<std::unique_ptr<CMidiFileTrack>> tracks;

    CMidiFile() = default;
    CMidiFile(const CMidiFile&) = delete;
    CMidiFile& operator=(const CMidiFile&) = delete;

    // Reads the file at path through a mapping, as Read reads bytes. A file that cannot be
    // opened, or memory running out, reads nothing more and says so.
    CMidiReadResult Load(const std::string& path);
    // Appends the tracks found in bytes, as many as can be read; the header takes the values
    // read. Nothing is read after a header that is missing or damaged. The tracks keep a copy
    // of the data of their sysex and meta events, or share the bytes given whole, which must
    // not change after.
    CMidiReadResult Read(std::span<const uint8_t> bytes);
    CMidiReadResult Read(std::shared_ptr<std::vector<uint8_t>> bytes);
    // The file's bytes; the header and the track lengths take the values written.
    std::vector<uint8_t> Write();
    // Replaces the file at path through a temporary file; false with the message on failure.
    bool Save(const std::string& path, std::string& message);
    void Dump(CMidiDumpSink& sink) const;

    void UpdateHeader();
    void Clear();
    void AddTrack(std::unique_ptr<CMidiFileTrack> track);
    uint32_t GetTrackCount() const { return static_cast<uint32_t>(tracks.size()); }
    CMidiFileTrack* GetTrack(uint32_t i) const {
        return i < tracks.size() ? tracks[i].get() : nullptr;
    }
    uint16_t GetDivision() const { return header.division; }
    uint16_t GetFormat() const { return header.format; }
    void CopyFrom(const CMidiFile& other);
    bool GetFirstTrackName(std::string& text) const;
    uint32_t GetTempoBpm() const;
    // Splits a format-0 file into a conductor track and one track per MIDI channel.
    bool Explode();

private:
    CMidiReadResult Read(std::span<const uint8_t> bytes,
                         const std::shared_ptr<std::vector<uint8_t>>& shared);
};

// The bytes of the file at path, mapped into mapped so that only what is read is loaded; none
// for an empty file. False with the message when the file cannot be opened or is larger than
// the 32-bit offsets of the events reach.
bool MapMidiFile(const std::string& path, CMappedFile& mapped, std::span<const uint8_t>& bytes,
                 std::string& message);
// The result of reading a file that could not be read: no Standard MIDI File, and why.
CMidiReadResult UnreadFile(std::string message);

// 60000000 / microseconds per quarter note, to the nearest; 120 for 0, which names no tempo.
uint32_t TempoToBpm(uint32_t microseconds);
