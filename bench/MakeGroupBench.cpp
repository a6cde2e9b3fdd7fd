// Making a group on a 300-item list, as one drop of a tile onto another of the same list does it
// (the list read, the group built, the new list written into a copy of the settings), against
// copying those settings once, which every grouping starts with.
#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "bench/BenchPlatform.h"
#include "bench/BenchTiming.h"
#include "core/settings/DockSettings.h"

#include <benchmark/benchmark.h>

#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void BM_MakeGroupOn300Items(benchmark::State &state) {
    bench::BenchPlatform sim;
    DockSettings settings;
    DockTab &tab = settings.sharedTabs.tabs.front();
    for (int i = 0; i < 300; ++i) {
        tab.layout.items.push_back(DockItem::app("/Applications/App" + std::to_string(i) + ".app",
                                                 "com.example.app" + std::to_string(i)));
    }
    const ContentContext context =
        settings.context(settings.sharedTabs.id, tab.id, ArrangementScope::current(),
                         Url::fileURL("/tmp/settings.json"), 0);
    const GroupSeed seed{GroupSeed::Item{tab.layout.items[10].id}};
    const GroupIncoming incoming{GroupIncoming::Payload{
        {.dockID = Uuid::random(), .itemID = tab.layout.items[150].id, .source = context}, false}};
    {
        DockSettings working = settings;
        std::vector<DockItem> pinned;
        std::exception_ptr rejection;
        if (StacksFeature::makeGroup(working, seed, incoming, context, pinned, rejection).kind !=
            StacksFeature::GroupChange::Kind::created) {
            state.SkipWithError("no group was made");
            return;
        }
    }
    const auto group = [&] {
        DockSettings working = settings;
        std::vector<DockItem> pinned;
        std::exception_ptr rejection;
        const auto change =
            StacksFeature::makeGroup(working, seed, incoming, context, pinned, rejection);
        benchmark::DoNotOptimize(change.groupID);
    };
    const auto copy = [&] {
        DockSettings working = settings;
        benchmark::DoNotOptimize(working.docks.data());
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(3, group, copy);
    }
    state.counters["xCopy"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_MakeGroupOn300Items)->Iterations(10);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
