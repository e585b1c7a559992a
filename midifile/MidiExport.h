#pragma once

#include "midifile/MidiImport.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CMidiFile;
class CMmt8Document;

// What an export writes: parts laid end to end, or songs one after another.
struct CExportRequest {
    struct Part {
        uint8_t number;
        uint8_t trackMask; // bit i: device track i + 1 is written
    };
    struct Song {
        uint8_t number;
        std::vector<CMmt8Step> steps;
    };
    std::vector<Part> parts; // in ascending part order
    std::vector<Song> songs;

    bool IsEmpty() const { return parts.empty() && songs.empty(); }
};

// The parts or songs the selection names. False with "No tracks selected.\n" or "No parts
// selected.\n" when it names nothing to write.
bool GetExportRequest(const CMmt8Document& document, const CSelection& selection,
                      CExportRequest& request, std::string& message);

// Format 1, 96 ticks a quarter note: a conductor track, then one track per device track that
// has an event in the material. fileName names the conductor track when neither one part nor
// one song is written.
void BuildExportFile(const CMmt8Document& document, const CExportRequest& request,
                     std::string_view fileName, CMidiFile& file);

// Builds the file and replaces path with it through a temporary file; false with the file
// layer's message when writing fails, and no half-written file is left.
bool ExportMidiFile(const CMmt8Document& document, const CExportRequest& request,
                    const std::string& path, std::string& message);
