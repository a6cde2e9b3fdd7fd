// Reading the windows of an application with 64 windows: WindowAccess::readWindows on simulated
// Accessibility without latency (seven attributes each, every read with its messaging time-out)
// against reading the raw window list once; the catalogue's bound read over a table that answers
// at once against the same number of bare table calls; and the catalogue's in-process read
// against the same attribute reads through the client alone.
#include "Moorlane/catalog/CatalogReadPermit.h"
#include "Moorlane/catalog/CatalogWindowReads.h"
#include "bench/BenchTiming.h"
#include "foundation/Uuid.h"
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

using SystemDockWindows::AppWindow;
using SystemDockWindows::CatalogAXReadIO;
using SystemDockWindows::CatalogOutcome;
using SystemDockWindows::WindowIdentity;

// Measures reads of 64 windows at three levels: the helper's reader, the catalogue's bound read
// over a table in memory, and the catalogue's in-process read through the client. The first and
// last run on a simulated desktop built anew for each benchmark, whose clock is virtual. The bound
// read needs no desktop, because its table is two lambdas over a vector. Each benchmark alternates
// the full read with the bare calls beneath it and reports the ratio of their medians. This
// process has pid 42, like the launched application and the table's elements.
const CatalogProcess benchProcess{ProcessInstanceID(Uuid::random()), 42, "Atlas", false};

// One application with 64 windows on a live simulated desktop, Accessibility trusted.
struct SixtyFourWindows {
    // Declared first and so destroyed last: the desktop uses its main loop and clock, the client
    // its queues.
    platform::sim::VirtualTime time;
    std::shared_ptr<platform::sim::Desktop> desktop;
    std::unique_ptr<platform::sim::SimulatedAXClient> ax;

    SixtyFourWindows() {
        platform::sim::DesktopWorld world = platform::sim::DesktopWorld::standard();
        // Set before the desktop is made from this world.
        world.accessibilityTrusted = true;
        desktop = platform::sim::Desktop::live(world, time.mainLoop(), time.clock());
        ax = std::make_unique<platform::sim::SimulatedAXClient>(desktop, time.queues());
        // Launched before any window is opened, since the windows name their owner by pid 42.
        desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
        for (int i = 0; i < 64; ++i) {
            desktop->openWindow({.pid = 42,
                                 .bounds = {{10.0 * i, 20}, {400, 300}},
                                 .title = "Document " + std::to_string(i)});
        }
    }
};

void BM_ReadWindowsOf64WindowsAgainstTheRawList(benchmark::State &state) {
    SixtyFourWindows sim;
    platform::AXClient &ax = *sim.ax;
    // Holds a reference to the simulation, so the budget's clock is the virtual one and not that
    // of the machine.
    const auto uptime = [&sim] { return sim.time.now(); };
    const platform::AXElement application = ax.application(42);
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            3,
            [&] {
                // Made anew in each run, because its end is counted from the present virtual time;
                // one shared budget would keep the end of the first run.
                const WindowReadBudget budget(sim.time.now() + 1.0, 0.25, uptime);
                benchmark::DoNotOptimize(WindowAccess::readWindows(application, true, budget, 64,
                                                                   WindowAccess::reader(ax)));
            },
            [&] { benchmark::DoNotOptimize(ax.copyAttribute(application, "AXWindows")); });
    }
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_ReadWindowsOf64WindowsAgainstTheRawList)->Iterations(10);

void BM_BoundReadOf64WindowsOverAnInstantTable(benchmark::State &state) {
    std::vector<WindowIdentity> identities;
    for (std::uint64_t id = 1; id <= 64; ++id) {
        // Only the element's number differs between the identities, from 1 to 64.
        identities.push_back({platform::AXElement{42, id}, 0, 0, 0});
    }
    CatalogAXReadIO io;
    // Captures the vector by reference, so identities must outlive io; each call returns a new
    // copy of the list.
    io.list = [&identities] { return CatalogOutcome<std::vector<WindowIdentity>>(identities); };
    // Every window gets the same title and frame, but the element is the one asked for, so each
    // answer still belongs to its identity.
    io.read = [](const WindowIdentity &asked) {
        return CatalogOutcome<AppWindow>(AppWindow{
            .title = "Quarterly report", .frame = {{0, 0}, {400, 300}}, .element = asked.element});
    };
    // The clock stands still, so no time passes within a read however long it really takes.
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
                // One list call and 64 reads, 65 table calls without the checks and bookkeeping
                // around them.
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
    SixtyFourWindows sim;
    platform::AXClient &ax = *sim.ax;
    // One permit is shared by all runs, while the IO that uses it is made anew in each.
    const auto permit = std::make_shared<CatalogReadPermit>();
    const platform::AXElement application = ax.application(42);
    const char *attributes[] = {"AXRole", "AXSubrole",  "AXTitle", "AXMinimized",
                                "AXMain", "AXPosition", "AXSize"};
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            3,
            [&] {
                // Built inside the timed part, so the cost of setting up the IO counts towards the
                // catalogue's side.
                const auto io = SystemDockWindows::inProcessCatalogIO(
                    ax, 42, permit, [&sim] { return sim.time.now(); });
                benchmark::DoNotOptimize(
                    SystemDockWindows::readCatalogAXBound(benchProcess, {}, io));
            },
            [&] {
                // Kept in a named variable because the loop walks a vector inside it. If the read
                // gave an error instead of a list, std::get would throw, and no empty walk would
                // be timed.
                const auto windows = ax.copyAttribute(application, "AXWindows");
                for (const auto &window : std::get<std::vector<platform::AXElement>>(
                         std::get<platform::AXValue>(windows))) {
                    for (const char *name : attributes) {
                        // Seven attributes for each of 64 windows make 448 reads, plus the one for
                        // the list.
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
