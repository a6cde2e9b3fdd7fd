// The catalogue's bound read of one application with 64 windows: over a table that answers at
// once, against the same number of bare table calls; and over simulated Accessibility without
// latency, against the same attribute reads through the client alone.
#include "Moorlane/catalog/CatalogReadPermit.h"
#include "Moorlane/catalog/CatalogWindowReads.h"
#include "bench/BenchTiming.h"
#include "foundation/Uuid.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimulatedAXClient.h"
#include "platform/sim/VirtualTime.h"

#include <benchmark/benchmark.h>

#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using SystemDockWindows::AppWindow;
using SystemDockWindows::CatalogAXReadIO;
using SystemDockWindows::CatalogOutcome;
using SystemDockWindows::WindowIdentity;

const CatalogProcess benchProcess{ProcessInstanceID(Uuid::random()), 42, "Atlas", false};

void BM_BoundReadOf64WindowsOverAnInstantTable(benchmark::State &state) {
    std::vector<WindowIdentity> identities;
    for (std::uint64_t id = 1; id <= 64; ++id) {
        identities.push_back({platform::AXElement{42, id}, 0, 0, 0});
    }
    CatalogAXReadIO io;
    io.list = [&identities] { return CatalogOutcome<std::vector<WindowIdentity>>(identities); };
    io.read = [](const WindowIdentity &asked) {
        return CatalogOutcome<AppWindow>(AppWindow{
            .title = "Quarterly report", .frame = {{0, 0}, {400, 300}}, .element = asked.element});
    };
    io.now = [] { return 1.0; };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            5,
            [&] {
                benchmark::DoNotOptimize(
                    SystemDockWindows::readCatalogAXBound(benchProcess, {}, io));
            },
            [&] {
                benchmark::DoNotOptimize(io.list());
                for (const WindowIdentity &identity : identities) {
                    benchmark::DoNotOptimize(io.read(identity));
                }
            });
    }
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_BoundReadOf64WindowsOverAnInstantTable)->Iterations(10);

void BM_InProcessCatalogReadOf64WindowsAgainstTheBareReads(benchmark::State &state) {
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
    const auto permit = std::make_shared<CatalogReadPermit>();
    const platform::AXElement application = ax.application(42);
    const char *attributes[] = {"AXRole", "AXSubrole",  "AXTitle", "AXMinimized",
                                "AXMain", "AXPosition", "AXSize"};
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            3,
            [&] {
                const auto io = SystemDockWindows::inProcessCatalogIO(
                    ax, 42, permit, [&time] { return time.now(); });
                benchmark::DoNotOptimize(
                    SystemDockWindows::readCatalogAXBound(benchProcess, {}, io));
            },
            [&] {
                const auto windows = ax.copyAttribute(application, "AXWindows");
                for (const auto &window : std::get<std::vector<platform::AXElement>>(
                         std::get<platform::AXValue>(windows))) {
                    for (const char *name : attributes) {
                        benchmark::DoNotOptimize(ax.copyAttribute(window, name));
                    }
                }
            });
    }
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_InProcessCatalogReadOf64WindowsAgainstTheBareReads)->Iterations(10);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
