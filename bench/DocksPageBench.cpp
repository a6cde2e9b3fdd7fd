// The Docks page with 64 docks on 8 displays, 20 of them out of sight (10 switched off, 10 on
// displays that are not connected): after a change of selection, rebuilding the page and laying
// it out (the card's arithmetic, the legend's counts and reasons, the chips, the list), against
// building the same tree without a layout ("xBuildOnly").
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/docks/DocksPage.h"
#include "bench/BenchManager.h"
#include "bench/BenchTiming.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void BM_DocksPageAfterASelection(benchmark::State &state) {
    SimulatedApplication app;
    const std::vector<DisplayInfo> displays = bench::displaysInARow(8);
    auto manager = bench::startedManager(app, displays);
    std::vector<Uuid> ids;
    const bool edited = manager->edit([&](DockSettings &s) {
        for (const DockConfig &dock : std::vector<DockConfig>(s.docks)) {
            s.removeDock(dock.id);
        }
        // The four edges of every display, then free areas, then docks of absent displays.
        for (const DockEdge edge :
             {DockEdge::bottom, DockEdge::top, DockEdge::left, DockEdge::right}) {
            for (const DisplayInfo &display : displays) {
                ids.push_back(*s.addDock(display.uuid, edge));
            }
        }
        for (int i = 0; i < 22; ++i) {
            ids.push_back(*s.addFreeDock(displays[i % displays.size()].uuid,
                                         DocksPageLayout::newFreeZone(), false));
        }
        for (int i = 0; i < 10; ++i) {
            ids.push_back(*s.addDock(Uuid::nameBased("bench.absent", {std::to_string(i)}).text(),
                                     DockEdge::bottom));
        }
        for (int i = 0; i < 10; ++i) {
            s.updateDock(ids[static_cast<std::size_t>(3 * i)],
                         [](DockConfig &dock) { dock.enabled = false; });
        }
    });
    app.time.advance(1);
    const std::shared_ptr<SettingsModel> model = manager->settingsModel();
    model->refresh();
    model->state().setArrangementCollapsed(false);
    if (!edited || model->settings().docks.size() != 64 ||
        model->state().hiddenReasons().size() != 20 ||
        model->state().disconnectedDocks().size() != 10) {
        throw std::runtime_error("the Docks page benchmark lacks its docks");
    }
    const Size window{980, 700};
    std::size_t turn = 0;
    bool showsDisconnected = false;
    bench::TimedApart times;
    for (auto _ : state) {
        for (int round = 0; round < 20; ++round) {
            model->select(ids[turn++ % ids.size()]);
            app.time.runUntilIdle();
            times.add(bench::TimedApart::timed([&] {
                          ui::Host host(DocksPage{model}, app.time.mainLoop(), *app.record->fonts);
                          host.layout(window);
                          showsDisconnected =
                              host.find(ui::Query::probe("docks.disconnected.row")) != nullptr;
                      }),
                      bench::TimedApart::timed([&] {
                          ui::Host host(DocksPage{model}, app.time.mainLoop(), *app.record->fonts);
                          benchmark::DoNotOptimize(host.tree().children.size());
                      }));
        }
    }
    if (!showsDisconnected) {
        throw std::runtime_error("the Docks page benchmark shows no disconnected docks");
    }
    state.counters["page_ms"] = times.firstMedian() * 1e3;
    state.counters["xBuildOnly"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_DocksPageAfterASelection)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
