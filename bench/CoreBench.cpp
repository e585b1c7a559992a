// Decoding, encoding and measuring a device memory filled to the brim.

#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"
#include "model/SevenBitPacking.h"
#include "sysex/SysexFile.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// About 64,000 bytes of image: every part 6 beats, with events of all kinds on all tracks.
CMmt8Document FullDocument() {
    CMmt8Document document;
    // The seed is fixed, and std::mt19937 gives the same sequence for a seed everywhere, so every
    // benchmark here that calls this function works on the same document, run after run.
    std::mt19937 random(1);
    // A running estimate, kept by hand so that the loops can stop near the target without
    // measuring the whole document again for each event.
    uint32_t size = document.GetImageSize();
    for (uint32_t part = 0; part < kPartCount && size < 63000; ++part) {
        CMmt8Part& p = document.parts[part];
        p.beatCount = 6;
        // Measured after the beat count is set but while this part has no events yet; the event
        // loop then adds its own share.
        size += p.GetImageSize();
        for (CMmt8Track& track : p.tracks) {
            // Steps are 1 to 24 ticks, so no two events of a track share a tick. Every event
            // counts as 7 bytes, note or controller alike. Once the estimate reaches 63300 the
            // remaining tracks stay empty, and at 63000 no further part is begun.
            for (uint16_t tick = 0; tick < 6 * kTicksPerBeat && size < 63300;
                 tick += static_cast<uint16_t>(random() % 24 + 1), size += 7) {
                CMmt8Event event = random() % 2 ? CMmt8Event::Note(0, 60, 100, 20)
                                                : CMmt8Event::Control(0, 1, random() & 0x7F);
                event.time = tick;
                event.hasTime = true;
                track.events.push_back(event);
            }
        }
    }
    // The 200 steps added here are not part of the running estimate. Each song runs through parts
    // 0 to 19 with all eight mask bits set.
    for (uint32_t song = 0; song < 10; ++song)
        for (uint32_t step = 0; step < 20; ++step)
            document.songs[song].AppendStep(static_cast<uint8_t>(step), 0xFF);
    return document;
}

size_t EventCount(const CMmt8Document& document) {
    size_t count = 0;
    for (const CMmt8Part& part : document.parts)
        for (const CMmt8Track& track : part.tracks)
            count += track.events.size();
    return count;
}

void DecodeFullMemory(benchmark::State& state) {
    // Encoding happens ahead of the timed loop. The document below is reused, so from the second
    // iteration on each load goes into one that already holds the same contents.
    const std::vector<uint8_t> dump = EncodeDump(FullDocument());
    CMmt8Document document;
    std::string message;
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadSysexData(document, dump, message));
    state.counters["imageBytes"] = static_cast<double>(document.GetImageSize());
    state.counters["events"] = static_cast<double>(EventCount(document));
}

void EncodeFullMemory(benchmark::State& state) {
    const CMmt8Document document = FullDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeDump(document));
}

void SizeRuleFullMemory(benchmark::State& state) {
    const CMmt8Document document = FullDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(document.GetImageSize());
}

} // namespace

BENCHMARK(DecodeFullMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(EncodeFullMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(SizeRuleFullMemory)->Unit(benchmark::kMicrosecond);

namespace {

// Argument 0: the portable path, 1: the vector path.
PackingPath PathOf(const benchmark::State& state) {
    return state.range(0) == 0 ? PackingPath::kPortable : PackingPath::kVector;
}

void UnpackFullMemory(benchmark::State& state) {
    // Checked before any buffer is made: a processor without the vector path reports a skipped run
    // and leaves before the timed loop.
    if (!IsPackingPathAvailable(PathOf(state)))
        return state.SkipWithError("not available on this processor");
    const std::vector<uint8_t> dump = EncodeDump(FullDocument());
    std::vector<uint8_t> image(GetUnpackedSize(dump.size()));
    // The packed bytes begin 5 bytes into the dump and end 2 before its end, which is why 7 are
    // taken from the length.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Unpack7Bit(PathOf(state), std::span(dump).subspan(5), dump.size() - 7, image.data()));
}

void PackFullMemory(benchmark::State& state) {
    if (!IsPackingPathAvailable(PathOf(state)))
        return state.SkipWithError("not available on this processor");
    const std::vector<uint8_t> image = FullDocument().EncodeImage();
    // Allocated once, so the loop times the packing alone and not the making of a buffer.
    std::vector<uint8_t> packed(GetPackedSize(image.size()));
    for (auto _ : state) {
        PackInto(PathOf(state), image, packed.data());
        benchmark::DoNotOptimize(packed.data());
    }
}

void DecodeImageFullMemory(benchmark::State& state) {
    const std::vector<uint8_t> image = FullDocument().EncodeImage();
    CMmt8Document document;
    for (auto _ : state)
        benchmark::DoNotOptimize(document.Decode(image));
}

} // namespace

// Each Arg registers a separate run whose value PathOf reads, so the portable and vector paths
// appear side by side in the results.
BENCHMARK(UnpackFullMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PackFullMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeImageFullMemory)->Unit(benchmark::kMicrosecond);
