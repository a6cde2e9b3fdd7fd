// The window catalogue on a simulated desktop of 130 applications and 3,000 raw window-list
// entries, without latency:
// - one round of the switcher's first page (64 applications read, with the window list it joins)
//   through the feature, its adapters and the desktop's Accessibility, against the same 64 reads
//   through the bound read alone ("xBoundReads");
// - the panel rebuilds that one such round causes in the dock manager, with their count
//   ("rebuilds") and the ratio of their time to one rebuild ("xOneRebuild").
#include "Moorlane/catalog/CatalogReadPermit.h"
#include "Moorlane/catalog/CatalogWindowReads.h"
#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/kit/DockFeature.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/AppEnvironment.h"
#include "bench/BenchManager.h"
#include "bench/BenchTiming.h"
#include "platform/desktop/Workspace.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/catalog/LargeCatalogWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

RuntimeEnvironment inProcess() {
    RuntimeFacts facts;
    facts.accessibilityTrusted = true;
    return RuntimeEnvironment(facts);
}

// The manager's part, answered from the simulated desktop; rebuilds are only counted.
class DesktopHost final : public CatalogFeatureHost {
  public:
    RuntimeEnvironment environment() const override { return inProcess(); }
    bool isActive() const override { return true; }
    std::vector<DisplayInfo> displays() const override { return {}; }
    std::vector<std::shared_ptr<platform::RunningApplication>> runningApps() const override {
        std::vector<std::shared_ptr<platform::RunningApplication>> regular;
        for (const auto &app : platform::Platform::current().workspace->runningApplications()) {
            if (app->policy() == platform::ActivationPolicy::regular) {
                regular.push_back(app);
            }
        }
        return regular;
    }
    bool isCurrent(const RenderContext &) const override { return true; }
    void scheduleRebuild() override { ++rebuildsAsked; }

    int rebuildsAsked = 0;
};

// Runs the open panel's round to its end on virtual time.
void finishRound(SimulatedApplication &sim, const WindowCatalog &catalog) {
    for (int step = 0; step < 400; ++step) {
        sim.time.runUntilIdle();
        const auto &snapshot = catalog.panelSnapshot();
        if (!snapshot || snapshot->endedAt) {
            return;
        }
        sim.time.advance(0.01);
    }
}

void BM_CatalogRoundOverALargeDesktop(benchmark::State &state) {
    const RuntimeEnvironment saved = AppEnvironment::current();
    AppEnvironment::setCurrent(inProcess());
    SimulatedApplication sim(catalogtest::largeCatalogWorld());
    sim.desktop->log().keepLatest(256);
    auto host = std::make_shared<DesktopHost>();
    auto feature = std::make_shared<WindowCatalogFeature>();
    feature->startWith(host);
    feature->setAccess(inProcess(), true, 1);
    feature->updateProcesses(host->runningApps());
    WindowCatalog &catalog = feature->catalog();
    const std::vector<CatalogProcess> page(
        catalog.processes().begin(),
        catalog.processes().begin() + static_cast<std::ptrdiff_t>(WindowCatalog::pageSize));
    platform::AXClient &ax = *sim.record->ax;
    const auto permit = std::make_shared<CatalogReadPermit>();

    const auto round = [&] {
        catalog.openPanel(std::nullopt);
        finishRound(sim, catalog);
    };
    const auto boundReads = [&] {
        for (const CatalogProcess &process : page) {
            const auto io = SystemDockWindows::inProcessCatalogIO(
                ax, process.pid, permit, [&sim] { return sim.time.now(); });
            benchmark::DoNotOptimize(SystemDockWindows::readCatalogAXBound(process, {}, io));
        }
    };
    bench::TimedApart times;
    std::size_t rows = 0;
    for (auto _ : state) {
        // A round waits one second after the previous one began; the wait is virtual.
        sim.time.advance(1.5);
        const double ours = bench::TimedApart::timed(round);
        rows = catalog.panelSnapshot() ? catalog.panelSnapshot()->rows.size() : 0;
        catalog.closePanel();
        sim.time.runUntilIdle();
        times.add(ours, bench::TimedApart::timed(boundReads));
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["round_ms"] = times.firstMedian() * 1000;
    state.counters["xBoundReads"] = times.firstMedian() / times.secondMedian();
    feature->finishShutdown();
    sim.time.runUntilIdle();
    AppEnvironment::setCurrent(saved);
}
BENCHMARK(BM_CatalogRoundOverALargeDesktop)->Unit(benchmark::kMillisecond)->Iterations(5);

// The catalogue feature that also times each panel rebuild, from its plan to the bars' report.
class RebuildTimingFeature final : public WindowCatalogFeature, public BarObserver {
  public:
    void contribute(RebuildPlan &, const std::vector<DisplayInfo> &,
                    const DockSettings &) override {
        began_ = std::chrono::steady_clock::now();
    }
    BarObserver *barObserver() override { return this; }
    void barsRebuilt() override {
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
        ++rebuilds;
    }

    double spent = 0;
    int rebuilds = 0;

  private:
    std::chrono::steady_clock::time_point began_{};
};

void BM_RebuildsCausedByACatalogueRound(benchmark::State &state) {
    const RuntimeEnvironment saved = AppEnvironment::current();
    AppEnvironment::setCurrent(inProcess());
    SimulatedApplication sim(catalogtest::largeCatalogWorld());
    sim.desktop->log().keepLatest(256);
    auto feature = std::make_shared<RebuildTimingFeature>();
    auto manager = DockManager::make(feature);
    bench::withoutSystemDock(*manager);
    manager->start(sim.temp.path() / "home/.config/Moorlane/settings.json");
    sim.time.advance(2.5);
    // A dock that shows running applications only where they have windows consumes the
    // catalogue; the switcher's panel reads it.
    static_cast<void>(manager->edit([](DockSettings &s) {
        s.showRunningApps = true;
        s.docks.front().runningAppMonitorScope = RunningAppMonitorScope::dockDisplay;
    }));
    sim.time.advance(3);
    WindowCatalog &catalog = feature->catalog();
    feature->updateProcesses(manager->seams.runningAppsProvider());

    bench::TimedApart times;
    int caused = 0;
    for (auto _ : state) {
        sim.time.advance(1.5);
        feature->spent = 0;
        feature->rebuilds = 0;
        catalog.openPanel(std::nullopt);
        finishRound(sim, catalog);
        // Past the rebuilds' coalescing delay.
        sim.time.advance(0.2);
        caused = feature->rebuilds;
        const double theirs = feature->spent;
        catalog.closePanel();
        sim.time.advance(0.2);
        feature->spent = 0;
        manager->rebuildPanels();
        times.add(theirs, feature->spent);
    }
    state.counters["rebuilds"] = caused;
    state.counters["rebuild_ms"] = times.secondMedian() * 1000;
    state.counters["xOneRebuild"] = times.firstMedian() / times.secondMedian();
    manager->shutdown();
    sim.time.runUntilIdle();
    AppEnvironment::setCurrent(saved);
}
BENCHMARK(BM_RebuildsCausedByACatalogueRound)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
