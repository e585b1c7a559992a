// Drawing the densest part of a full memory (8,600 events) as the part view draws a frame, at
// the default zoom and scrolled half way, offscreen: within 4 ms a frame. A whole part fitted in
// the view, each at twice the scale too (the second argument), and the strip of a song of it,
// for comparison.

#include "bench/DensestPart.h"
#include "ui/qt/partview/PartPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void PaintFrame(benchmark::State& state) {
    const CMmt8Document document = bench::DensestMemory();
    const CMmt8Part& part = document.parts[0];
    const CPartViewIndex index(part);
    CPartViewGeometry geometry;
    geometry.SetViewSize(1280, 800);
    if (state.range(0) == 0)
        geometry.SetScrollTick(bench::kBeats * kTicksPerBeat / 2);
    else
        geometry.FitPart(part);
    const CNoteSelection selection = SelectAllNotes(part, 0x0F);
    CPartPaintState paint{part, index, geometry, &selection, {}, {}, nullptr, nullptr};
    paint.masks.highlighted = 0x33;
    const int scale = static_cast<int>(state.range(1));
    QImage image(1280 * scale, 800 * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    for (auto _ : state) {
        QPainter painter(&image);
        PaintPartView(painter, paint);
    }
    state.counters["events"] = static_cast<double>(bench::kEvents);
}

void PaintSong(benchmark::State& state) {
    CMmt8Document document = bench::DensestMemory();
    for (int i = 0; i < 8; ++i)
        document.songs[0].AppendStep(0, 0xFF);
    QImage image(1280, 160, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        PaintSongStrip(painter, document, document.songs[0], QRectF(0, 0, 1280, 160), 4);
    }
}

} // namespace

BENCHMARK(PaintFrame)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PaintSong)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
