// One frame of a magnified 60-tile bar while the pointer sweeps along it: the hover decision
// (hit test and arrangement), one animation step, the bar's layout and a render of its panel at
// scale 2. "xFrameBudget" is the share of the 8.3 ms that a 120 Hz frame allows.
#include "Moorlane/docks/DockPanelController.h"
#include "bench/BenchBar.h"
#include "core/settings/DockSettings.h"
#include "platform/desktop/Screens.h"
#include "platform/drawing/Renderer.h"
#include "platform/sim/Desktop.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr double frameBudget = 1.0 / 120;

// A display wide enough for 60 tiles at 48 points.
platform::sim::DesktopWorld wideWorld() {
    platform::sim::DesktopWorld world = platform::sim::DesktopWorld::standard();
    world.displays.front().frame = {{0, 0}, {3840, 1080}};
    world.indexDisplays();
    return world;
}

struct MagnifiedBar : bench::BarPanel {
    MagnifiedBar() : BarPanel(wideWorld(), 60) {}
};

void BM_MagnifiedBarFrameDuringASweep(benchmark::State &state) {
    MagnifiedBar bar;
    DockBarView &view = bar.panel->barView();
    const Rect along = bar.panel->barFrame;
    double x = along.minX();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        x = x + 9.7 < along.maxX() ? x + 9.7 : along.minX();
        view.pointerMoved({x, along.midY()});
        view.stepAnimations(1.0 / 60);
        auto pixels = platform::Renderer::render(*bar.panel->panel());
        benchmark::DoNotOptimize(pixels);
    }
    const double perFrame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(state.iterations());
    state.counters["xFrameBudget"] = perFrame / frameBudget;
}
BENCHMARK(BM_MagnifiedBarFrameDuringASweep)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
