// The dock manager's busiest paths: a rebuild that reconciles the settings of 64 docks over
// 6 displays to panels (from scratch, and with one dock changed, with the ratio of the second to
// the first), the same rebuild with every panel's state key unchanged against every key changed,
// and an outside change of a settings file near 4 MiB taken over (read, decode,
// normalise, apply, rebuild), with the ratio to a bare read and parse of the same file; the
// check of the macOS Dock over 6 displays when nothing changed, with the ratio to one look of the
// watch alone ("xLook"); the edge guards of 6 reserved bottoms brought in line when they are
// unchanged, with the ratio to computing their zones alone ("xZones").
#include "Moorlane/manager/DockManager.h"
#include "bench/BenchDocuments.h"
#include "bench/BenchManager.h"
#include "bench/BenchTiming.h"
#include "core/settings/SettingsEncoding.h"
#include "platform/files/Files.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane;

// A manager past its first reconciliation, with nothing of the macOS Dock in the way.
std::shared_ptr<DockManager> readyManager(SimulatedApplication &app,
                                          const std::vector<DisplayInfo> &displays) {
    auto manager = DockManager::make();
    manager->seams.displayProvider = [displays] { return displays; };
    bench::withoutSystemDock(*manager);
    manager->displayLifecycle().receive(DisplayLifecycle::Event::screensChanged);
    app.time.advance(2.5);
    return manager;
}

DockSettings sixtyFourDocks(const std::vector<DisplayInfo> &displays) {
    DockSettings settings;
    settings.addDock(displays.front().uuid, DockEdge::bottom);
    return bench::sixtyFourDocks(std::move(settings), displays);
}

void RebuildSixtyFourDocks(benchmark::State &state) {
    SimulatedApplication app;
    const auto displays = bench::displaysInARow(6);
    const auto manager = readyManager(app, displays);
    const DockSettings full = sixtyFourDocks(displays);
    DockSettings changed = full;
    bench::TimedApart times;
    for (auto _ : state) {
        // From scratch: no panel before.
        manager->settings.set(DockSettings());
        manager->rebuildPanels();
        manager->settings.set(full);
        const double scratch = bench::TimedApart::timed([&] { manager->rebuildPanels(); });
        // One dock changed: every other panel is updated in place.
        changed.docks[7].autohide = !changed.docks[7].autohide.value_or(false);
        manager->settings.set(changed);
        const double incremental = bench::TimedApart::timed([&] { manager->rebuildPanels(); });
        times.add(incremental, scratch);
        benchmark::DoNotOptimize(manager->controllerCount());
    }
    state.counters["panels"] = static_cast<double>(manager->controllerCount());
    state.counters["incremental/full"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(RebuildSixtyFourDocks)->Unit(benchmark::kMillisecond)->Iterations(20);

void CheckSystemDockUnchanged(benchmark::State &state) {
    SimulatedApplication app;
    const auto displays = bench::displaysInARow(6);
    auto manager = DockManager::make();
    manager->seams.displayProvider = [displays] { return displays; };
    bench::withoutSystemDock(*manager);
    manager->start(app.temp.path() / "home/.config/Moorlane/settings.json");
    app.time.advance(2.5 + SystemDockRecheck::backoff.back());
    const SystemDockWatch::Facts facts = *manager->systemDockWatch().facts();
    SystemDockWatch alone = manager->systemDockWatch();
    const int rebuilds = manager->counters().rebuilds;
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            20, [&] { manager->checkSystemDock(); },
            [&] { benchmark::DoNotOptimize(alone.look(facts, app.time.now())); });
    }
    state.counters["rebuilds"] = manager->counters().rebuilds - rebuilds;
    state.counters["xLook"] = times.firstMedian() / times.secondMedian();
    manager->shutdown();
}
BENCHMARK(CheckSystemDockUnchanged)->Unit(benchmark::kMicrosecond)->Iterations(50);

void EdgeGuardsUnchanged(benchmark::State &state) {
    SimulatedApplication app;
    const auto displays = bench::displaysInARow(6);
    const auto manager = readyManager(app, displays);
    std::vector<Coexistence::Reservation> guards;
    std::map<std::string, const DisplayInfo *> connected;
    std::vector<PinDisplay> pins;
    for (const DisplayInfo &display : manager->displays.value()) {
        guards.push_back({display.uuid, DockEdge::bottom, Coexistence::Reservation::Why::home});
        connected.emplace(display.uuid, &display);
        pins.push_back({display.uuid, display.screen.frame, pins.empty()});
    }
    manager->syncEdgeGuards(guards, connected);
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            20, [&] { manager->syncEdgeGuards(guards, connected); },
            [&] { benchmark::DoNotOptimize(DockManager::guardZones(guards, pins)); });
    }
    state.counters["guards"] = static_cast<double>(manager->edgeGuards().size());
    state.counters["xZones"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(EdgeGuardsUnchanged)->Unit(benchmark::kMicrosecond)->Iterations(50);

// A rebuild whose 64 passes all find their state keys unchanged (nothing is laid out, configured
// or framed again), against the same rebuild with every dock's key changed (a global delay that
// every key holds), with the ratio of the first to the second.
void RebuildSixtyFourUnchangedKeys(benchmark::State &state) {
    SimulatedApplication app;
    const auto displays = bench::displaysInARow(6);
    const auto manager = readyManager(app, displays);
    DockSettings settings = sixtyFourDocks(displays);
    manager->settings.set(settings);
    manager->rebuildPanels();
    bench::TimedApart times;
    for (auto _ : state) {
        const double unchanged = bench::TimedApart::timed([&] { manager->rebuildPanels(); });
        settings.autohideDelay = settings.autohideDelay == 0.2 ? 0.3 : 0.2;
        manager->settings.set(settings);
        const double changed = bench::TimedApart::timed([&] { manager->rebuildPanels(); });
        times.add(unchanged, changed);
        benchmark::DoNotOptimize(manager->controllerCount());
    }
    state.counters["panels"] = static_cast<double>(manager->controllerCount());
    state.counters["unchanged/changed"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(RebuildSixtyFourUnchangedKeys)->Unit(benchmark::kMillisecond)->Iterations(20);

void TakeOverNearLimitFile(benchmark::State &state) {
    SimulatedApplication app;
    const Path requested = app.temp.path() / "home/.config/Moorlane/settings.json";
    const Path file = requested.parent_path() / "settings.tabs-v4.json";
    const auto manager = readyManager(app, bench::displaysInARow(6));
    manager->start(requested);
    app.time.advance(2.5);
    DockSettings document = bench::nearLimitDocument();
    const Bytes one = SettingsEncoding::encode(document);
    document.iconSize += 1;
    const Bytes two = SettingsEncoding::encode(document);
    bool flip = false;
    int takenOver = 0;
    bench::TimedApart times;
    for (auto _ : state) {
        const Bytes &bytes = flip ? one : two;
        flip = !flip;
        if (!app.record->files->replace(file, bytes, {.mode = 0600})) {
            state.SkipWithError("cannot write the settings file");
            return;
        }
        const double takeOver =
            bench::TimedApart::timed([&] { manager->reloadIfChangedExternally(); });
        const double bare = bench::TimedApart::timed([&] {
            const auto read = app.record->files->read(file, 4194305);
            benchmark::DoNotOptimize(nlohmann::json::parse(read->begin(), read->end()));
        });
        times.add(takeOver, bare);
        takenOver += manager->lastSavedData() == bytes ? 1 : 0;
    }
    // Every run must have taken the file over, or the ratio measures a refusal.
    state.counters["takenOver"] = takenOver;
    state.counters["bytes"] = static_cast<double>(one.size());
    state.counters["takeOver/readAndParse"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(TakeOverNearLimitFile)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace MOORLANE_UNITY_ID
} // namespace
