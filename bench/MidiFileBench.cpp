// Reading, dumping and importing large Standard MIDI Files.

#include "midifile/MidiFile.h"
#include "midifile/MidiFileDump.h"
#include "midifile/MidiImport.h"
#include "model/Mmt8Document.h"
#include "streams/DiskFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

// A format-1 file of about the given size: a conductor track with a marker every four beats
// and tracks of notes, controllers and pitch bends at 96 ticks a beat.
std::vector<uint8_t> MakeLargeFile(size_t bytes, uint32_t trackCount) {
    // The fixed seed gives the same file in every run, so that timings can be compared.
    std::mt19937 random(7);
    CMidiFile file;
    file.header.division = 96;
    // Kept apart until the end, because the number of markers depends on the length gathered from
    // the note tracks.
    auto conductor = std::make_unique<CMidiFileTrack>();
    const uint8_t tempo[3] = {0x07, 0xA1, 0x20};
    conductor->AddEvent(CMidiFileEvent::MakeMeta(0, kMetaTempo), tempo);
    // For 10 MB in 16 tracks: 10,485,760 / 16 / 12 gives 54,613 notes a track.
    const size_t perTrack = bytes / trackCount / 12; // 12 bytes a note with its controller
    uint64_t length = 0;
    for (uint32_t t = 0; t < trackCount; ++t) {
        auto track = std::make_unique<CMidiFileTrack>();
        // Channels repeat after 16 tracks: track 16 would be on channel 0 again.
        const uint8_t channel = static_cast<uint8_t>(t & 0x0F);
        uint64_t tick = 0;
        for (size_t i = 0; i < perTrack; ++i) {
            // Kept in a variable because the note-off below must name the same note as the
            // note-on.
            const uint8_t note = static_cast<uint8_t>(36 + random() % 48);
            const auto delta = static_cast<uint32_t>(random() % 3);
            track->AddEvent(CMidiFileEvent::MakeChannel(delta, 0x90 | channel, note, 100));
            const auto value = static_cast<uint8_t>(random() % 128);
            // Delta 0 puts the controller on the note-on's tick; the note-off follows one tick
            // later, so notes within a track never overlap.
            track->AddEvent(CMidiFileEvent::MakeChannel(0, 0xB0 | channel, 1, value));
            track->AddEvent(CMidiFileEvent::MakeChannel(1, 0x80 | channel, note, 64));
            tick += 1;
        }
        track->AddEvent(CMidiFileEvent::MakeMeta(0, kMetaEndOfTrack));
        length = std::max(length, tick);
        file.AddTrack(std::move(track));
    }
    // Four beats of 96 ticks are 384. Deltas count from the previous event, so the first marker
    // has 0 and the others 384, which puts them at 0, 384, 768 and so on.
    for (uint64_t tick = 0; tick < length; tick += 384) {
        const std::string name = "Section " + std::to_string(tick / 384);
        conductor->AddEvent(CMidiFileEvent::MakeMeta(tick == 0 ? 0 : 384, kMetaMarker),
                            std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
    }
    conductor->AddEvent(CMidiFileEvent::MakeMeta(0, kMetaEndOfTrack));
    // Put in front so that the conductor is track 0 and the note tracks start at 1, which the
    // import benchmark's track loop relies on.
    file.tracks.insert(file.tracks.begin(), std::move(conductor));
    return file.Write();
}

// About 10 MB in 17 tracks, for reading and listing.
const std::vector<uint8_t>& LargeFile() {
    // Built on the first call and then shared, so the benchmarks that call this before their loop
    // do not time the building.
    static const std::vector<uint8_t> bytes = MakeLargeFile(10 << 20, 16);
    return bytes;
}

// About 1 MB in 9 tracks with a marker every bar, for importing into 100 parts.
const std::vector<uint8_t>& ImportFile() {
    static const std::vector<uint8_t> bytes = MakeLargeFile(1 << 20, 8);
    return bytes;
}

// The bytes in memory, kept by the file as a file read from disk keeps them.
void BM_ReadLargeFile(benchmark::State& state) {
    // Copied once before the loop; each round passes only the shared pointer.
    const auto bytes = std::make_shared<std::vector<uint8_t>>(LargeFile());
    size_t events = 0;
    size_t reserved = 0;
    for (auto _ : state) {
        CMidiFile file;
        file.Read(bytes);
        // Keeps the compiler from dropping a read whose result is not otherwise needed.
        benchmark::DoNotOptimize(file.GetTrackCount());
        // Reset each round, so the counters describe one file and not the sum of all rounds.
        events = reserved = 0;
        for (const auto& track : file.tracks) {
            events += track->events.size();
            // Capacity counts the room the vector holds, used or not: room for 150 events with 100
            // stored makes reserved_per_event 1.5 times bytes_per_event.
            reserved += track->events.capacity() * sizeof(CMidiFileEvent);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes->size()));
    state.counters["events"] = static_cast<double>(events);
    state.counters["bytes_per_event"] = sizeof(CMidiFileEvent);
    state.counters["reserved_per_event"] = static_cast<double>(reserved) / events;
}
BENCHMARK(BM_ReadLargeFile)->Unit(benchmark::kMillisecond);

void BM_ReadLargeFileFromDisk(benchmark::State& state) {
    const auto& bytes = LargeFile();
    // A writable array, as mkdtemp replaces the X's in place with the name it picks.
    char folder[] = "/tmp/orvane-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/large.mid";
    std::string message;
    SaveFileAtomically(path, bytes, message);
    for (auto _ : state) {
        CMidiFile file;
        file.Load(path);
        benchmark::DoNotOptimize(file.GetTrackCount());
    }
    // The file goes first, since rmdir removes only an empty folder.
    std::remove(path.c_str());
    ::rmdir(folder);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadLargeFileFromDisk)->Unit(benchmark::kMillisecond);

void BM_DumpLargeFile(benchmark::State& state) {
    CMidiFile file;
    // Read once outside the loop, so that only the dump is timed.
    file.Read(LargeFile());
    for (auto _ : state) {
        // A new sink each round, so that the text does not grow from one round to the next.
        CMidiDumpSink sink;
        file.Dump(sink);
        benchmark::DoNotOptimize(sink.text.GetSize());
    }
}
BENCHMARK(BM_DumpLargeFile)->Unit(benchmark::kMillisecond);

void BM_ImportWithMarkers(benchmark::State& state) {
    const auto& bytes = ImportFile();
    CMidiFile source;
    // Parsed once here. Each round works on its own copy, because the job sets device tracks in
    // it; the copying is part of the measured time.
    source.Read(bytes);
    for (auto _ : state) {
        // Every round imports into a new document, so none meets the parts of the round before.
        CMmt8Document document;
        CMidiImport job(document);
        job.midiFile.CopyFrom(source);
        // Starts at 1 to leave the conductor without a device track; the eight note tracks get 1
        // to 8.
        for (uint32_t i = 1; i < job.midiFile.GetTrackCount(); ++i)
            job.midiFile.GetTrack(i)->deviceTrack = i;
        // Every part is a target, in ascending order.
        for (uint32_t p = 0; p < kPartCount; ++p)
            job.AddTargetPart(p);
        job.trackMask = 0xFF;
        std::string message;
        job.RunImport(message);
        benchmark::DoNotOptimize(document.parts[99].beatCount);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ImportWithMarkers)->Unit(benchmark::kMillisecond);

} // namespace

// --write-large-file PATH and --write-import-file PATH write the benchmarks' files, to time
// whole commands with them.
int main(int argc, char** argv) {
    // Handled before the benchmark library sees the arguments. Without exactly one path after the
    // option, the arguments go to the library instead.
    if (argc == 3 && (std::strcmp(argv[1], "--write-large-file") == 0 ||
                      std::strcmp(argv[1], "--write-import-file") == 0)) {
        const bool large = std::strcmp(argv[1], "--write-large-file") == 0;
        std::string message;
        // Only the file asked for is built, as the conditional evaluates just one of the two
        // calls.
        if (!SaveFileAtomically(argv[2], large ? LargeFile() : ImportFile(), message)) {
            std::fputs(message.c_str(), stderr);
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
