#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CByteBuffer;
class CMidiDumpSink;
class CMidiFileStream;

// A read cursor over the bytes of a Standard MIDI File. Reading never goes past the end: a
// short read returns what is left.
class CMidiFileSource {
public:
    explicit CMidiFileSource(std::span<const uint8_t> bytes) : bytes(bytes) {}

    uint32_t Read(void* buffer, uint32_t n);
    bool ReadByte(uint8_t& value);
    // Moves by distance from the current position; false (and no move) before the start.
    bool Skip(int64_t distance);
    // False (and no move) past the end.
    bool MoveTo(uint64_t target);
    uint64_t GetRemaining() const { return position < bytes.size() ? bytes.size() - position : 0; }
    size_t GetPosition() const { return position; }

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
CVarLen ReadVarLen(CMidiFileSource& source);
// Bits from bit 28 up are dropped. Returns the number of bytes written.
uint32_t WriteVarLen(CByteBuffer& buffer, uint32_t value);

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
    CMidiFileChunk(uint32_t kind, const char* name, uint32_t length);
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

class CMidiFileEvent {
public:
    enum Kind : uint32_t { Channel = 1, Sysex = 2, Meta = 3 };

    const uint32_t kind;
    uint32_t deltaTime;
    uint8_t status;

    virtual ~CMidiFileEvent() = default;
    // Reads the body after the status byte; consumed counts the bytes taken.
    virtual bool Read(CMidiFileSource& source, uint32_t& consumed) = 0;
    // Writes delta-time, status (unless running status allows leaving it out) and body.
    virtual void Write(CByteBuffer& buffer, const CMidiFileEvent* previous) const = 0;
    virtual void Dump(CMidiDumpSink& sink) const = 0;
    virtual const char* GetName() const = 0;
    virtual std::unique_ptr<CMidiFileEvent> Clone() const = 0;

protected:
    CMidiFileEvent(uint32_t kind, uint32_t deltaTime, uint8_t status)
        : kind(kind), deltaTime(deltaTime), status(status) {}
    CMidiFileEvent(const CMidiFileEvent&) = default;
};

class CMidiFileChannelEvent : public CMidiFileEvent {
public:
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint32_t dataCount;

    CMidiFileChannelEvent(uint32_t deltaTime, uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0);
    // The kinds by the status's high bits.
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

    uint8_t GetChannel() const { return status & 0x0F; }
    Index GetIndex() const { return static_cast<Index>((status >> 4) & 7); }

    bool Read(CMidiFileSource& source, uint32_t& consumed) override;
    void Write(CByteBuffer& buffer, const CMidiFileEvent* previous) const override;
    void Dump(CMidiDumpSink& sink) const override;
    const char* GetName() const override;
    std::unique_ptr<CMidiFileEvent> Clone() const override;
};

// Data bytes after the status byte; a complete message keeps its closing F7 here.
class CMidiFileSysexEvent : public CMidiFileEvent {
public:
    std::vector<uint8_t> data;

    CMidiFileSysexEvent(uint32_t deltaTime, uint8_t status)
        : CMidiFileEvent(Sysex, deltaTime, status) {}
    uint32_t GetLength() const { return static_cast<uint32_t>(data.size()); }

    bool Read(CMidiFileSource& source, uint32_t& consumed) override;
    void Write(CByteBuffer& buffer, const CMidiFileEvent* previous) const override;
    void Dump(CMidiDumpSink& sink) const override;
    const char* GetName() const override { return "Sysex"; }
    std::unique_ptr<CMidiFileEvent> Clone() const override;
};

class CMidiFileMetaEvent : public CMidiFileEvent {
public:
    uint8_t metaType = 0;
    std::vector<uint8_t> data;

    CMidiFileMetaEvent(uint32_t deltaTime, uint8_t metaType = 0,
                       std::span<const uint8_t> bytes = {});
    uint32_t GetLength() const { return static_cast<uint32_t>(data.size()); }

    bool Read(CMidiFileSource& source, uint32_t& consumed) override;
    void Write(CByteBuffer& buffer, const CMidiFileEvent* previous) const override;
    void Dump(CMidiDumpSink& sink) const override;
    const char* GetName() const override { return "Meta"; }
    std::unique_ptr<CMidiFileEvent> Clone() const override;
};

// Meta event types the program reads or writes.
enum : uint8_t {
    kMetaTrackName = 0x03,
    kMetaMarker = 0x06,
    kMetaChannelPrefix = 0x20,
    kMetaEndOfTrack = 0x2F,
    kMetaTempo = 0x51,
    kMetaTimeSignature = 0x58,
};

class CMidiFileTrack : public CMidiFileChunk {
public:
    std::vector<std::unique_ptr<CMidiFileEvent>> events;
    // The device track (1..8) the import gives this track, 0 for none.
    uint32_t deviceTrack = 0;

    // How reading a chunk as a track ended.
    enum class ReadEnd {
        Whole,      // read to the chunk's length
        NoChunk,    // fewer bytes left than a chunk header takes
        OtherChunk, // the chunk is no "MTrk": its header is read, its data not
        CutShort,   // the bytes ran out inside the chunk
        LongNumber, // a delta-time or length of more than 4 bytes; the chunk's end follows
    };

    CMidiFileTrack() : CMidiFileChunk(Track, "MTrk", 0) {}
    // Keeps the events read before anything that ends the track early.
    ReadEnd Read(CMidiFileSource& source);
    // Writes the chunk with its true length; length becomes that.
    void Write(CByteBuffer& buffer);
    void Dump(CMidiDumpSink& sink) const;

    uint32_t GetEventCount() const { return static_cast<uint32_t>(events.size()); }
    CMidiFileEvent* GetEvent(uint32_t i) const {
        return i < events.size() ? events[i].get() : nullptr;
    }
    void AddEvent(std::unique_ptr<CMidiFileEvent> event) { events.push_back(std::move(event)); }
    const CMidiFileEvent* FindEvent(uint32_t eventKind, uint32_t n) const;
    bool GetMetaText(std::string& text, uint8_t metaType, uint32_t n) const;
    bool GetTrackName(std::string& text) const;
};

// What reading a file found: whether it was a Standard MIDI File, and whether it was whole
// (no chunk or event cut short, every track the header names there, no overlong number).
struct CMidiReadResult {
    bool isMidiFile = true;
    bool complete = true;
    std::string message; // why not, for the user; empty when both hold

    bool IsGood() const { return isMidiFile && complete; }
};

class CMidiFile {
public:
    CMidiFileHeader header;
    std::vector<std::unique_ptr<CMidiFileTrack>> tracks;

    CMidiFile() = default;
    CMidiFile(const CMidiFile&) = delete;
    CMidiFile& operator=(const CMidiFile&) = delete;

    // Reads the whole file when the stream reads, writes it when it writes. A write failure,
    // and memory running out, throw CMidiFileException.
    CMidiReadResult Serialize(CMidiFileStream& stream);
    // Appends the tracks found in bytes, as many as can be read; the header takes the values
    // read. Nothing is read after a header that is missing or damaged.
    CMidiReadResult Read(std::span<const uint8_t> bytes);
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
};

// 60000000 / microseconds per quarter note; 120 for 0, which names no tempo.
uint32_t TempoToBpm(uint32_t microseconds);
