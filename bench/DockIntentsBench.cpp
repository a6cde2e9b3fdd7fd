// The Shortcuts actions on the running manager: one dock switch on a settings document near the
// size limit (the plan through the control engine's update_dock, normalising, applying and
// saving), with its ratio to the manager applying and saving the same change itself; and the four
// queries' suggested entities for 64 docks with three tabs each, with their ratio to one copy of
// the settings.
#include "Moorlane/intents/DockEntities.h"
#include "Moorlane/intents/DockIntents.h"
#include "Moorlane/manager/DockManager.h"
#include "bench/BenchDocuments.h"
#include "bench/BenchManager.h"
#include "bench/BenchTiming.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane;

std::shared_ptr<DockManager> startedIntentManager(SimulatedApplication &app,
                                                  std::vector<DisplayInfo> displays) {
    auto manager = DockManager::make();
    manager->seams.displayProvider = [displays] { return displays; };
    bench::withoutSystemDock(*manager);
    manager->start(app.temp.path() / "home/.config/Moorlane/settings.json");
    app.time.advance(2.5);
    return manager;
}

void SwitchDockIntentNearTheSizeLimit(benchmark::State &state) {
    SimulatedApplication app;
    const auto manager = startedIntentManager(app, bench::displaysInARow(1));
    manager->applyChecked(bench::nearLimitDocument(), true, SettingsChange::edit);
    const DockEntity dock{manager->settings->docks.at(5).id, "Bench dock"};
    bench::TimedApart times;
    for (auto _ : state) {
        const double intent = bench::TimedApart::timed([&] {
            benchmark::DoNotOptimize(
                DockIntents::switchDock(*manager, dock, DockSwitchChoice::toggle));
        });
        DockSettings back = manager->settings.value();
        back.docks.at(5).enabled = !back.docks.at(5).enabled;
        const double bare = bench::TimedApart::timed(
            [&] { manager->applyChecked(std::move(back), true, SettingsChange::edit); });
        times.add(intent, bare);
    }
    state.counters["intent/applyChecked"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(SwitchDockIntentNearTheSizeLimit)->Unit(benchmark::kMillisecond)->Iterations(2);

void SuggestedEntitiesOfSixtyFourDocks(benchmark::State &state) {
    SimulatedApplication app;
    const auto displays = bench::displaysInARow(16);
    const auto manager = startedIntentManager(app, displays);
    DockSettings settings = bench::sixtyFourDocks(manager->settings.value(), displays);
    settings.sharedTabs = bench::mixedSet(3, 8);
    for (DockConfig &dock : settings.docks) {
        dock.actionPad = std::nullopt;
    }
    settings.normalize();
    manager->applyChecked(settings, true, SettingsChange::edit);
    std::size_t listed = 0;
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            3,
            [&] {
                listed = DockPresetQuery::suggestedEntities(*manager).size() +
                         DockEntityQuery::suggestedEntities(*manager).size() +
                         DockTabQuery::suggestedEntities(*manager).size() +
                         ActionTileQuery::suggestedEntities(*manager).size();
            },
            [&] {
                DockSettings copy = manager->settings.value();
                benchmark::DoNotOptimize(copy);
            });
    }
    state.counters["entities"] = static_cast<double>(listed);
    state.counters["queries/copy"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(SuggestedEntitiesOfSixtyFourDocks)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
