/*
 * Turns a Standard MIDI File, or tracks already in memory, into a text listing. The file path goes
 * bytes to reader to event: the reader yields one event at a time, the event picks its layout by
 * kind, and the finished text goes to the sink. The in-memory path prints the same layouts from
 * stored events. The sink's three flags decide which event kinds appear, and WriteText is where
 * the text is collected. The Build functions run a dump into a sink of their own, close its text
 * and hand it over.
 */
#include "midifile/MidiFileDump.h"

#include "midifile/MidiFile.h"
#include "model/MidiNames.h"
#include "streams/DiskFile.h"
#include "streams/Format.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Indexed by sharps + 7, so C stands in the middle at 7: three flats, -3, give entry 4, E-Flat.
const char* const kKeyNames[15] = {"C-Flat", "G-Flat", "D-Flat", "A-Flat",  "E-Flat",
                                   "B-Flat", "F",      "C",      "G",       "D",
                                   "A",      "E",      "B",      "F-Sharp", "C-Sharp"};

// Indexed directly by meta type 1 to 7; the empty entry 0 keeps that index free of an offset.
const char* const kTextLabels[8] = {"",           "Text",  "Copyright", "Name",
                                    "Instrument", "Lyric", "Marker",    "Cue point"};

const char kHexDigits[] = "0123456789ABCDEF";

// Data byte i, 0 where the event holds fewer bytes.
uint8_t At(std::span<const uint8_t> data, size_t i) {
    return i < data.size() ? data[i] : 0;
}

// Appends to a line being built in a buffer of the caller's, which is large enough.
class CLine {
public:
    explicit CLine(char* buffer) : start(buffer), end(buffer) {}
    void Hex(uint8_t b) {
        *end++ = kHexDigits[b >> 4];
        *end++ = kHexDigits[b & 0x0F];
    }
    void Hex32(uint32_t value) {
        // Starting at the top four bits gives eight digits with leading zeros, so the columns
        // after the delta-time line up.
        for (int shift = 28; shift >= 0; shift -= 4)
            *end++ = kHexDigits[(value >> shift) & 0x0F];
    }
    void Text(std::string_view text) {
        std::memcpy(end, text.data(), text.size());
        end += text.size();
    }
    void Spaces(size_t n) {
        std::memset(end, ' ', n);
        end += n;
    }
    std::string_view View() const { return {start, static_cast<size_t>(end - start)}; }

private:
    // The line is the characters from start up to end. No closing zero is written, so it must be
    // taken through View, and that view lasts no longer than the caller's buffer.
    char* start;
    char* end;
};

// "%08X Meta Event %02X   " and the text of format, as one line.
__attribute__((format(printf, 4, 5))) void
WriteMetaLine(CMidiDumpSink& sink, uint32_t deltaTime, uint8_t metaType, const char* format, ...) {
    char line[160];
    // The prefix is 25 characters for any values, which leaves room for 134 characters of text;
    // vsnprintf cuts what is longer. Texts from the file are therefore written separately, not
    // through here.
    const int prefix =
        std::snprintf(line, sizeof line, "%08X Meta Event %02X   ", deltaTime, metaType);
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + prefix, sizeof line - static_cast<size_t>(prefix), format, args);
    va_end(args);
    sink.WriteText(line);
}

} // namespace

const char* KeyName(int8_t sharps) {
    return sharps >= -7 && sharps <= 7 ? kKeyNames[sharps + 7] : "<invalid>";
}

void CMidiDumpSink::WriteText(std::string_view line) {
    text.Append(line);
}

void CMidiDumpSink::WriteFormat(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, not what fitted: 600 must be cut
    // to 511 here or the view would run past the buffer. A negative result means failure and
    // writes nothing.
    if (length > 0)
        WriteText(
            std::string_view(line, std::min<size_t>(static_cast<size_t>(length), sizeof line - 1)));
}

void CMidiDumpSink::HexDump(uint8_t status, std::span<const uint8_t> data) {
    // The status byte counts as byte 0, so data byte k stands at k + 1. Empty data still give one
    // line; 16 data bytes make 17 and so a second line, at offset 00000010.
    const size_t total = data.size() + 1;
    for (size_t start = 0; start < total; start += 16) {
        // Fixed columns: the offset at 0 to 7, the hex pairs from 9 in steps of three, the
        // characters at 57 to 72, the line feed at 78. A short last line keeps its blanks. There
        // is no closing zero, hence the sized view below.
        char line[79];
        std::fill(line, line + 78, ' ');
        line[78] = '\n';
        std::snprintf(line, 10, "%08X", static_cast<unsigned>(start));
        // snprintf put its closing zero in this column.
        line[8] = ' ';
        for (size_t i = 0; i < 16 && start + i < total; ++i) {
            const uint8_t b = start + i == 0 ? status : data[start + i - 1];
            line[9 + 3 * i] = kHexDigits[b >> 4];
            line[10 + 3 * i] = kHexDigits[b & 0x0F];
            line[57 + i] = b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.';
        }
        WriteText(std::string_view(line, sizeof line));
    }
}

void CMidiFileEvent::Dump(CMidiDumpSink& sink, std::span<const uint8_t> data) const {
    // Common messages share the channel layout because their data also lie in data1 and data2; for
    // these two kinds data is not used.
    switch (GetKind()) {
    case Channel:
    case Common:
        DumpChannel(sink);
        break;
    case Sysex:
        DumpSysex(sink, data);
        break;
    case Meta:
        DumpMeta(sink, data);
        break;
    }
}

// Channel events are most of a file: their lines are built by hand, not through printf.
void CMidiFileEvent::DumpChannel(CMidiDumpSink& sink) const {
    if (!sink.dumpChannelEvents)
        return;
    const char* name = "";
    // The index is bits 4 to 6 of the status: 0x90 gives 1, NoteOn. The common messages F1 to F6
    // give 7 and, like channel aftertouch and pitch bend, take the default with an empty name.
    switch (GetIndex()) {
    case NoteOff:
    case NoteOn:
    case PolyAftertouch:
        // An event made in code may hold any byte here; the mask keeps the number within 0 to 127.
        name = NoteName(data1 & 0x7F);
        break;
    case ControlChange:
        name = ControllerName(data1 & 0x7F);
        break;
    case ProgramChange:
        name = ProgramName(data1 & 0x7F);
        break;
    default:
        break;
    }
    // The longest line: 42 characters before the name, the name tables' longest name (33).
    char buffer[128];
    CLine line(buffer);
    line.Hex32(deltaTime);
    line.Text(" Midi ");
    line.Hex(status);
    // Each of the three branches fills nine columns, so the event name starts at column 25
    // whatever the number of data bytes.
    if (GetDataCount() == 1) {
        line.Text(" ");
        line.Hex(data1);
        line.Spaces(6);
    } else if (GetDataCount() == 2) {
        line.Text(" ");
        line.Hex(data1);
        line.Text(" ");
        line.Hex(data2);
        line.Spaces(3);
    } else {
        line.Spaces(9);
    }
    const std::string_view eventName = GetName();
    line.Text(eventName);
    // Pads the name to 17 columns: 7 letters get 10 spaces. A name of 16 or more still gets one,
    // to part it from what follows.
    line.Spaces(eventName.size() < 16 ? 17 - eventName.size() : 1);
    // The cut bounds the line: 42 characters before the name, 80 of it and the line feed make 123
    // of the buffer's 128.
    line.Text(std::string_view(name).substr(0, 80));
    line.Text("\n");
    sink.WriteText(line.View());
}

void CMidiFileEvent::DumpSysex(CMidiDumpSink& sink, std::span<const uint8_t> data) const {
    if (!sink.dumpSysexEvents)
        return;
    // The size includes the status byte, as the hex dump below does: 5 data bytes are listed as 6.
    // Without data the manufacturer is looked up as 0.
    sink.WriteFormat("%08X %s Sysex %u bytes\n", deltaTime, ManufacturerName(At(data, 0)),
                     static_cast<uint32_t>(data.size()) + 1);
    sink.HexDump(status, data);
}

void CMidiFileEvent::DumpMeta(CMidiDumpSink& sink, std::span<const uint8_t> data) const {
    if (!sink.dumpMetaEvents)
        return;
    // The prefix, then the type's text.
    auto put = [&](const char* format, auto... values) {
        WriteMetaLine(sink, deltaTime, metaType, format, values...);
    };
    char buffer[128];
    const bool none = data.empty();
    switch (metaType) {
    case 0x00:
        // High byte first: 01 02 gives 258. Missing bytes count as 0.
        put("Sequence number: %d\n", At(data, 0) << 8 | At(data, 1));
        break;
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07: {
        put("%s: ", kTextLabels[metaType]);
        if (none)
            sink.WriteText("<no data>");
        // Any length: written in pieces, a zero byte shown as a space and any other control
        // byte escaped, so that a text never steers the terminal or breaks the line.
        for (size_t start = 0; start < data.size(); start += sizeof buffer / 4) {
            // Taking 32 bytes at a time leaves four characters of the buffer for each, room for
            // escapes. A text of 100 bytes goes out as 32, 32, 32 and 4.
            const size_t n = std::min(sizeof buffer / 4, data.size() - start);
            char* end = buffer;
            for (size_t i = 0; i < n; ++i) {
                const char c = static_cast<char>(data[start + i]);
                if (c == 0)
                    *end++ = ' ';
                else if (IsControlByte(c))
                    end = EscapeControlByte(c, end);
                else
                    *end++ = c;
            }
            sink.WriteText(std::string_view(buffer, static_cast<size_t>(end - buffer)));
        }
        sink.WriteText("\n");
        break;
    }
    case 0x20:
        put("MIDI Channel: %d\n", At(data, 0));
        break;
    case 0x21:
        put("MIDI Port: %d\n", At(data, 0));
        break;
    case 0x2F:
        put("End of track\n");
        break;
    case 0x51:
        // Fewer than three bytes hold no tempo; a tempo of 0 would divide by zero.
        if (data.size() < 3) {
            put("Set tempo: <no data>\n");
        } else {
            // Three bytes, high first: 07 A1 20 is 500000 microseconds per quarter note, listed as
            // 120 BPM. Further bytes are ignored.
            const uint32_t t = uint32_t{data[0]} << 16 | uint32_t{data[1]} << 8 | data[2];
            put("Set tempo: %u BPM (%u uSec PQN)\n", TempoToBpm(t), t);
        }
        break;
    case 0x54:
        if (none)
            put("SMPTE Offset: <no data>\n");
        else
            put("SMPTE Offset: %02d:%02d:%02d:%02d:%d\n", At(data, 0), At(data, 1), At(data, 2),
                At(data, 3), At(data, 4));
        break;
    case 0x58:
        // The second byte is the power of two of the denominator: 06 03 reads 6/8. A shift by 64
        // or more is undefined in C++, so such a power is shown as 0.
        if (none)
            put("Time signature: <no data>\n");
        else
            put("Time signature: %d/%llu %d %d\n", At(data, 0),
                At(data, 1) < 64 ? 1ULL << At(data, 1) : 0ULL, At(data, 2), At(data, 3));
        break;
    case 0x59:
        // The first byte is signed: FD is -3, so FD 00 reads E-Flat major.
        if (none)
            put("Key signature: <no data>\n");
        else
            put("Key signature: %s %s\n", KeyName(static_cast<int8_t>(At(data, 0))),
                At(data, 1) != 0 ? "minor" : "major");
        break;
    case 0x7F:
        // The size counts the FF that the hex dump puts before the data; the meta type already
        // stands in the prefix.
        put("Sequencer specific: size %u bytes\n", static_cast<uint32_t>(data.size()) + 1);
        sink.HexDump(0xFF, data);
        break;
    default:
        put(" size %u bytes\n", static_cast<uint32_t>(data.size()) + 1);
        sink.HexDump(0xFF, data);
        break;
    }
}

void CMidiFileHeader::Dump(CMidiDumpSink& sink) const {
    sink.WriteFormat("\nHeader\n======\nSMF type: %d\nNumber of tracks: %d\n", format, trackCount);
    // With the top bit set, the division counts time in SMPTE frames: the high byte is minus
    // the frames per second (29 standing for 29.97, drop frame), the low byte the ticks per
    // frame.
    if ((division & 0x8000) == 0) {
        sink.WriteFormat("Ticks per quarter note: %u\n", unsigned{division});
        return;
    }
    // The cast makes the high byte signed: a division of E250 has E2, which is -30, so 30 frames
    // per second and 0x50 = 80 ticks per frame.
    const int frames = -static_cast<int8_t>(division >> 8);
    sink.WriteFormat("Frames per second: %s\nTicks per frame: %u\n",
                     frames == 29 ? "29.97 (drop frame)" : std::to_string(frames).c_str(),
                     unsigned{division & 0xFFu});
}

void CMidiFileTrack::Dump(CMidiDumpSink& sink) const {
    if (!sink.dumpChannelEvents && !sink.dumpSysexEvents && !sink.dumpMetaEvents)
        return;
    for (const CMidiFileEvent& event : events)
        event.Dump(sink, GetData(event));
}

namespace {

void DumpTrackHeading(CMidiDumpSink& sink, size_t number) {
    sink.WriteFormat("\nTrack %zu\n========\n", number);
}

} // namespace

// Prints the header as it stands, without updating it first, so its track count can differ from
// the number of tracks listed.
void CMidiFile::Dump(CMidiDumpSink& sink) const {
    header.Dump(sink);
    for (size_t i = 0; i < tracks.size(); ++i) {
        DumpTrackHeading(sink, i + 1);
        tracks[i]->Dump(sink);
    }
}

CMidiReadResult DumpMidiFile(std::span<const uint8_t> bytes, CMidiDumpSink& sink) {
    CMidiFileReader reader(bytes);
    CMidiFileHeader header;
    // Without a header there is nothing to list; zeros would pass for one.
    if (reader.ReadHeader(header)) {
        header.Dump(sink);
        // Serves just to receive the chunk headers, since a plain CMidiFileChunk cannot be
        // constructed here. Its own events stay empty.
        CMidiFileTrack chunk;
        CMidiFileEvent event;
        for (size_t number = 1; reader.NextTrack(chunk); ++number) {
            DumpTrackHeading(sink, number);
            // The data must come from the reader: event offsets count from the start of the file's
            // bytes, and chunk holds none.
            while (reader.NextEvent(event))
                event.Dump(sink, reader.GetData(event));
        }
    }
    // Also reached when the header could not be read, so the result tells why the listing is
    // empty.
    return reader.Finish();
}

CMidiReadResult DumpMidiFile(const std::string& path, CMidiDumpSink& sink) {
    // The bytes point into this mapping, so it must live until the dump has returned.
    CMappedFile mapped;
    std::span<const uint8_t> bytes;
    std::string message;
    if (!MapMidiFile(path, mapped, bytes, message))
        return UnreadFile(message);
    // WriteFormat would cut a path that takes the line past 511 characters.
    sink.WriteText(Format("\nDumping file: %s\n", path.c_str()));
    return DumpMidiFile(bytes, sink);
}

CTextBuffer BuildMidiFileDump(const std::string& path, CMidiReadResult& result) {
    CMidiDumpSink sink;
    result = DumpMidiFile(path, sink);
    sink.text.Finish();
    // A member of a local is not moved implicitly on return, so the move is spelled out. Finish
    // must come first, as the sink's text is given up here.
    return std::move(sink.text);
}

// The new sink has its three flags on, so no event kind is left out. The listing has no track
// heading, which the whole-file dumps write themselves.
CTextBuffer BuildMidiTrackDump(const CMidiFileTrack& track) {
    CMidiDumpSink sink;
    track.Dump(sink);
    sink.text.Finish();
    return std::move(sink.text);
}
