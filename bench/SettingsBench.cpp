// Reading a settings file with many values in one key, and with many keys: the time grows
// with the file, not with its square.

#include "settings/RegistryStore.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string ManyValues(int64_t count) {
    std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tamsel\\Orvane]\n";
    for (int64_t i = 0; i < count; ++i)
        text += "\"Value" + std::to_string(i) + "\"=dword:00000001\n";
    return text;
}

std::string ManyKeys(int64_t count) {
    std::string text = "REGEDIT4\n";
    for (int64_t i = 0; i < count; ++i)
        text += "\n[HKEY_CURRENT_USER\\Software\\Tamsel\\Key" + std::to_string(i) +
                "]\n\"Value\"=\"text\"\n";
    return text;
}

void ParseSettings(benchmark::State& state, std::string (*make)(int64_t)) {
    const std::string text = make(state.range(0));
    for (auto _ : state) {
        CRegistryStore store;
        benchmark::DoNotOptimize(store.Parse(text));
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

} // namespace

BENCHMARK_CAPTURE(ParseSettings, values_in_one_key, ManyValues)
    ->RangeMultiplier(2)
    ->Range(4000, 32000)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(ParseSettings, keys, ManyKeys)
    ->RangeMultiplier(2)
    ->Range(4000, 32000)
    ->Complexity(benchmark::oN);
