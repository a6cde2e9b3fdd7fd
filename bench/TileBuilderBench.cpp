// Building the tiles of 64 docks of 300 items each with 60 running applications, against
// copying the same items into plain structs (the least any rebuild does with them); and planning
// 1,000 tab commands on a settings document near 4 MiB, against one encode of that document.
#include "Moorlane/tabs/TabCommand.h"
#include "Moorlane/tiles/TileBuilder.h"
#include "bench/BenchDocuments.h"
#include "bench/BenchTiming.h"
#include "core/settings/SettingsEncoding.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/tiles/FakeApp.h"

#include <benchmark/benchmark.h>

namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane;

// What a rebuild would at least keep of an item.
struct PlainTile {
    // The order of these fields matters: the copy loop below fills them by position, not by name.
    Uuid id;
    DockItemKind kind;
    std::string title;
    std::string path;
};

// One layout and one list of running applications serve all 64 docks, so the rounds differ in
// nothing but the repetition.
void BuildTilesOfSixtyFourDocks(benchmark::State &state) {
    SimulatedApplication app;
    const DockLayout layout = bench::mixedLayout(300);
    std::vector<Tile::App> running;
    for (int i = 0; i < 60; ++i) {
        // The number, path and bundle identifier all vary with i, so the 60 applications are
        // distinct from one another.
        running.push_back(tiletest::app(100 + i,
                                        "/Applications/Running " + std::to_string(i) + ".app",
                                        "com.example.run" + std::to_string(i), i * 10.0));
    }
    const TileBuilder::Input input{.layout = layout, .running = running, .showRunning = true};
    const TileServices services;
    bench::TimedApart times;
    std::size_t made = 0;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                for (int dock = 0; dock < 64; ++dock) {
                    // Assigned, not added: after the loop this is the tile count of a single dock,
                    // which is what the "tiles per dock" counter reports.
                    made = TileBuilder::tiles(input, services).size();
                    benchmark::DoNotOptimize(made);
                }
            },
            [&] {
                for (int dock = 0; dock < 64; ++dock) {
                    std::vector<PlainTile> plain;
                    // Reserving up front leaves one vector allocation per dock, so the baseline
                    // pays for copying the items and not for growing the vector.
                    plain.reserve(layout.items.size());
                    for (const DockItem &item : layout.items) {
                        // The strings are copied out of the item, with an empty one where the name
                        // or path is absent.
                        plain.push_back(
                            {item.id, item.kind, item.name.value_or(""), item.path.value_or("")});
                    }
                    // Letting the pointer escape makes the compiler treat the filled vector as
                    // used; otherwise it could drop the copying.
                    benchmark::DoNotOptimize(plain.data());
                }
            });
    }
    state.counters["tiles per dock"] = static_cast<double>(made);
    state.counters["tiles/copy"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BuildTilesOfSixtyFourDocks)->Unit(benchmark::kMillisecond)->Iterations(10);

// Planning takes the settings as a const reference and its result is not applied here, so all
// 1,000 plans start from the same document.
void PlanThousandTabCommands(benchmark::State &state) {
    SimulatedApplication app;
    const DockSettings &settings = bench::nearLimitDocument();
    const DockConfig &dock = settings.docks.front();
    const auto shown = settings.shownTab(dock.id);
    // Names the set and tab the dock shows at the moment; every command is planned against this
    // one context.
    const RenderContext context{settings.context(shown->setID, shown->tabID,
                                                 ArrangementScope::current(),
                                                 StoreIdentity::unboundSource(), 0),
                                dock.id, 0};
    // The set the dock takes its tabs from, its own or the shared one. The select command below
    // needs the id of a tab in that set.
    const DockTabSet &set = dock.usesOwnItems ? *dock.ownTabs.set() : settings.sharedTabs;
    const TabCommand commands[] = {TabCommand::rename("Planned"),
                                   TabCommand::setColor(TabColor::mint),
                                   TabCommand::setRunningApps(RunningAppsChoice::off),
                                   TabCommand::move(3), TabCommand::select(set.tabs.back().id)};
    const TabNaming naming;
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                for (int i = 0; i < 1000; ++i) {
                    // The five commands take turns, so each is planned 200 times in a round and
                    // the result averages over their different costs.
                    const auto plan =
                        TabCommandPlanner::plan(commands[i % 5], settings, context, false, naming);
                    // Only one field of the plan is read, which is enough to give the result a
                    // use.
                    benchmark::DoNotOptimize(plan.selectionOnly);
                }
            },
            [&] { benchmark::DoNotOptimize(SettingsEncoding::encode(settings).size()); });
    }
    // Compares 1,000 plans with a single encode: a value of 0.5 would put one plan at a
    // two-thousandth of the time it takes to encode the document.
    state.counters["1000 plans/encode"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(PlanThousandTabCommands)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace MOORLANE_UNITY_ID
} // namespace
