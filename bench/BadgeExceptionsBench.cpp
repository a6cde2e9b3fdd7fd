// The badge exceptions' two lists over 64 docks that each show 300 items (a tenth of them groups
// of two), the shared list
// and 300 hidden identifiers, worked out 100 times, against a bare walk that flattens the same
// layouts 100 times ("xFlatten"). No workspace: the names come from the items and identifiers, so
// the ratio is the lists' own work.
#include "Moorlane/settings/appearance/BadgeExceptionRows.h"
#include "bench/BenchTiming.h"
#include "core/model/DockZone.h"
#include "core/settings/DockSettings.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

DockItem benchApp(int n) {
    const std::string id = "com.example.app" + std::to_string(n);
    return DockItem::app("/Applications/App " + std::to_string(n) + ".app", id);
}

// 270 applications and 30 groups of five, numbered from `first`; neighbouring docks share many.
DockLayout benchLayout(int first) {
    DockLayout layout;
    for (int i = 0; i < 300; ++i) {
        if (i % 10 == 9) {
            std::vector<DockItem> members;
            for (int m = 0; m < 5; ++m) {
                members.push_back(benchApp(first + 1000 + i * 5 + m));
            }
            layout.items.push_back(DockItem::group("G", members));
        } else {
            layout.items.push_back(benchApp(first + i));
        }
    }
    return layout;
}

void BM_BadgeExceptionLists(benchmark::State &state) {
    DockSettings settings;
    for (int d = 0; d < 64; ++d) {
        const std::optional<Uuid> dock =
            settings.addFreeDock("D", DockZone(Rect{{0.1, 0.1}, {0.3, 0.3}}), false);
        if (!dock) {
            state.SkipWithError("no dock");
            return;
        }
        // Written straight into the dock's own tab: the whole would exceed what a settings file
        // may hold, which the guarded edits refuse, and the lists do not care.
        DockConfig &config = settings.docks.back();
        DockTabSet *set = config.ownTabs.set();
        if (config.id != *dock || !set || set->tabs.empty()) {
            state.SkipWithError("no own tab");
            return;
        }
        set->tabs.front().layout = benchLayout(d * 40);
        if (settings.layout(*dock).items.size() != 300) {
            state.SkipWithError("the tab is not the one shown");
            return;
        }
    }
    settings.setSharedLayout(benchLayout(5000));
    for (int i = 0; i < 300; ++i) {
        settings.disabledBadgeBundleIDs.push_back("com.example.app" + std::to_string(i * 7));
    }
    const auto lists = [&] {
        for (int i = 0; i < 100; ++i) {
            benchmark::DoNotOptimize(BadgeExceptionRows::candidates(settings, nullptr));
            benchmark::DoNotOptimize(BadgeExceptionRows::hidden(settings, nullptr));
        }
    };
    const auto flatten = [&] {
        for (int i = 0; i < 100; ++i) {
            std::size_t count = 0;
            for (const DockConfig &dock : settings.docks) {
                count += settings.layout(dock.id).allItems().size();
            }
            count += settings.sharedLayout().allItems().size();
            benchmark::DoNotOptimize(count);
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, lists, flatten);
    }
    state.counters["xFlatten"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_BadgeExceptionLists)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
