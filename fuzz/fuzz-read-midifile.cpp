// Any bytes as a Standard MIDI File: read, dump (kept and while reading), explode, write back
// and import.

#include "midifile/MidiFile.h"
#include "midifile/MidiFileDump.h"
#include "midifile/MidiImport.h"
#include "model/Mmt8Document.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMmt8Document document;
    CMidiImport job(document);
    const CMidiReadResult result = job.midiFile.Read({data, size});
    CMidiDumpSink sink;
    job.midiFile.Dump(sink);
    // The listing made while reading says the same as the one of the file read.
    CMidiDumpSink streamed;
    const CMidiReadResult streamedResult = DumpMidiFile({data, size}, streamed);
    if (streamedResult.message != result.message ||
        (result.isMidiFile && streamed.text.GetText() != sink.text.GetText()))
        __builtin_trap();
    job.midiFile.Explode();
    CMidiFile again;
    // What the program writes is always a Standard MIDI File.
    if (!again.Read(job.midiFile.Write()).isMidiFile)
        __builtin_trap();
    for (uint32_t i = 0; i < job.midiFile.GetTrackCount(); ++i)
        job.midiFile.GetTrack(i)->deviceTrack = i % 9;
    for (uint32_t p = 0; p < 4; ++p)
        job.AddTargetPart(p);
    job.trackMask = 0xFF;
    job.targetSong = 0;
    job.importAftertouch = job.importSysex = job.startAtZero = size & 1;
    std::string message;
    job.RunImport(message);
    return 0;
}
