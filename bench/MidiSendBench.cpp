// Sending a full-memory dump to the simulated MMT-8 at wire pace, with the default settings:
// how much longer than the wire itself the transfer takes.

#include "midi/MidiTransfer.h"
#include "midi/OpenDevices.h"
#include "midi/simulated/SimulatedMmt8Port.h"
#include "midi/virtual/VirtualBackend.h"
#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"
#include "tests/support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <random>
#include <thread>

namespace {

// Shows nothing and never cancels, so the transfer runs to its own end and no display adds to the
// time.
class CSilentProgress : public IMidiProgress {
public:
    void SetProgress(const std::string&, uint32_t, uint32_t) override {}
    bool ShouldCancel() override { return false; }
};

// Tries a random part in every place and keeps it only while the image leaves 200 bytes below the
// usable capacity. The fixed seed makes the dump the same in each run.
std::vector<uint8_t> FullDump() {
    std::mt19937 random(2024);
    CMmt8Document document;
    for (CMmt8Part& part : document.parts) {
        const CMmt8Part previous = part;
        part = test::RandomPart(random, 120);
        // The size is known only with the part in place, so one too large is swapped back. The
        // loop goes on, as a smaller later part may still fit.
        if (document.GetImageSize() > kUsableCapacity - 200)
            part = previous;
    }
    return EncodeDump(document);
}

void SendFullDumpAtWirePace(benchmark::State& state) {
    const std::vector<uint8_t> dump = FullDump();
    auto backend = CreateVirtualBackend();
    // Shared with the backend, so that the device's statistics can be read here during the test.
    auto mmt8 = std::make_shared<CSimulatedMmt8Port>();
    mmt8->SetPaced(true);
    backend->AddPort(mmt8);
    CMidiPortList inputs(MidiDirection::Input, {backend});
    CMidiPortList outputs(MidiDirection::Output, {backend});
    CMidiInDevice in(inputs);
    CMidiOutDevice out(outputs);
    MidiSettings settings; // the program's defaults
    settings.midiOutDevice = mmt8->Name();
    if (!OpenDevices(in, out, settings)) {
        state.SkipWithError("can't open the simulated device");
        return;
    }
    // The least time the bytes need: at 320 µs a byte, 10,000 bytes would take 3.2 s.
    const double wire = std::chrono::duration<double>(kWireByteTime).count() * dump.size();
    double seconds = 0;
    for (auto _ : state) {
        // Read before the send, so the check afterwards counts this dump alone.
        const uint32_t loadedBefore = mmt8->Device().GetStats().loadedDumps;
        const auto start = std::chrono::steady_clock::now();
        CMidiTransfer transfer(in, out);
        std::string message;
        // If the send does not start, nothing is run and the check of loaded dumps below reports
        // it.
        if (transfer.BeginSend(dump, message) == CMidiTransfer::SendStart::Running) {
            CSilentProgress progress;
            RunTransfer(transfer, progress);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The time is handed over by hand, which leaves the restart pause below out of it.
        state.SetIterationTime(seconds);
        if (mmt8->Device().GetStats().loadedDumps != loadedBefore + 1)
            state.SkipWithError("the device did not load the dump");
        // The device restarts after loading.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    }
    state.counters["bytes"] = static_cast<double>(dump.size());
    state.counters["wire_s"] = wire;
    state.counters["send_s"] = seconds;
    // A send of 10.5 s against 10 s on the wire gives 5.
    state.counters["over_wire_%"] = (seconds / wire - 1) * 100;
}

// UseManualTime makes the library use the time set in the loop. With one round, send_s is that
// round's time.
BENCHMARK(SendFullDumpAtWirePace)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
