// The tile under the pointer of a 60-tile bar view, asked at 10,000 points as a sweep of the
// pointer does, against a bare loop over the same view rectangles: what the conversions into bar
// terms and the depth limit cost over finding the rectangle that holds the point.
#include "Moorlane/docks/BarCoordinates.h"
#include "bench/BenchTiming.h"
#include "core/layout/DockMetrics.h"
#include "core/layout/Magnification.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void BM_BarTileIndexAt10000Points(benchmark::State &state) {
    const DockMetrics m(48, 4, 0.1, 0.3, 1, std::nullopt, false);
    const std::vector<TileSlot> slots(60, TileSlot::icon);
    const double content = DockGeometry::contentLength(slots, m);
    const auto rects = DockGeometry::arrangement(slots, m,
                                                 {.cursor = content / 2,
                                                  .magnifiedSize = 96,
                                                  .progress = 1,
                                                  .availableLength = content + 200})
                           .rects;
    const BarCoordinates at{
        DockEdge::left, {120, content + 200}, BarCoordinates::depthOffsetFor(m, std::nullopt, 1)};
    std::vector<Rect> viewRects;
    for (const AxisRect &rect : rects) {
        viewRects.push_back(at.viewRect(rect));
    }
    std::vector<Point> points;
    for (int i = 0; i < 10000; ++i) {
        points.push_back(
            {(i % 97) * 1.2, (i * 7.3) - static_cast<int>(i * 7.3 / content) * content});
    }
    std::int64_t found = 0;
    const auto ours = [&] {
        for (const Point &p : points) {
            found += at.tileIndex(p, rects, m).value_or(-1);
        }
    };
    const auto bare = [&] {
        for (const Point &p : points) {
            std::int64_t index = -1;
            for (std::size_t i = 0; i < viewRects.size(); ++i) {
                if (viewRects[i].contains(p)) {
                    index = static_cast<std::int64_t>(i);
                    break;
                }
            }
            found += index;
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, ours, bare);
    }
    benchmark::DoNotOptimize(found);
    state.counters["xBareLoop"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_BarTileIndexAt10000Points)->Iterations(40);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
