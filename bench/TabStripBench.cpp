// Measuring and laying out a dock's tab strip of 30 tabs, as every layout pass of a dock with tabs
// does, against one layout pass of a configured bar of 60 tiles ("xBarLayout"). The shown tab
// changes every round, so each update restates its buttons. A row beside a bottom bar that
// overflows, and a column beside a side bar that turns into the pop-up, are both measured.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "bench/BenchBar.h"
#include "bench/BenchPlatform.h"
#include "bench/BenchTiming.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/sim/Desktop.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The simulated platform, installed: the strip measures with its fonts.
using Installed = bench::BenchPlatform;

std::vector<DockTab> thirtyTabs() {
    std::vector<DockTab> tabs;
    for (int i = 0; i < 30; ++i) {
        DockTab tab;
        tab.id = Uuid::random();
        tab.name = "Project " + std::to_string(i) + (i % 3 == 0 ? " with a longer name" : "");
        if (i % 4 == 0) {
            tab.color = TabColor::teal;
        }
        tabs.push_back(std::move(tab));
    }
    return tabs;
}

using bench::sixtyTiles;

RenderContext someContext() {
    DockSettings settings;
    const Uuid dockID = *settings.addDock("display", DockEdge::bottom);
    const auto shown = settings.shownTab(dockID);
    return RenderContext{.content = settings.context(shown->setID, shown->tabID,
                                                     ArrangementScope::current(),
                                                     StoreIdentity::unboundSource(), 0),
                         .dockID = dockID,
                         .selectionGeneration = 0};
}

void BM_TabStripOfThirty(benchmark::State &state) {
    const Installed installed;
    const DockEdge edge = state.range(0) == 0 ? DockEdge::bottom : DockEdge::left;
    const Size room = edge == DockEdge::bottom ? Size{900, 0} : Size{132, 700};
    const std::vector<DockTab> tabs = thirtyTabs();
    const RenderContext context = someContext();
    auto strip = std::make_shared<DockTabsView>();
    strip->setFrame({{0, 0}, room.height > 0 ? room : Size{room.width, 36}});

    auto bar = std::make_shared<DockBarView>();
    bar->setFrame({{0, 0}, {3200, 80}});
    bar->configure(sixtyTiles(), DockEdge::bottom,
                   DockMetrics(48, 4, 0.1, 0.3, 1, std::nullopt, false), std::nullopt, 3200,
                   DockBarView::TabStripPlacement{.axisOffset = 0, .length = 900, .depth = 36});

    std::size_t round = 0;
    bench::TimedApart times;
    for (auto _ : state) {
        const Uuid shown = tabs[round++ % tabs.size()].id;
        const double stripSeconds = bench::TimedApart::timed([&] {
            strip->update({.tabs = tabs,
                           .selectedTabID = shown,
                           .scopeName = "This dock’s own tabs",
                           .runningAppsByDefault = true,
                           .context = context,
                           .edge = edge,
                           .availableSize = room});
        });
        const double barSeconds = bench::TimedApart::timed([&] { bar->applyLayout(); });
        times.add(stripSeconds, barSeconds);
        benchmark::DoNotOptimize(strip->stripLayout());
    }
    state.counters["xBarLayout"] = times.firstMedian() / times.secondMedian();
    state.SetLabel(edge == DockEdge::bottom ? "row" : "column");
}
BENCHMARK(BM_TabStripOfThirty)->Arg(0)->Arg(1)->Iterations(300);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
