// Dropping 50 files onto a dock whose list holds 250 items: the duplicate checks, the list limit,
// the address check and the commit through the settings funnel, with its ratio to one guarded
// commit of the same document.
#include "Moorlane/manager/DockManager.h"
#include "bench/BenchDocuments.h"
#include "bench/BenchManager.h"
#include "bench/BenchTiming.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane;

void DropFiftyFilesOntoTwoHundredFifty(benchmark::State &state) {
    SimulatedApplication app;
    const auto displays = bench::displaysInARow(1);
    auto manager = DockManager::make();
    manager->seams.displayProvider = [&] { return displays; };
    bench::withoutSystemDock(*manager);
    manager->start(app.temp.path() / "home/.config/Moorlane/settings.json");
    app.time.advance(2.5);
    const Uuid dock = manager->settings->docks.front().id;
    DockSettings full = manager->settings.value();
    full.setUsesOwnItems(false, dock);
    full.setSharedLayout(bench::mixedLayout(250));
    full.normalize();
    manager->applyChecked(full, true, SettingsChange::edit);
    std::vector<Path> files;
    for (int i = 0; i < 50; ++i) {
        files.emplace_back("/srv/drop/file-" + std::to_string(i) + ".txt");
    }
    bench::TimedApart times;
    std::size_t dropped = 0;
    for (auto _ : state) {
        const DockSettings before = manager->settings.value();
        const double drop = bench::TimedApart::timed([&] {
            benchmark::DoNotOptimize(
                manager->addItems(files, manager->shownContent(dock), std::nullopt, dock));
        });
        const DockSettings after = manager->settings.value();
        dropped = after.layout(dock).items.size();
        const double commit = bench::TimedApart::timed([&] { manager->commit(after, false); });
        times.add(drop, commit);
        // Back to 250 items for the next round, untimed.
        manager->applyChecked(before, true, SettingsChange::automaticReplacement);
    }
    state.counters["itemsAfterDrop"] = static_cast<double>(dropped);
    state.counters["drop/commit"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(DropFiftyFilesOntoTwoHundredFifty)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace MOORLANE_UNITY_ID
} // namespace
