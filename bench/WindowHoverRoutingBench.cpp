// Hover routing of the windows feature: the pointer sweeping along a bar of 30 application
// tiles, each move's tile looked up in the bar and handed to `pointerMoved`, which tells
// recording previews of each new tile; against the bare lookup of the tile under the same
// points ("ratio").
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "bench/BenchPreviewBar.h"
#include "bench/BenchTiming.h"
#include "tests/Moorlane/previews/RecordingPreviews.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr int tileCount = 30;
// Moves per tile as the pointer crosses it.
constexpr int movesPerTile = 8;

struct RoutedBar : bench::PreviewBar {
    std::shared_ptr<testing::RecordingPreviews> previews =
        std::make_shared<testing::RecordingPreviews>();
    std::shared_ptr<WindowsFeature> feature;
    // Bar view points, crossing every tile from the first to the last.
    std::vector<Point> sweep;

    RoutedBar() : PreviewBar(tileCount) {
        previews->records = false;
        feature = std::make_shared<WindowsFeature>(hostFor());
        feature->makePreviews = testing::RecordingPreviews::maker(previews);
        feature->pressedMouseButtons = [] { return std::uint32_t{0}; };
        feature->start(nullptr);
        for (const Rect &rect : host->bar->barView().tileViewRects()) {
            for (int i = 0; i < movesPerTile; ++i) {
                sweep.push_back(
                    {rect.minX() + rect.width() * (i + 0.5) / movesPerTile, rect.midY()});
            }
        }
    }
};

void BM_HoverRoutingAlongABarOf30Tiles(benchmark::State &state) {
    RoutedBar routed;
    DockBarView &bar = routed.host->bar->barView();
    const Uuid dockID = routed.host->dockID;
    const DockEdge edge = DockEdge::bottom;
    if (routed.sweep.size() != std::size_t{tileCount} * movesPerTile) {
        throw std::runtime_error("the routing benchmark's bar does not hold 30 tiles");
    }
    std::int64_t found = 0;
    const auto route = [&] {
        for (const Point &p : routed.sweep) {
            BarInteraction interaction{.dockID = dockID, .edge = edge};
            if (const auto index = bar.tileIndex(p)) {
                interaction.tile = bar.tiles[static_cast<std::size_t>(*index)];
            }
            routed.feature->pointerMoved(interaction);
        }
    };
    const auto lookup = [&] {
        for (const Point &p : routed.sweep) {
            found += bar.tileIndex(p).value_or(-1);
        }
    };
    route();
    // Each tile is told once per sweep: the routing reached the previews.
    if (routed.previews->callCount != std::size_t{tileCount}) {
        throw std::runtime_error("the routing benchmark's sweep did not tell each tile once");
    }
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, route, lookup);
    }
    benchmark::DoNotOptimize(found);
    state.counters["move_ns"] = times.firstMedian() * 1e9 / double(routed.sweep.size());
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_HoverRoutingAlongABarOf30Tiles)->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
