// One guarded tab edit (validate, check the document can be stored, edit a copy, validate it and
// check it can be stored, replace) on a settings document just under the 4 MiB file limit. The
// "ms" counter is the time of one edit; the two checks that the document can be stored encode
// the whole document (measured, not written) and, with the two validations, take most of it.
#include "bench/BenchDocuments.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void BM_GuardedEditNearLimit(benchmark::State &state) {
    DockSettings settings = bench::nearLimitDocument();
    const DockTabSet &set = *settings.docks.front().ownTabs.set();
    const Uuid setID = set.id;
    const Uuid tabID = set.tabs.front().id;
    const Uuid itemID = set.tabs.front().layout.items.front().id;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ContentContext context = settings.context(setID, tabID, ArrangementScope::current(),
                                                        Url::fileURL("/tmp/settings.json"), 0);
        settings.updateLayout(context, [&](DockLayout &layout) { layout.move(itemID, 10); });
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ms"] = benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["MiB"] =
        static_cast<double>(SettingsStore::encode(settings).size()) / (1024 * 1024);
}
BENCHMARK(BM_GuardedEditNearLimit)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
