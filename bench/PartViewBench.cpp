// The part view on the densest part a full memory can hold: 8,600 events in one part. An edit
// with its undo snapshot, the size rule and the index the view draws from must stay within
// 10 ms; finding the note under the pointer within 50 µs.

#include "bench/DensestPart.h"
#include "model/ImageCodec.h"
#include "ui/DocumentSession.h"
#include "ui/partview/PartEdits.h"
#include "ui/partview/PartViewIndex.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using bench::DensestMemory;
using bench::kBeats;
using bench::kEvents;

struct Setup {
    CDocumentSession session;
    CNoteSelection all;

    Setup() {
        session.Replace(DensestMemory(), "", "", false);
        all = SelectAllNotes(session.Document().parts[0], 0xFF);
    }
};

// One edit as the window makes it: the view edits its copy of the part, the session keeps the
// part as a named undo step, then the memory text's size rule and the index rebuilt for drawing.
template <typename Edit> void RunEdit(benchmark::State& state, Edit edit) {
    Setup setup;
    CPartViewIndex index;
    uint32_t size = 0;
    int round = 0;
    for (auto _ : state) {
        CMmt8Part edited = setup.session.Document().parts[0];
        const CEditResult result = edit(edited, setup.all, round++);
        if (result.kept)
            setup.session.Edit(result.name, [&](CMmt8Document& document) {
                document.parts[0] = std::move(edited);
                return true;
            });
        size = setup.session.Document().GetImageSize();
        index.Rebuild(setup.session.Document().parts[0]);
        if (!result.kept)
            state.SkipWithError(result.reason.c_str());
        setup.all = result.selection.IsEmpty() ? setup.all : result.selection;
        benchmark::DoNotOptimize(size);
    }
    state.counters["events"] = static_cast<double>(kEvents);
    state.counters["imageBytes"] = size;
    if (size > kUsableCapacity)
        state.SkipWithError("the memory is over the device's capacity");
}

void MoveEveryNote(benchmark::State& state) {
    RunEdit(state, [](CMmt8Part& part, const CNoteSelection& all, int round) {
        return MoveNotes(part, all, round % 2 ? -24 : 24, 0);
    });
}

void QuantizeEveryNote(benchmark::State& state) {
    RunEdit(state, [](CMmt8Part& part, const CNoteSelection& all, int round) {
        // Shift them off the grid first, so that every round has notes to move.
        MoveNotes(part, all, 5 + round % 3, 0);
        return QuantizeNotes(part, SelectAllNotes(part, 0xFF), {4, GridStep::Sixteenth});
    });
}

void TransposeEveryNote(benchmark::State& state) {
    RunEdit(state, [](CMmt8Part& part, const CNoteSelection& all, int round) {
        return TransposeNotes(part, all, round % 2 ? -1 : 1);
    });
}

void DrawOneNote(benchmark::State& state) {
    // Draw and delete the drawn note by turns, so the memory stays the same size.
    RunEdit(state, [](CMmt8Part& part, const CNoteSelection& drawn, int round) {
        return round % 2 ? DeleteNotes(part, drawn) : DrawNote(part, 0, 3000, 60, 24);
    });
}

// The note under random points of the roll, at the default zoom and with the whole part shown.
void HitTestPoint(benchmark::State& state) {
    const CMmt8Document document = DensestMemory();
    const CMmt8Part& part = document.parts[0];
    const CPartViewIndex index(part);
    CPartViewGeometry geometry;
    geometry.SetViewSize(1280, 800);
    if (state.range(0) == 0)
        geometry.SetScrollTick(kBeats * kTicksPerBeat / 2);
    else
        geometry.FitPart(part);
    std::mt19937 random(50);
    const CViewRect roll = geometry.Roll();
    std::vector<CViewPoint> points(4096);
    for (CViewPoint& p : points)
        p = {roll.left + random() % static_cast<uint32_t>(roll.width),
             geometry.YOfPitch(static_cast<int>(36 + random() % 60)) + 5};
    size_t i = 0;
    size_t found = 0;
    for (auto _ : state) {
        const CNoteHit hit = HitTestNote(part, index, geometry, {}, points[i++ % points.size()]);
        found += hit.kind != CNoteHit::None;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hitShare"] = static_cast<double>(found) / static_cast<double>(i);
}

void RebuildIndex(benchmark::State& state) {
    const CMmt8Document document = DensestMemory();
    CPartViewIndex index;
    for (auto _ : state)
        index.Rebuild(document.parts[0]);
}

} // namespace

BENCHMARK(MoveEveryNote)->Unit(benchmark::kMillisecond);
BENCHMARK(QuantizeEveryNote)->Unit(benchmark::kMillisecond);
BENCHMARK(TransposeEveryNote)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawOneNote)->Unit(benchmark::kMillisecond);
BENCHMARK(HitTestPoint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(RebuildIndex)->Unit(benchmark::kMicrosecond);
