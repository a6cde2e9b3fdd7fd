// 10,000 clicks on a 60-tile bar decided and activated: the tile under each point found, then
// activated to a workspace that only records the open (and its completion run), against
// finding the tile alone: what activation adds to a click beyond the hit test.
#include "Moorlane/docks/BarCoordinates.h"
#include "Moorlane/tiles/TileActivation.h"
#include "bench/BenchTiming.h"
#include "core/layout/DockMetrics.h"
#include "core/layout/Magnification.h"
#include "platform/Platform.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void BM_TileActivationOf10000Clicks(benchmark::State &state) {
    platform::Platform bare;
    // Installed for the rest of the function. Locals are destroyed in reverse order, so this scope
    // ends before the platform it refers to.
    const platform::ScopedPlatform installed(bare);
    const DockMetrics m(48, 4, 0.1, 0.3, 1, std::nullopt, false);
    const std::vector<TileSlot> slots(60, TileSlot::icon);
    // The arrangement and the view below both get this length plus 200, so the tile rectangles and
    // the hit test work with the same width.
    const double content = DockGeometry::contentLength(slots, m);
    const auto rects =
        DockGeometry::arrangement(slots, m, {.progress = 0, .availableLength = content + 200})
            .rects;
    const BarCoordinates at{
        DockEdge::bottom, {content + 200, 120}, BarCoordinates::depthOffsetFor(m, std::nullopt, 1)};
    std::vector<Tile> tiles;
    // Tiles are made in slot order, because the index found by the hit test is used directly as an
    // index into this vector.
    for (int i = 0; i < 60; ++i) {
        const std::string path = "/Applications/App " + std::to_string(i) + ".app";
        Tile tile{.source = Tile::Source::ofItem(DockItem::app(path)), .title = "App"};
        tile.url = Path(path);
        tiles.push_back(std::move(tile));
    }
    std::vector<Point> points;
    // Click i lands in the middle of tile i % 60, so click 61 hits tile 1. The clicks go round the
    // whole bar rather than staying on one tile.
    for (int i = 0; i < 10000; ++i) {
        const Rect rect = at.viewRect(rects[static_cast<std::size_t>(i % 60)]);
        points.push_back({rect.midX(), rect.midY()});
    }
    std::int64_t opened = 0;
    TileActivation::Services services;
    services.isRunning = [] { return true; };
    // Stands in for opening an application: it counts the call and runs the completion at once,
    // with no application and no error. The completion's cost is therefore part of the click. The
    // counter is captured by reference and has to outlive the activation object.
    services.applications.open = [&](const Path &, const platform::OpenConfiguration &,
                                     AppActivationServices::Opened done) {
        ++opened;
        done(nullptr, std::nullopt);
    };
    // The services are moved in, so their callables must be set before this line.
    const auto activation = std::make_shared<TileActivation>(std::move(services));
    const Uuid dock = Uuid::random();
    std::int64_t found = 0;
    const auto clicks = [&] {
        for (const Point &p : points) {
            // A point that hits no tile activates nothing; the hit test alone adds -1 for it.
            if (const auto index = at.tileIndex(p, rects, m)) {
                found += activation->activate(tiles[static_cast<std::size_t>(*index)],
                                              ActivationContext{.dockID = dock});
            }
        }
    };
    const auto hitTests = [&] {
        for (const Point &p : points) {
            found += at.tileIndex(p, rects, m).value_or(-1);
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, clicks, hitTests);
    }
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(opened);
    // The clicks include their own hit test, so 1 would mean that activation costs nothing, and 3
    // that it costs twice as much as finding the tile.
    state.counters["xTileIndexAlone"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_TileActivationOf10000Clicks)->Iterations(20);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
