// The layer sync of a 60-tile bar when one tile's drawing changed, against one where all 60
// changed: a sync must cost little more than the tiles it redraws.
#include "Moorlane/docks/DockBarView.h"
#include "bench/BenchBar.h"
#include "bench/BenchPlatform.h"
#include "bench/BenchTiming.h"
#include "platform/Platform.h"
#include "platform/sim/Desktop.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using bench::sixtyTiles;

// The bar reads the system's version and screens while it configures.
using SyncPlatform = bench::BenchPlatform;

void BM_BarSyncLayersOneChangedOfSixty(benchmark::State &state) {
    const SyncPlatform simulated;
    auto bar = std::make_shared<DockBarView>();
    bar->configure(sixtyTiles(), DockEdge::bottom,
                   DockMetrics(48, 4, 0.1, 0.3, 1, std::nullopt, false), std::nullopt, 3200,
                   std::nullopt);
    int round = 0;
    bench::TimedApart times;
    for (auto _ : state) {
        ++round;
        bar->tiles[7].title = "Changed " + std::to_string(round);
        const double one = bench::TimedApart::timed([&] { bar->syncLayers(); });
        for (Tile &tile : bar->tiles) {
            tile.title = "All " + std::to_string(round) + tile.identity();
        }
        const double all = bench::TimedApart::timed([&] { bar->syncLayers(); });
        times.add(one, all);
    }
    state.counters["xAllSixty"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_BarSyncLayersOneChangedOfSixty)->Iterations(200);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
