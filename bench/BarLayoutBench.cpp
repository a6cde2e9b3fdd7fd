// The per-frame work of a bar under a moving pointer: the magnified arrangement and the hit test
// on it, for bars of 60 and 300 tiles. The pointer sweeps the bar, so every call sees another
// position, as on screen. A frame at 120 Hz lasts 8.3 ms.
#include "core/layout/DockGeometry.h"
#include "core/layout/DropTarget.h"
#include "core/layout/Magnification.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Mostly icons, with a separator and a spacer every so often, like a real bar.
std::vector<TileSlot> barOf(std::size_t tiles, bool flexible = false) {
    std::vector<TileSlot> slots;
    for (std::size_t i = 0; i < tiles; ++i) {
        if (i % 12 == 11) {
            slots.push_back(TileSlot::separator);
        } else if (i % 17 == 16) {
            slots.push_back(flexible ? TileSlot::flexibleSpacer : TileSlot::smallSpacer);
        } else {
            slots.push_back(TileSlot::icon);
        }
    }
    return slots;
}

DockMetrics metrics() { return DockMetrics(48, 4, 0.1, 0.3, 1, std::nullopt, false); }

void BM_BarArrangement(benchmark::State &state) {
    const auto slots = barOf(static_cast<std::size_t>(state.range(0)));
    const DockMetrics m = metrics();
    const double content = DockGeometry::contentLength(slots, m);
    double cursor = 0;
    for (auto _ : state) {
        cursor = cursor + 7.3 < content ? cursor + 7.3 : 0;
        benchmark::DoNotOptimize(DockGeometry::arrangement(
            slots, m,
            {.cursor = cursor, .magnifiedSize = 96, .progress = 1, .availableLength = 20000}));
    }
}
BENCHMARK(BM_BarArrangement)->Arg(60)->Arg(300);

void BM_BarFlexibleArrangement(benchmark::State &state) {
    const auto slots = barOf(static_cast<std::size_t>(state.range(0)), true);
    const DockMetrics m = metrics();
    const double length = DockGeometry::contentLength(slots, m) + 400;
    double cursor = 0;
    for (auto _ : state) {
        cursor = cursor + 7.3 < length ? cursor + 7.3 : 0;
        benchmark::DoNotOptimize(DockGeometry::arrangement(
            slots, m, {.cursor = cursor, .magnifiedSize = 96, .progress = 1, .barLength = length}));
    }
}
BENCHMARK(BM_BarFlexibleArrangement)->Arg(60)->Arg(300);

void BM_BarGridArrangement(benchmark::State &state) {
    const auto slots = barOf(static_cast<std::size_t>(state.range(0)));
    DockMetrics m = metrics();
    m.setRows(3);
    const double content = DockGeometry::contentLength(slots, m);
    double cursor = 0;
    for (auto _ : state) {
        cursor = cursor + 7.3 < content ? cursor + 7.3 : 0;
        benchmark::DoNotOptimize(DockGeometry::arrangement(
            slots, m, {.cursor = cursor, .magnifiedSize = 96, .progress = 1, .cursorDepth = 80}));
    }
}
BENCHMARK(BM_BarGridArrangement)->Arg(60)->Arg(300);

// Hit test, insertion index and drop target on a magnified bar, as a drag over it asks.
void BM_BarHitTest(benchmark::State &state) {
    const auto slots = barOf(static_cast<std::size_t>(state.range(0)));
    const DockMetrics m = metrics();
    const double content = DockGeometry::contentLength(slots, m);
    const auto bar = DockGeometry::arrangement(
        slots, m, {.cursor = content / 2, .magnifiedSize = 96, .progress = 1});
    const double spacing = m.spacing();
    double x = bar.barStart;
    for (auto _ : state) {
        x = x + 7.3 < bar.barStart + bar.barLength ? x + 7.3 : bar.barStart;
        benchmark::DoNotOptimize(DockGeometry::hitIndex(x, bar.rects, spacing));
        benchmark::DoNotOptimize(DockGeometry::insertionIndex(x, bar.rects));
        benchmark::DoNotOptimize(DockGeometry::dropTarget(x, bar.rects, slots));
    }
}
BENCHMARK(BM_BarHitTest)->Arg(60)->Arg(300);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
