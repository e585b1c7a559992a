#pragma once

#include "streams/TextBuffer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class CMidiFile;
struct CMidiReadResult;
class CMidiFileTrack;

// Collects the text listing of a Standard MIDI File, line ends as carriage return + line feed.
// A sink that writes the text out as it grows can empty it at any time.
class CMidiDumpSink {
public:
    bool dumpChannelEvents = true;
    bool dumpSysexEvents = true;
    bool dumpMetaEvents = true;
    CTextBuffer text;

    virtual ~CMidiDumpSink() = default;
    virtual void WriteText(std::string_view line);
    // The status byte and the data as one sequence, 16 bytes to a line.
    virtual void HexDump(uint8_t status, std::span<const uint8_t> data);
    void WriteFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// The major key with that many sharps (positive) or flats (negative), "<invalid>" past 7.
const char* KeyName(int8_t sharps);

// The listing of a file's header and tracks, made as the file is read; what was wrong with the
// file is returned.
CMidiReadResult DumpMidiFile(std::span<const uint8_t> bytes, CMidiDumpSink& sink);
// The "MIDI File Dump" of a file read from path, as much as could be read; a file that cannot
// be opened lists nothing and says why.
CMidiReadResult DumpMidiFile(const std::string& path, CMidiDumpSink& sink);
// The same as one text closed with a zero byte, for the text view.
CTextBuffer BuildMidiFileDump(const std::string& path, CMidiReadResult& result);
// The "MIDI Track Dump" of one track, closed with a zero byte.
CTextBuffer BuildMidiTrackDump(const CMidiFileTrack& track);
