#pragma once

#include "midifile/MidiFile.h"
#include "tests/midifile/SmfBuilder.h"

#include <string>

namespace test {

// A note on channel (0-based) at the start of a track that is otherwise empty.
inline std::unique_ptr<CMidiFileTrack> NoteTrack(const std::string& name, int channel = 0) {
    return MakeTrack(TextEv(0, kMetaTrackName, name), Ch(0, 0x90 | channel, 60, 100),
                     Ch(96, 0x80 | channel, 60, 0), MetaEv(0, kMetaEndOfTrack));
}

// A conductor track: a name and a tempo, nothing to import.
inline std::unique_ptr<CMidiFileTrack> ConductorTrack() {
    return MakeTrack(TextEv(0, kMetaTrackName, "Song"), MetaEv(0, kMetaTempo, {0x07, 0xA1, 0x20}),
                     MetaEv(0, kMetaEndOfTrack));
}

// A format-1 file of a conductor track and noteTracks tracks "T1", "T2", ...
inline void WriteSampleFile(const std::string& path, int noteTracks) {
    CMidiFile file;
    file.header.division = 96;
    file.AddTrack(ConductorTrack());
    for (int i = 1; i <= noteTracks; ++i)
        file.AddTrack(NoteTrack("T" + std::to_string(i), i % 16));
    WriteFile(path, file.Write());
}

// A format-0 file: one track with notes on channels 1 and 2.
inline void WriteFormat0File(const std::string& path) {
    CMidiFile file;
    file.header.division = 96;
    file.AddTrack(MakeTrack(TextEv(0, kMetaTrackName, "All"), Ch(0, 0x90, 60, 100),
                            Ch(0, 0x91, 64, 100), Ch(96, 0x80, 60, 0), Ch(0, 0x81, 64, 0),
                            MetaEv(0, kMetaEndOfTrack)));
    WriteFile(path, file.Write());
}

} // namespace test
