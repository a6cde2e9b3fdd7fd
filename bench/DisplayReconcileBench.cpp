// The running manager's display and status paths: the whole reconciliation after a display change
// with 64 docks over 6 displays (reading and registering the displays, activating the saved
// arrangement of the new set, saving and rebuilding), with its ratio to the rebuild alone; and one
// refresh of the status file when nothing changed, with its ratio to one stat of the file.
#include "Moorlane/manager/DockManager.h"
#include "bench/BenchDocuments.h"
#include "bench/BenchManager.h"
#include "bench/BenchTiming.h"
#include "core/model/DockZone.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane;

// A started manager past its first reconciliation, nothing of the macOS Dock in the way, its
// displays whatever `current` holds when asked.
std::shared_ptr<DockManager> startedManager(SimulatedApplication &app,
                                            const std::vector<DisplayInfo> *const *current) {
    auto manager = DockManager::make();
    manager->seams.displayProvider = [current] { return **current; };
    bench::withoutSystemDock(*manager);
    manager->start(app.temp.path() / "home/.config/Moorlane/settings.json");
    app.time.advance(2.5);
    return manager;
}

void ReconcileSixtyFourDocksAfterADisplayChange(benchmark::State &state) {
    SimulatedApplication app;
    const auto six = bench::displaysInARow(6);
    const auto five = bench::displaysInARow(5);
    const std::vector<DisplayInfo> *current = &six;
    const auto manager = startedManager(app, &current);
    DockSettings settings = bench::sixtyFourDocks(manager->settings.value(), six);
    // Four edges of six displays hold 24 docks; the others are free docks in a zone.
    for (std::size_t i = 24; i < settings.docks.size(); ++i) {
        settings.docks[i].zone = DockZone(Rect{{0.1, 0.1}, {0.3, 0.3}});
    }
    manager->applyChecked(settings, true, SettingsChange::edit);
    bench::TimedApart times;
    for (auto _ : state) {
        // Each round another display set: its saved arrangement is activated and saved.
        current = current == &six ? &five : &six;
        const double whole = bench::TimedApart::timed([&] {
            manager->reconcileDisplays();
            manager->leaveOrEnterIdle();
        });
        const double rebuild = bench::TimedApart::timed([&] { manager->rebuildPanels(); });
        times.add(whole, rebuild);
        benchmark::DoNotOptimize(manager->controllerCount());
    }
    state.counters["panels"] = static_cast<double>(manager->controllerCount());
    state.counters["reconcile/rebuild"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(ReconcileSixtyFourDocksAfterADisplayChange)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void StatusRefreshWithNothingChanged(benchmark::State &state) {
    SimulatedApplication app;
    const auto six = bench::displaysInARow(6);
    const std::vector<DisplayInfo> *current = &six;
    const auto manager = startedManager(app, &current);
    const std::string status = manager->statusFileURL().native();
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            50, [&] { manager->refreshStatusFile(); },
            [&] {
                struct stat facts {};
                benchmark::DoNotOptimize(stat(status.c_str(), &facts));
            });
    }
    state.counters["refresh/stat"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(StatusRefreshWithNothingChanged)->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace MOORLANE_UNITY_ID
} // namespace
