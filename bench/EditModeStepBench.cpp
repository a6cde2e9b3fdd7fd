// Edit mode compares the whole settings before and after each of its steps (and each menu action
// and drag while a dock is edited) to record only real changes. On a document near the 4 MiB
// limit: the comparison of two equal documents (the whole walk, nothing recorded) and of a step
// that moved one item of the last shared tab, each against one encode of the same document.
// "xEncode" is the comparison's time divided by the encode's.
#include "bench/BenchDocuments.h"
#include "core/model/DockEditing.h"

#include <benchmark/benchmark.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The document after one edit-mode move of the last shared tab's second item.
DockSettings movedOnce(const DockSettings &before) {
    DockSettings after = before;
    DockLayout &layout = after.sharedTabs.tabs.back().layout;
    DockEditing::move(layout.items.at(1).id, -1, layout);
    return after;
}

void compareAgainstEncode(benchmark::State &state, const DockSettings &before,
                          const DockSettings &after) {
    bool equal = false;
    for (auto _ : state) {
        equal = before == after;
        benchmark::DoNotOptimize(equal);
    }
    bench::TimedApart apart;
    for (int block = 0; block < 3; ++block) {
        apart.block(
            3, [&] { benchmark::DoNotOptimize(before == after); },
            [&] { benchmark::DoNotOptimize(SettingsStore::encode(before)); });
    }
    state.counters["xEncode"] = apart.firstMedian() / apart.secondMedian();
    state.counters["equal"] = equal ? 1 : 0;
}

void editStepCompareEqual(benchmark::State &state) {
    const DockSettings &before = bench::nearLimitDocument();
    const DockSettings same = before;
    compareAgainstEncode(state, before, same);
}

void editStepCompareMoved(benchmark::State &state) {
    const DockSettings &before = bench::nearLimitDocument();
    const DockSettings after = movedOnce(before);
    compareAgainstEncode(state, before, after);
}

BENCHMARK(editStepCompareEqual)->Unit(benchmark::kMillisecond);
BENCHMARK(editStepCompareMoved)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
