// One window-view fetch of 30 applications with 10 windows each on the simulated desktop, without
// latency, read through the live window backend (Accessibility on the window queue), against
// building the same 300 records directly from the desktop's model ("xDirect").
#include "Moorlane/previews/WindowViewFeature.h"
#include "Moorlane/support/AppEnvironment.h"
#include "bench/BenchPlatform.h"
#include "bench/BenchTiming.h"
#include "core/settings/DockSettings.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopWorld.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// 30 applications with 10 windows make the 300 records. The pids run from 5000 to 5029 and the
// window numbers from 50000 to 50299.
constexpr int applications = 30;
constexpr int windowsEach = 10;

// A host that is ready at once and has every capability available, so nothing holds a fetch back.
// `settings()` points into the host itself, so the pointer is good only as long as the host lives.
struct BenchViewHost final : WindowViewFeature::Host {
    DockSettings settings_;
    std::vector<WindowViewFeature::App> apps;

    bool runtimeReady() const override { return true; }
    const DockSettings *settings() const override { return &settings_; }
    Availability usable(Capability) const override { return Availability::available(); }
    std::vector<WindowViewFeature::App> runningApps() const override { return apps; }
    std::vector<CatalogDisplay> displays() const override {
        return {{.uuid = "MAIN", .bounds = {{0, 0}, {1920, 1080}}}};
    }
    void scheduleRebuild() override {}
    void writeStatusIfChanged() override {}
};

platform::sim::DesktopWorld busyWorld() {
    // The new windows are added to those the standard world may already have; the direct side
    // tells them apart by their pids from 5000 up. Application 2 with window 3 gets pid 5002 and
    // number 50023. The pids must match those launched in the benchmark.
    platform::sim::DesktopWorld world = platform::sim::DesktopWorld::standard();
    world.accessibilityTrusted = true;
    for (int app = 0; app < applications; ++app) {
        for (int window = 0; window < windowsEach; ++window) {
            world.windows.push_back(
                {.number = static_cast<std::uint32_t>(50000 + app * windowsEach + window),
                 .pid = 5000 + app,
                 .bounds = {{10.0 * window, 40}, {400, 300}},
                 .title = "Window " + std::to_string(window)});
        }
    }
    return world;
}

void windowViewFetch(benchmark::State &state) {
    bench::BenchPlatform sim(busyWorld());
    // The current environment is shared by the whole process, so it is kept here and put back at
    // the end for the benchmarks that run afterwards.
    const RuntimeEnvironment saved = AppEnvironment::current();
    RuntimeFacts facts;
    facts.accessibilityTrusted = true;
    AppEnvironment::setCurrent(RuntimeEnvironment(facts));

    auto host = std::make_shared<BenchViewHost>();
    for (int app = 0; app < applications; ++app) {
        host->apps.push_back(sim.desktop->launch(
            {.pid = 5000 + app, .name = "App " + std::to_string(app), .launchDate = 1000.0 + app}));
    }
    // The dock names the display the host reports, "MAIN", and is set to show windows, which gives
    // the feature a dock to fetch for.
    host->settings_.docks.push_back(DockConfig({.id = Uuid::random(), .displayUUID = "MAIN"}));
    host->settings_.docks[0].viewMode = DockViewMode::windows;
    // Observing does nothing and its callback is never called, so no window change reported this
    // way can start a fetch besides the ones being timed.
    WindowViewWatcher::Source watching;
    watching.observe = [](std::int32_t, std::function<void()>) {
        return WindowViewWatcher::Stop([] {});
    };
    // The factory ignores the manager it is passed, which is why `start` can be given a null one.
    auto feature = std::make_shared<WindowViewFeature>(
        [host](const std::shared_ptr<DockManager> &) { return host; }, WindowBackend::system(),
        watching);
    feature->start(nullptr);
    // Finishes the work that starting has queued, so that it does not count towards the first
    // sample.
    sim.time.runUntilIdle();

    bench::TimedApart times;
    std::size_t records = 0;
    for (auto _ : state) {
        times.block(
            3,
            [&] {
                feature->model()->refresh();
                // The fetch goes through queues, so its records are complete only once the
                // simulated loop has nothing left to do; reading them earlier could give the
                // previous set.
                sim.time.runUntilIdle();
                records = feature->model()->records().size();
            },
            [&] {
                std::vector<WindowViewRecord> direct;
                const auto world = sim.desktop->world();
                for (const auto &window : world->windows) {
                    // Leaves out windows the standard world brought along, so that only the 300
                    // added ones are built.
                    if (window.pid < 5000) {
                        continue;
                    }
                    // The id joins pid and window number, for example "5002:50023".
                    direct.push_back(
                        {.id = std::to_string(window.pid) + ":" + std::to_string(window.number),
                         .pid = window.pid,
                         .appName = "App",
                         .title = window.title.value_or(""),
                         .isMinimized = window.minimized,
                         .displayUUID = std::string("MAIN")});
                }
                benchmark::DoNotOptimize(direct);
            });
    }
    // The feature is stopped while its simulated platform and its trusted environment are still in
    // place.
    feature->shutdown();
    AppEnvironment::setCurrent(saved);
    state.counters["records"] = static_cast<double>(records);
    state.counters["fetch_ms"] = times.firstMedian() * 1000;
    state.counters["direct_ms"] = times.secondMedian() * 1000;
    state.counters["xDirect"] = times.firstMedian() / times.secondMedian();
}

BENCHMARK(windowViewFetch)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
