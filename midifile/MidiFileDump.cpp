#include "midifile/MidiFileDump.h"

#include "midifile/MidiFile.h"
#include "model/MidiNames.h"
#include "streams/Format.h"
#include "streams/MidiFileStream.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

struct Manufacturer {
    uint8_t id;
    const char* name;
};

const Manufacturer kManufacturers[] = {
    {0x01, "Sequential Circuits"},
    {0x02, "Big Briar"},
    {0x03, "Octave/Plateau"},
    {0x04, "Moog"},
    {0x05, "Passport Designs"},
    {0x06, "Lexicon"},
    {0x07, "Kurzweil"},
    {0x08, "Fender"},
    {0x09, "Gulbransen"},
    {0x0A, "Delta Labs"},
    {0x0B, "Sound Comp."},
    {0x0C, "General Electro"},
    {0x0D, "Techmar"},
    {0x0E, "Matthews Research"},
    {0x10, "Oberheim"},
    {0x11, "PAIA"},
    {0x12, "Simmons"},
    {0x13, "Gentle Electric"},
    {0x14, "Fairlight"},
    {0x1B, "Peavey"},
    {0x15, "JL Cooper"},
    {0x16, "Lowery"},
    {0x17, "Linn"},
    {0x18, "E-Mu"},
    {0x20, "Bon Tempi"},
    {0x21, "S.I.E.L."},
    {0x23, "SyntheAxe"},
    {0x24, "Hohner"},
    {0x25, "Crumar"},
    {0x26, "Solton"},
    {0x27, "Jellinghaus Ms"},
    {0x28, "CTS"},
    {0x29, "PPG"},
    {0x2F, "Elka"},
    {0x40, "Kawai"},
    {0x41, "Roland"},
    {0x42, "Korg"},
    {0x43, "Yamaha"},
    {0x44, "Casio"},
    {0x45, "Akai"},
    {0x7E, "Non RealTime"},
    {0x7F, "RealTime"},
};

const char* const kKeyNames[15] = {"C-Flat", "G-Flat", "D-Flat", "A-Flat",  "E-Flat",
                                   "B-Flat", "F",      "C",      "G",       "D",
                                   "A",      "E",      "B",      "F-Sharp", "C-Sharp"};

const char* const kTextLabels[8] = {"",           "Text",  "Copyright", "Name",
                                    "Instrument", "Lyric", "Marker",    "Cue point"};

// Data byte i, 0 where the event holds fewer bytes.
uint8_t At(const std::vector<uint8_t>& data, size_t i) {
    return i < data.size() ? data[i] : 0;
}

} // namespace

const char* ManufacturerName(uint8_t id) {
    for (const Manufacturer& m : kManufacturers) {
        if (m.id == id)
            return m.name;
    }
    return "<unknown>";
}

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
    if (length > 0)
        WriteText(
            std::string_view(line, std::min<size_t>(static_cast<size_t>(length), sizeof line - 1)));
}

void CMidiDumpSink::HexDump(uint8_t status, std::span<const uint8_t> data) {
    static const char digits[] = "0123456789ABCDEF";
    const size_t total = data.size() + 1;
    for (size_t start = 0; start < total; start += 16) {
        char line[79];
        std::fill(line, line + 78, ' ');
        line[78] = '\n';
        std::snprintf(line, 10, "%08X", static_cast<unsigned>(start));
        line[8] = ' ';
        for (size_t i = 0; i < 16 && start + i < total; ++i) {
            const uint8_t b = start + i == 0 ? status : data[start + i - 1];
            line[9 + 3 * i] = digits[b >> 4];
            line[10 + 3 * i] = digits[b & 0x0F];
            line[57 + i] = b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.';
        }
        WriteText(std::string_view(line, sizeof line));
    }
}

// Channel events are most of a file: their lines are built by hand, not through printf.
void CMidiFileChannelEvent::Dump(CMidiDumpSink& sink) const {
    if (!sink.dumpChannelEvents)
        return;
    static const char digits[] = "0123456789ABCDEF";
    const char* name = "";
    switch (GetIndex()) {
    case NoteOff:
    case NoteOn:
    case PolyAftertouch:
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
    std::string line;
    line.reserve(64);
    for (int shift = 28; shift >= 0; shift -= 4)
        line += digits[(deltaTime >> shift) & 0x0F];
    line += " Midi ";
    auto hex = [&](uint8_t b) {
        line += digits[b >> 4];
        line += digits[b & 0x0F];
    };
    hex(status);
    if (dataCount == 1) {
        line += ' ';
        hex(data1);
        line += "      ";
    } else if (dataCount == 2) {
        line += ' ';
        hex(data1);
        line += ' ';
        hex(data2);
        line += "   ";
    } else {
        line += "         ";
    }
    const std::string_view eventName = GetName();
    line += eventName;
    line.append(eventName.size() < 16 ? 16 - eventName.size() : 0, ' ');
    line += ' ';
    line += name;
    line += '\n';
    sink.WriteText(line);
}

void CMidiFileSysexEvent::Dump(CMidiDumpSink& sink) const {
    if (!sink.dumpSysexEvents)
        return;
    sink.WriteFormat("%08X %s Sysex %u bytes\n", deltaTime, ManufacturerName(At(data, 0)),
                     GetLength() + 1);
    sink.HexDump(status, data);
}

void CMidiFileMetaEvent::Dump(CMidiDumpSink& sink) const {
    if (!sink.dumpMetaEvents)
        return;
    std::string line = Format("%08X Meta Event %02X   ", deltaTime, metaType);
    bool listing = false;
    const bool none = data.empty();
    switch (metaType) {
    case 0x00:
        line += Format("Sequence number: %d\n", At(data, 0) << 8 | At(data, 1));
        break;
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07:
        line += kTextLabels[metaType];
        line += ": ";
        if (none) {
            line += "<no data>";
        } else {
            for (uint8_t b : data)
                line += b == 0 ? ' ' : static_cast<char>(b);
        }
        line += '\n';
        break;
    case 0x20:
        line += Format("MIDI Channel: %d\n", At(data, 0));
        break;
    case 0x21:
        line += Format("MIDI Port: %d\n", At(data, 0));
        break;
    case 0x2F:
        line += "End of track\n";
        break;
    case 0x51:
        // Fewer than three bytes hold no tempo; a tempo of 0 would divide by zero.
        if (data.size() < 3) {
            line += "Set tempo: <no data>\n";
        } else {
            const uint32_t t = uint32_t{data[0]} << 16 | uint32_t{data[1]} << 8 | data[2];
            line += Format("Set tempo: %u BPM (%u uSec PQN)\n", TempoToBpm(t), t);
        }
        break;
    case 0x54:
        line += none ? std::string("SMPTE Offset: <no data>\n")
                     : Format("SMPTE Offset: %02d:%02d:%02d:%02d:%d\n", At(data, 0), At(data, 1),
                              At(data, 2), At(data, 3), At(data, 4));
        break;
    case 0x58:
        line +=
            none ? std::string("Time signature: <no data>\n")
                 : Format("Time signature: %d/%llu %d %d\n", At(data, 0),
                          At(data, 1) < 64 ? 1ULL << At(data, 1) : 0ULL, At(data, 2), At(data, 3));
        break;
    case 0x59:
        line += none ? std::string("Key signature: <no data>\n")
                     : Format("Key signature: %s %s\n", KeyName(static_cast<int8_t>(At(data, 0))),
                              At(data, 1) != 0 ? "minor" : "major");
        break;
    case 0x7F:
        line += Format("Sequencer specific: size %u bytes\n", GetLength() + 1);
        listing = true;
        break;
    default:
        line += Format(" size %u bytes\n", GetLength() + 1);
        listing = true;
        break;
    }
    sink.WriteText(line);
    if (listing)
        sink.HexDump(0xFF, data);
}

void CMidiFileHeader::Dump(CMidiDumpSink& sink) const {
    sink.WriteFormat("\nHeader\n======\nSMF type: %d\nNumber of tracks: %d\nTicks per quarter "
                     "note: %u\n",
                     format, trackCount, unsigned{division});
}

void CMidiFileTrack::Dump(CMidiDumpSink& sink) const {
    if (!sink.dumpChannelEvents && !sink.dumpSysexEvents && !sink.dumpMetaEvents)
        return;
    for (const auto& event : events) {
        if (event)
            event->Dump(sink);
    }
}

void CMidiFile::Dump(CMidiDumpSink& sink) const {
    header.Dump(sink);
    for (size_t i = 0; i < tracks.size(); ++i) {
        sink.WriteFormat("\nTrack %zu\n========\n", i + 1);
        tracks[i]->Dump(sink);
    }
}

CTextBuffer BuildMidiFileDump(const std::string& path, CMidiReadResult& result) {
    CMidiFileStream stream;
    stream.Open(path, CMidiFileStream::Reading);
    CMidiFile file;
    result = file.Serialize(stream);
    CMidiDumpSink sink;
    sink.WriteText(Format("\nDumping file: %s\n", path.c_str()));
    // Without a header there is nothing to list; zeros would pass for one.
    if (result.isMidiFile)
        file.Dump(sink);
    sink.text.Finish();
    return std::move(sink.text);
}

CTextBuffer BuildMidiTrackDump(const CMidiFileTrack& track) {
    CMidiDumpSink sink;
    track.Dump(sink);
    sink.text.Finish();
    return std::move(sink.text);
}
