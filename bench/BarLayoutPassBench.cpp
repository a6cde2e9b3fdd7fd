// A bar view of 60 captioned tiles at scale 2 under a pointer sweeping it while it magnifies: the
// layout pass alone per frame, and the layout pass with a full render of the panel's window, each
// against the 8.3 ms a 120 Hz frame allows ("xFrameBudget").
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/TileLayers.h"
#include "bench/BenchPlatform.h"
#include "platform/drawing/Renderer.h"
#include "platform/graphics/Image.h"
#include "platform/sim/Desktop.h"
#include "platform/windows/Layer.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr double frameBudget = 1.0 / 120;
constexpr double barWidth = 1900;
constexpr double barHeight = 90;

struct MagnifiedBar : bench::BenchPlatform {
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<DockBarView> bar = std::make_shared<DockBarView>();
    double content = 0;

    MagnifiedBar() {
        window = platform->windows->makeWindow({.level = 22});
        window->setFrame({{0, 0}, {barWidth, barHeight}}, true);
        window->setContentView(bar);
        bar->setFrame({{0, 0}, {barWidth, barHeight}});
        // One icon for all, drawn at each size it is shown at, as the icon cache would.
        const auto icon = platform::Image::fromBitmap(
            platform::Bitmap{128, 128, 2, std::vector<std::uint8_t>(128 * 128 * 4, 180)});
        std::vector<Tile> tiles;
        for (int i = 0; i < 60; ++i) {
            Tile tile;
            tile.source = Tile::Source::ofItem(
                DockItem::app("/Applications/App" + std::to_string(i) + ".app"));
            tile.title = "App " + std::to_string(i);
            tile.icon = icon;
            tile.iconKey = "bench-icon";
            if (i % 7 == 0) {
                tile.badge = std::to_string(i);
            }
            tiles.push_back(std::move(tile));
        }
        DockMetrics metrics(24, 4, 0.1, 0.3, 1, std::nullopt, false);
        bar->configure(tiles, DockEdge::bottom, metrics, 40, 0, std::nullopt);
        // Captions are a dock's setting, which a bar without a panel does not read.
        bar->captions = true;
        bar->syncLayers();
        bar->magnifyProgress = 1;
        content = bar->arrangement().barLength;
        window->orderFrontRegardless();
    }

    // The next frame's pointer along the bar.
    void step() {
        const double at = bar->hoverCursor.value_or(0) + 7.3;
        bar->hoverCursor = at < content ? at : 0;
        bar->hoverDepth = 20;
    }
};

MagnifiedBar &magnifiedBar() {
    static MagnifiedBar instance;
    return instance;
}

void BM_BarLayoutPassPerFrame(benchmark::State &state) {
    MagnifiedBar &b = magnifiedBar();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        b.step();
        b.bar->applyLayout();
    }
    const double perFrame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(state.iterations());
    state.counters["xFrameBudget"] = perFrame / frameBudget;
}
BENCHMARK(BM_BarLayoutPassPerFrame)->Unit(benchmark::kMicrosecond);

void BM_BarLayoutAndRenderPerFrame(benchmark::State &state) {
    MagnifiedBar &b = magnifiedBar();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        b.step();
        b.bar->applyLayout();
        auto pixels = platform::Renderer::render(*b.window);
        benchmark::DoNotOptimize(pixels);
    }
    const double perFrame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(state.iterations());
    state.counters["xFrameBudget"] = perFrame / frameBudget;
}
BENCHMARK(BM_BarLayoutAndRenderPerFrame)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
