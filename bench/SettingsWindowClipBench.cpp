// The settings window (1,040 × 800 points at scale 2, its first page as the application opens
// it) painted through a small clip, as the pointer's hit test paints its one pixel
// (Renderer::alphaAt) and a changed part of a display paints a square of 64 × 64 pixels,
// against painting the whole window, which is what each of them cost before the painter left
// out what the clip cannot show: "xWhole1x1" and "xWhole64" are their times as a share of it.
#include "Moorlane/settings/window/SettingsPanelWindow.h"
#include "Moorlane/settings/window/SettingsWindow.h"
#include "bench/BenchManager.h"
#include "bench/BenchTiming.h"
#include "platform/drawing/CairoCanvas.h"
#include "platform/drawing/Renderer.h"
#include "platform/graphics/Transform.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void BM_SettingsWindowThroughSmallClips(benchmark::State &state) {
    platform::CairoDrawingInstalled drawing;
    SimulatedApplication app;
    auto manager = bench::startedManager(app);
    SettingsWindow::show(*manager);
    app.time.runUntilIdle();
    const platform::Window &window = SettingsWindow::window()->window();
    const Rect frame = window.frame().standardized();
    const double scale = window.backingScale();
    const auto pixels = platform::CairoCanvas::pixelSize(frame.size, scale);
    if (!pixels) {
        state.SkipWithError("the settings window has no pixels");
        return;
    }
    const int width = pixels->first;
    const int height = pixels->second;
    // The window's pixels from column x, row y on, `side` square (or all of them).
    const auto paint = [&](int x, int y, std::optional<int> side) {
        const auto drawn = platform::CairoCanvas::paintInto(
            side.value_or(width), side.value_or(height), scale, [&](cairo_t *context) {
                // The canvas turns the context's pixels into its points, y up; undoing that
                // after moving by (x, y) leaves pixels, y down, from that pixel on, as long as
                // the canvas lives.
                platform::CairoCanvas shift(context, height / scale, scale);
                shift.concat(
                    platform::Transform::translation(-x, -y)
                        .concatenating(platform::Transform::scaling(1 / scale, -1 / scale))
                        .concatenating(platform::Transform::translation(0, height / scale)));
                platform::Renderer::drawWindow(context, window, height / scale, scale,
                                               std::nullopt);
            });
        benchmark::DoNotOptimize(drawn);
    };
    // Over the detail column's controls, and over the sidebar, in turn.
    const Point spots[] = {{frame.width() * 0.6, frame.height() * 0.5}, {90, frame.height() * 0.7}};
    std::size_t at = 0;
    std::uint64_t sink = 0;
    bench::TimedApart pixel;
    bench::TimedApart square;
    for (auto _ : state) {
        const Point spot = spots[at++ % 2];
        pixel.block(
            10, [&] { sink += platform::Renderer::alphaAt(window, spot) > 0 ? 1 : 0; },
            [&] { paint(0, 0, std::nullopt); });
        square.block(
            10,
            [&] { paint(static_cast<int>(spot.x * scale), static_cast<int>(spot.y * scale), 64); },
            [&] { paint(0, 0, std::nullopt); });
    }
    benchmark::DoNotOptimize(sink);
    state.counters["wholeMs"] = pixel.secondMedian() * 1000;
    state.counters["xWhole1x1"] = pixel.firstMedian() / pixel.secondMedian();
    state.counters["xWhole64"] = square.firstMedian() / square.secondMedian();
    SettingsWindow::reset();
}
BENCHMARK(BM_SettingsWindowThroughSmallClips)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
