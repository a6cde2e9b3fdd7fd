// One guarded tab edit (validate, encode, edit a copy, validate and encode the copy, replace) on
// a settings document just under the 4 MiB file limit. The "ms" counter is the time of one edit;
// the two full encodings of the document (before and after the edit) take most of it.
#include "core/settings/DockSettings.h"
#include "core/store/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace moorlane {
namespace {

DockTabSet fullSet(int dock) {
    DockTabSet set{Uuid::random(), Uuid::random(), {}};
    for (int t = 0; t < 12; ++t) {
        DockTab tab{Uuid::random(),
                    "Tab " + std::to_string(t),
                    TabColor::blue,
                    RunningAppsChoice::inherit,
                    0,
                    DockLayout()};
        for (int i = 0; i < 25; ++i) {
            const std::string n =
                std::to_string(dock) + "-" + std::to_string(t) + "-" + std::to_string(i);
            tab.layout.items.push_back(DockItem::app("/Applications/Some Application " + n + ".app",
                                                     "com.example.application" + n,
                                                     "Some Application " + n));
        }
        set.tabs.push_back(std::move(tab));
    }
    set.primaryTabID = set.tabs.front().id;
    return set;
}

// Free docks with full own sets, added while the file stays under 3.9 MiB.
DockSettings nearLimitDocument() {
    DockSettings settings;
    constexpr auto target = static_cast<std::size_t>(SettingsStore::maxFileSize / 40 * 39);
    for (int d = 0; d < DockSettings::maxDocks; ++d) {
        DockConfig dock({.id = Uuid::random(),
                         .displayUUID = "DISPLAY-1",
                         .usesOwnItems = true,
                         .zone = DockZone(Rect{{0.1, 0.1}, {0.3, 0.3}})});
        dock.ownTabs = OwnTabs::initialized(fullSet(d));
        settings.docks.push_back(std::move(dock));
        if (SettingsStore::encode(settings).size() > target) {
            settings.docks.pop_back();
            break;
        }
    }
    return settings;
}

void BM_GuardedEditNearLimit(benchmark::State &state) {
    DockSettings settings = nearLimitDocument();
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

} // namespace
} // namespace moorlane
