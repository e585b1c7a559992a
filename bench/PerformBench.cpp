// Building the performance of the densest song a full memory can hold: 255 steps, all tracks, of
// its part with the most events (the most messages) or with the most events a beat (the most
// messages a second); and the helpers a player runs on it.

#include "bench/DensestSong.h"
#include "model/Mmt8Document.h"
#include "perform/Performance.h"
#include "tests/support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using bench::DensestSong;

void PerformDensestSong(benchmark::State& state) {
    const CMmt8Document document = DensestSong(state.range(0) == 1);
    size_t messages = 0;
    uint64_t length = 0;
    for (auto _ : state) {
        const CPerformance performance = PerformSong(document, 0);
        messages = performance.messages.size();
        length = performance.length;
        benchmark::DoNotOptimize(performance.messages.data());
    }
    state.counters["imageBytes"] = static_cast<double>(document.GetImageSize());
    state.counters["messages"] = static_cast<double>(messages);
    const double seconds = static_cast<double>(TickToNanoseconds(length, 120)) / 1e9;
    state.counters["playSeconds"] = seconds;
    state.counters["messagesPlayedPerSecond"] = static_cast<double>(messages) / seconds;
    state.counters["messagesBuiltPerSecond"] =
        benchmark::Counter(static_cast<double>(messages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// Where a click on the ruler starts, and what Stop sends, at every beat of the song.
void SeekAndStopEveryBeat(benchmark::State& state) {
    const CPerformance performance = PerformSong(DensestSong(), 0);
    for (auto _ : state) {
        size_t noteOffs = 0;
        for (uint64_t tick = 0; tick < performance.length; tick += kTicksPerBeat)
            noteOffs += GetSilencingNoteOffsAt(performance, tick).size();
        benchmark::DoNotOptimize(noteOffs);
    }
    state.counters["beats"] = static_cast<double>(performance.length / kTicksPerBeat);
}

void RepeatDensestSongFourTimes(benchmark::State& state) {
    const CPerformance performance = PerformSong(DensestSong(), 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(Repeat(performance, 4).messages.data());
}

} // namespace

// Argument 0: the part with the most events, 1: the one with the most events a beat.
BENCHMARK(PerformDensestSong)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SeekAndStopEveryBeat)->Unit(benchmark::kMillisecond);
BENCHMARK(RepeatDensestSongFourTimes)->Unit(benchmark::kMillisecond);
