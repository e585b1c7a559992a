// Writes small exported MIDI files and, beside each, the events an independent reader must find
// in it, written out by hand: "track tick kind values..." lines in mido's terms.

#include "midifile/MidiExport.h"
#include "model/Mmt8Document.h"
#include "tests/midifile/ExportDocuments.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using test::At;

namespace {

struct Sample {
    const char* name;
    CMmt8Document document;
    CSelection selection;
    std::vector<const char*> expected;
};

// Two parts end to end: notes cut at the part's end, a track on two channels (no prefix), a
// track on one channel (prefix), SysEx packets joined into one message.
Sample Parts() {
    Sample s{"sample-parts", {}, {NodeKind::Parts, 0, false, {}}, {}};
    CMmt8Part& intro = s.document.parts[1];
    intro.beatCount = 2;
    intro.SetName("Intro");
    intro.tracks[0].channel = 3;
    intro.tracks[0].AppendEvent(At(CMmt8Event::Note(9, 60, 100, 96), 0));
    intro.tracks[0].AppendEvent(At(CMmt8Event::Note(9, 62, 90, 500), 96));
    intro.tracks[1].AppendEvent(At(CMmt8Event::PitchBend(4, 0x5003), 10));
    intro.tracks[1].AppendEvent(At(CMmt8Event::Program(4, 7), 10, false));
    CMmt8Part& second = s.document.parts[4];
    second.beatCount = 1;
    second.tracks[0].channel = 5;
    second.tracks[0].AppendEvent(At(CMmt8Event::Control(0, 7, 100), 0));
    second.tracks[2].channel = 2;
    second.tracks[2].AppendEvent(At(CMmt8Event::Aftertouch(9, 33), 5));
    second.tracks[2].AppendEvent(At(CMmt8Event::Sysex(0x43, 0x10, 0x4C), 20));
    second.tracks[2].AppendEvent(At(CMmt8Event::Sysex(0x00, 0x80, 0x80), 20, false));
    s.expected = {
        "0 0 track_name sample-parts", "0 0 set_tempo 500000",         "0 0 marker Intro",
        "0 192 marker Part 04",        "0 288 end_of_track",           "1 0 track_name Track 1",
        "1 0 note_on 2 60 100",        "1 96 note_off 2 60 64",        "1 96 note_on 2 62 90",
        "1 192 note_off 2 62 64",      "1 192 control_change 4 7 100", "1 288 end_of_track",
        "2 0 track_name Track 2",      "2 10 pitchwheel 4 2051",       "2 10 program_change 4 7",
        "2 288 end_of_track",          "3 0 track_name Track 3",       "3 0 channel_prefix 1",
        "3 197 aftertouch 1 33",       "3 212 sysex 67 16 76 0",       "3 288 end_of_track",
    };
    return s;
}

// Two songs one after the other: each step plays its part's length with the step's tracks, a
// song without a tempo plays at 120.
Sample Songs() {
    Sample s{"sample-songs", test::TwoSongs(), {NodeKind::Songs, 0, true, {0, 7}}, {}};
    s.expected = {
        "0 0 track_name sample-songs",
        "0 0 set_tempo 600000",
        "0 0 marker First",
        "0 0 marker A",
        "0 96 marker Part 02",
        "0 288 set_tempo 500000",
        "0 288 marker Song 07",
        "0 288 marker A",
        "0 384 end_of_track",
        "1 0 track_name Track 1",
        "1 0 program_change 0 1",
        "1 288 program_change 0 1",
        "1 384 end_of_track",
        "2 0 track_name Track 2",
        "2 97 program_change 1 3",
        "2 288 program_change 1 2",
        "2 384 end_of_track",
    };
    return s;
}

// Some tracks of one part: only those are written, under the part's name; a note of no length
// ends where it starts.
Sample Tracks() {
    Sample s{"sample-tracks", {}, {NodeKind::OnePart, 3, true, {1, 4}}, {}};
    CMmt8Part& part = s.document.parts[3];
    part.beatCount = 1;
    part.SetName("Solo");
    part.tracks[0].AppendEvent(At(CMmt8Event::Program(0, 9), 0));
    part.tracks[1].channel = 10;
    part.tracks[1].AppendEvent(At(CMmt8Event::Note(0, 36, 80, 0), 4));
    part.tracks[4].AppendEvent(At(CMmt8Event::Sysex(1, 2, 3), 50));
    part.tracks[4].AppendEvent(At(CMmt8Event::Sysex(4, 0x80, 0x80), 50, false));
    s.expected = {
        "0 0 track_name Solo",    "0 0 set_tempo 500000",   "0 0 marker Solo",
        "0 96 end_of_track",      "1 0 track_name Track 2", "1 0 channel_prefix 9",
        "1 4 note_on 9 36 80",    "1 4 note_off 9 36 64",   "1 96 end_of_track",
        "2 0 track_name Track 5", "2 50 sysex 1 2 3 4",     "2 96 end_of_track",
    };
    return s;
}

bool Write(const Sample& sample, const std::string& folder) {
    const std::string base = folder + "/" + sample.name;
    CExportRequest request;
    std::string message;
    if (!GetExportRequest(sample.document, sample.selection, request, message) ||
        !ExportMidiFile(sample.document, request, base + ".mid", message)) {
        std::fprintf(stderr, "%s: %s", sample.name, message.c_str());
        return false;
    }
    std::ofstream out(base + ".txt");
    for (const char* line : sample.expected)
        out << line << "\n";
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    bool ok = true;
    for (const Sample& sample : {Parts(), Songs(), Tracks()})
        ok = Write(sample, argv[1]) && ok;
    return ok ? 0 : 1;
}
