// The player's share of one core while it plays the densest song of a full memory: it renders
// JACK-sized periods (256 frames at 48 kHz) into a sink that only counts, so what is measured is
// the player's own work in the timing thread.

#include "bench/DensestSong.h"
#include "midi/Player.h"
#include "model/Mmt8Document.h"
#include "perform/Performance.h"
#include "tests/support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

namespace {

constexpr uint64_t kPeriodNs = 256ull * 1000000000ull / 48000ull;

using bench::DensestSong;

class CCountingOutput final : public ITimedOutput, private ITimedSink {
public:
    MidiResult Attach(ITimedSource& attached) override {
        source = &attached;
        return MidiResult::Ok;
    }
    void Detach() override { source = nullptr; }
    void RunPeriod() {
        const uint64_t begin = now;
        now += kPeriodNs;
        if (source != nullptr)
            source->Render(begin, now, *this);
    }
    uint64_t bytes = 0;

private:
    void Write(uint64_t, std::span<const uint8_t> message) override { bytes += message.size(); }

    ITimedSource* source = nullptr;
    uint64_t now = 0;
};

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Argument 0: the song of the part with the most events, 1: of the one with the most a beat.
void PlayDensestSong(benchmark::State& state) {
    const CPerformance performance = PerformSong(DensestSong(state.range(0) == 1), 0);
    CCountingOutput output;
    CPlayer player(output);
    double cpu = 0;
    uint64_t periods = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CPerformance copy = performance;
        state.ResumeTiming();
        const double start = CpuSeconds();
        player.Play(std::move(copy), 0, false);
        do {
            output.RunPeriod();
            ++periods;
        } while (player.IsPlaying());
        cpu += CpuSeconds() - start;
    }
    const double played = static_cast<double>(periods) * static_cast<double>(kPeriodNs) / 1e9;
    state.counters["messages"] = static_cast<double>(performance.messages.size());
    state.counters["playSeconds"] =
        static_cast<double>(TickToNanoseconds(performance.length, 120)) / 1e9;
    state.counters["messagesPerSecond"] =
        static_cast<double>(performance.messages.size()) /
        (static_cast<double>(TickToNanoseconds(performance.length, 120)) / 1e9);
    // The goal: at most 2 % of one core.
    state.counters["percentOfOneCore"] = 100 * cpu / played;
    state.counters["bytesPerPass"] =
        static_cast<double>(output.bytes) / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(PlayDensestSong)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
