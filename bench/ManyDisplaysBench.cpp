// The running application's work for one display change as the desktop grows: 100 displays
// against 1,000, each change a display moved by one point and announced as the system would,
// then everything the application does about it (reading and registering the displays, placing
// and showing the panels). "x1000" is the ratio of the median times: about 10 (ten times the
// displays) when the work grows with the displays; it grew with their square before.
#include "Moorlane/manager/DockManager.h"
#include "bench/BenchTiming.h"
#include "platform/sim/DesktopFile.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/platform/DesktopDescriptions.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <variant>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The application started on a row of `count` displays, past its first reconciliation.
struct StartedOnDisplays {
    explicit StartedOnDisplays(int count)
        : app(std::get<platform::sim::DesktopWorld>(
              platform::sim::DesktopFile::parse(platform::rowOfDisplays(count)))) {
        manager = DockManager::make();
        manager->seams.log = [](const std::string &) {};
        manager->start(app.temp.path() / "home/.config/Moorlane/settings.json");
        app.time.advance(2.5);
    }

    // The last display moves by a point and back, in turns; the application has its time.
    void change() {
        moved = !moved;
        app.desktop->change([moved = moved](platform::sim::DesktopWorld &world) {
            world.displays.back().frame.origin.y = moved ? 1 : 0;
        });
        app.time.advance(2.5);
    }

    SimulatedApplication app;
    std::shared_ptr<DockManager> manager;
    bool moved = false;
};

void ADisplayChangeAsTheDesktopGrows(benchmark::State &state) {
    StartedOnDisplays hundred(100);
    StartedOnDisplays thousand(1000);
    bench::TimedApart times;
    for (auto _ : state) {
        // One installed record at a time: each run installs its own.
        const double small = bench::TimedApart::timed([&] {
            const platform::ScopedPlatform installed(*hundred.app.record);
            hundred.change();
        });
        const double large = bench::TimedApart::timed([&] {
            const platform::ScopedPlatform installed(*thousand.app.record);
            thousand.change();
        });
        times.add(small, large);
    }
    state.counters["ms100"] = times.firstMedian() * 1000;
    state.counters["ms1000"] = times.secondMedian() * 1000;
    state.counters["x1000"] = times.secondMedian() / times.firstMedian();
}
BENCHMARK(ADisplayChangeAsTheDesktopGrows)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
