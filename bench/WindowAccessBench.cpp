// Reading the windows of an application with 64 windows through Accessibility on the simulated
// desktop without latency (WindowAccess::readWindows: seven attributes each, every read with
// its messaging time-out), against reading the raw window list once.
#include "bench/BenchTiming.h"
#include "helperkit/WindowAccess.h"
#include "helperkit/WindowReadBudget.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimulatedAXClient.h"
#include "platform/sim/VirtualTime.h"

#include <benchmark/benchmark.h>

#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void BM_ReadWindowsOf64WindowsAgainstTheRawList(benchmark::State &state) {
    platform::sim::VirtualTime time;
    platform::sim::DesktopWorld world = platform::sim::DesktopWorld::standard();
    world.accessibilityTrusted = true;
    const auto desktop = platform::sim::Desktop::live(world, time.mainLoop(), time.clock());
    platform::sim::SimulatedAXClient ax(desktop, time.queues());
    desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
    for (int i = 0; i < 64; ++i) {
        desktop->openWindow({.pid = 42,
                             .bounds = {{10.0 * i, 20}, {400, 300}},
                             .title = "Document " + std::to_string(i)});
    }
    const auto uptime = [&time] { return time.now(); };
    const platform::AXElement application = ax.application(42);
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            3,
            [&] {
                const WindowReadBudget budget(time.now() + 1.0, 0.25, uptime);
                benchmark::DoNotOptimize(WindowAccess::readWindows(application, true, budget, 64,
                                                                   WindowAccess::reader(ax)));
            },
            [&] { benchmark::DoNotOptimize(ax.copyAttribute(application, "AXWindows")); });
    }
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_ReadWindowsOf64WindowsAgainstTheRawList)->Iterations(10);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
