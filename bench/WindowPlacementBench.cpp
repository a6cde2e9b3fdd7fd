// Placing a window keeps its share of the free room on the new display: one placedFrame a
// million times, against copying one rectangle as often ("xCopyRect").
#include "Moorlane/placement/WindowPlacement.h"
#include "bench/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Windows of many sizes and places over a 1440 × 875 area, some wider than the target.
std::vector<Rect> windowFrames() {
    std::vector<Rect> frames;
    for (int i = 0; i < 256; ++i) {
        frames.push_back({{i * 5.5, 25 + i * 2.25}, {300.0 + i * 5, 200.0 + i * 3}});
    }
    return frames;
}

void BM_PlacedFrame(benchmark::State &state) {
    const std::vector<Rect> frames = windowFrames();
    const Rect source{{0, 25}, {1440, 875}};
    const Rect target{{1440, 25}, {1280, 775}};
    std::size_t next = 0;
    const auto place = [&] {
        next = (next + 1) % frames.size();
        benchmark::DoNotOptimize(WindowPlacement::placedFrame(frames[next], source, target));
    };
    const auto copy = [&] {
        next = (next + 1) % frames.size();
        Rect copied = frames[next];
        benchmark::DoNotOptimize(copied);
    };
    for (auto _ : state) {
        place();
    }
    const double ours = bench::secondsPerRun(1000000, place);
    const double bare = bench::secondsPerRun(1000000, copy);
    state.counters["xCopyRect"] = bare > 0 ? ours / bare : 0;
}
BENCHMARK(BM_PlacedFrame);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
