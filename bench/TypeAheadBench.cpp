// One type-ahead keystroke of keyboard navigation on each of 64 docks of 300 tiles: the match
// that folds case, diacritics and width, against a plain byte-prefix search over the same
// titles, so the price of folding shows as a ratio.
#include "bench/BenchTiming.h"
#include "core/model/KeyboardNavigation.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

struct TypeAheadDock {
    std::vector<std::string> titles;
    std::vector<TileSlot> slots;
};

// Titles of mixed initials, some accented, one in 25 a separator; the typed text matches only
// late in each bar, so both searches walk most of it.
std::vector<TypeAheadDock> typeAheadDocks() {
    const std::array<const char *, 8> stems{"Atlas",  "Écrire",  "Notes", "Maps",
                                            "Studio", "Ölfarbe", "Radio", "Kalender"};
    std::vector<TypeAheadDock> docks(64);
    for (std::size_t d = 0; d < docks.size(); ++d) {
        for (int t = 0; t < 300; ++t) {
            const bool separator = t % 25 == 24;
            docks[d].slots.push_back(separator ? TileSlot::separator : TileSlot::icon);
            docks[d].titles.push_back(separator ? ""
                                                : std::string(stems[(t + d) % stems.size()]) + " " +
                                                      std::to_string(t));
        }
        docks[d].titles[290] = "Zeitplan";
    }
    return docks;
}

void BM_TypeAheadKeystrokeOn64DocksOf300Tiles(benchmark::State &state) {
    const std::vector<TypeAheadDock> docks = typeAheadDocks();
    const std::string typed = "zei";
    std::int64_t found = 0;
    const auto folded = [&] {
        for (const TypeAheadDock &dock : docks) {
            found +=
                KeyboardNavigation::typeAheadIndex(typed, dock.titles, dock.slots, 0).value_or(-1);
        }
    };
    const std::string bytes = "Zei";
    const auto plain = [&] {
        for (const TypeAheadDock &dock : docks) {
            std::int64_t index = -1;
            for (std::size_t i = 0; i < dock.titles.size(); ++i) {
                if (dock.slots[i] == TileSlot::icon && dock.titles[i].starts_with(bytes)) {
                    index = static_cast<std::int64_t>(i);
                    break;
                }
            }
            found += index;
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, folded, plain);
    }
    benchmark::DoNotOptimize(found);
    state.counters["xBytePrefix"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_TypeAheadKeystrokeOn64DocksOf300Tiles)->Iterations(20);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
