// The settings model's two paths that run most: one funnel edit on a document near the 4 MiB
// limit (copy, edit, normalise, apply, record), with its ratio to a bare apply of the same
// document through the manager; and a refresh after a panel rebuild with 64 docks and nothing
// changed, with its ratio to reading the backend's snapshots alone.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "bench/BenchDocuments.h"
#include "bench/BenchManager.h"
#include "bench/BenchTiming.h"
#include "core/model/DockZone.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane;

std::shared_ptr<DockManager> startedManager(SimulatedApplication &app,
                                            const std::vector<DisplayInfo> &displays) {
    auto manager = DockManager::make();
    manager->seams.displayProvider = [displays] { return displays; };
    bench::withoutSystemDock(*manager);
    manager->start(app.temp.path() / "home/.config/Moorlane/settings.json");
    app.time.advance(2.5);
    return manager;
}

void FunnelEditNearTheSizeLimit(benchmark::State &state) {
    SimulatedApplication app;
    const auto manager = startedManager(app, bench::displaysInARow(1));
    manager->applyChecked(bench::nearLimitDocument(), true, SettingsChange::edit);
    SettingsModel &model = *manager->settingsModel();
    bench::TimedApart times;
    double size = manager->settings->iconSize;
    for (auto _ : state) {
        size = size == 48 ? 50 : 48;
        const double funnel = bench::TimedApart::timed([&] {
            model.mutate(std::nullopt, [size](DockSettings &s) { s.iconSize = size; });
        });
        size = size == 48 ? 50 : 48;
        DockSettings bare = manager->settings.value();
        bare.iconSize = size;
        bare.normalize();
        const double apply = bench::TimedApart::timed(
            [&] { manager->applyChecked(std::move(bare), true, SettingsChange::edit); });
        times.add(funnel, apply);
    }
    state.counters["steps"] = static_cast<double>(model.undoStepCount());
    state.counters["funnel/apply"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(FunnelEditNearTheSizeLimit)->Unit(benchmark::kMillisecond)->Iterations(3);

void RefreshAfterARebuildWithSixtyFourDocks(benchmark::State &state) {
    SimulatedApplication app;
    const auto displays = bench::displaysInARow(6);
    const auto manager = startedManager(app, displays);
    DockSettings settings = bench::sixtyFourDocks(manager->settings.value(), displays);
    // Four edges of six displays hold 24 docks; the others are free docks in a zone.
    for (std::size_t i = 24; i < settings.docks.size(); ++i) {
        settings.docks[i].zone = DockZone(Rect{{0.1, 0.1}, {0.3, 0.3}});
    }
    manager->applyChecked(settings, true, SettingsChange::edit);
    SettingsModel &model = *manager->settingsModel();
    SettingsBackend &backend = model.backend();
    model.refresh();
    const auto readSnapshots = [&] {
        const auto settings = backend.settings();
        benchmark::DoNotOptimize(backend.displays());
        benchmark::DoNotOptimize(backend.notices());
        benchmark::DoNotOptimize(backend.environment());
        benchmark::DoNotOptimize(backend.systemDockAccess());
        for (const DockConfig &dock : settings->docks) {
            benchmark::DoNotOptimize(backend.entries(dock.id));
            benchmark::DoNotOptimize(backend.mapSnapshot(dock.id));
            benchmark::DoNotOptimize(backend.hiddenReason(dock.id));
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        manager->rebuildPanels();
        const double refresh = bench::TimedApart::timed([&] { model.refresh(); });
        const double reads = bench::TimedApart::timed(readSnapshots);
        times.add(refresh, reads);
    }
    state.counters["docks"] = static_cast<double>(model.state().settings().docks.size());
    state.counters["refresh/reads"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(RefreshAfterARebuildWithSixtyFourDocks)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace MOORLANE_UNITY_ID
} // namespace
