// The stack panel's entries view, which draws and hit-tests every entry itself: one drawing pass
// of a 2,000-entry grid for a dirty rectangle of one visible page against drawing that page's
// entries alone (what finding them costs); taking over 20,000 cells against copying the list;
// the entry under 100,000 points against the bare arithmetic of the grid; type-ahead over 20,000
// titles against a bare folded prefix comparison of the same titles; and where a drop over
// 2,000 entries would go, for one drag update, against finding the entry under it alone.
#include "Moorlane/stackpanel/StackEntriesView.h"
#include "bench/BenchPlatform.h"
#include "bench/BenchTiming.h"
#include "foundation/Unicode.h"
#include "platform/graphics/RecordingCanvas.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

std::vector<StackCell> benchCells(std::int64_t count) {
    std::vector<StackCell> cells;
    cells.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        cells.push_back({.role = StackCell::Role::entry(),
                         .title = "Entry number " + std::to_string(i) + ".txt",
                         .url = Path("/bench/folder/Entry number " + std::to_string(i) + ".txt"),
                         .isRunning = i % 7 == 0});
    }
    return cells;
}

std::shared_ptr<StackEntriesView> benchView(std::int64_t count, StackLayoutMode mode) {
    auto view = std::make_shared<StackEntriesView>();
    view->setFrame({{0, 0}, {8 * 104 + 16, (64 + 44) * std::ceil(count / 8.0) + 16}});
    view->visibleArea = [] { return Rect{}; }; // pictures are another benchmark's matter
    view->setCells(benchCells(count), std::move(mode));
    return view;
}

void BM_StackGridDrawOnePage(benchmark::State &state) {
    bench::BenchPlatform sim;
    const auto view = benchView(2000, StackLayoutMode::grid(8, 64));
    // Five rows in the middle of the grid, as the panel's scroll view shows them.
    const Rect page{{0, 8 + 108 * 120}, {8 * 104 + 16, 108 * 5}};
    const StackEntriesView::Range range = view->indices(page);
    for (std::int64_t i = range.lower; i < range.upper; ++i) {
        view->twoLines(view->cells()[static_cast<std::size_t>(i)].title, 96); // fitted once
    }
    const auto pass = [&] {
        platform::RecordingCanvas canvas;
        view->drawDirty(canvas, page);
        benchmark::DoNotOptimize(canvas.calls().size());
    };
    const auto alone = [&] {
        platform::RecordingCanvas canvas;
        for (std::int64_t i = range.lower; i < range.upper; ++i) {
            view->drawCell(canvas, i, false);
        }
        benchmark::DoNotOptimize(canvas.calls().size());
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(3, pass, alone);
    }
    state.counters["xPageAlone"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_StackGridDrawOnePage)->Iterations(20);

void BM_StackSetCells20000(benchmark::State &state) {
    bench::BenchPlatform sim;
    const std::vector<StackCell> cells = benchCells(20000);
    const auto view = benchView(0, StackLayoutMode::grid(8, 64));
    view->highlighted = 0;
    const auto take = [&] { view->setCells(cells, StackLayoutMode::grid(8, 64)); };
    const auto copy = [&] {
        std::vector<StackCell> copied = cells;
        benchmark::DoNotOptimize(copied.data());
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(2, take, copy);
    }
    state.counters["xCopyList"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_StackSetCells20000)->Iterations(10);

void BM_StackGridIndexAt100000Points(benchmark::State &state) {
    bench::BenchPlatform sim;
    const auto view = benchView(2000, StackLayoutMode::grid(8, 64));
    std::vector<Point> points;
    points.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        points.push_back({(i % 853) * 1.01, (i * 7.3) - std::floor(i * 7.3 / 27016) * 27016});
    }
    std::int64_t found = 0;
    const auto ours = [&] {
        for (const Point &p : points) {
            found += view->index(p).value_or(-1);
        }
    };
    const auto bare = [&] {
        for (const Point &p : points) {
            const auto column = static_cast<std::int64_t>((p.x - 8) / 104);
            const auto row = static_cast<std::int64_t>((p.y - 8) / 108);
            const std::int64_t index = row * 8 + column;
            found += p.x >= 8 && p.y >= 8 && column < 8 && index < 2000 ? index : -1;
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, ours, bare);
    }
    benchmark::DoNotOptimize(found);
    state.counters["xBareArithmetic"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_StackGridIndexAt100000Points)->Iterations(20);

void BM_StackTypeAheadOver20000Titles(benchmark::State &state) {
    bench::BenchPlatform sim;
    const auto view = benchView(20000, StackLayoutMode::list());
    // The last title matches: the search runs over every entry before it.
    const std::string query = "Entry number 19999";
    const std::string folded = unicode::foldForSearch(query);
    std::int64_t found = 0;
    const auto seconds = [](const auto &run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::TimedApart times;
    for (auto _ : state) {
        // A pause longer than a second makes each query a search of its own.
        sim.time.advance(2);
        const double ours = seconds([&] { view->typeToSelect(query); });
        found += view->highlighted.value_or(-1);
        const double bare = seconds([&] {
            for (const StackCell &cell : view->cells()) {
                if (unicode::foldForSearch(cell.title).starts_with(folded)) {
                    ++found;
                    break;
                }
            }
        });
        times.add(ours, bare);
    }
    benchmark::DoNotOptimize(found);
    state.counters["xBareFoldedPrefix"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_StackTypeAheadOver20000Titles)->Iterations(5);

void BM_StackDropPlaceOver2000Entries(benchmark::State &state) {
    bench::BenchPlatform sim;
    const auto view = benchView(2000, StackLayoutMode::grid(8, 64));
    // Near the end, as a drag over the last rows finds it.
    const Point p{8 + 6 * 104 + 30, 8 + 249 * 108 + 40};
    std::int64_t found = 0;
    const auto ours = [&] {
        const StackEntriesView::DropPlace place = view->dropPlace(p);
        found += place.gap + place.index.value_or(-1);
    };
    const auto alone = [&] { found += view->index(p).value_or(-1); };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(20, ours, alone);
    }
    benchmark::DoNotOptimize(found);
    state.counters["xIndexAlone"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_StackDropPlaceOver2000Entries)->Iterations(10);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
