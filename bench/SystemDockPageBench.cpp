// The macOS Dock page for a report of 16 displays with three edges kept free on each: building its
// tree 1,000 times through the page (every text looked up, the model, the report and the
// environment read, the sections and rows made), against hosting the same resolved nodes as they
// stand ("xPreparedNodes").
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/systemdock/SystemDockPage.h"
#include "Moorlane/systemdock/PinFeature.h"
#include "bench/BenchManager.h"
#include "bench/BenchStandingNodes.h"
#include "bench/BenchTiming.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

SystemDockReport sixteenDisplays() {
    SystemDockReport report;
    constexpr DockEdge kept[] = {DockEdge::bottom, DockEdge::left, DockEdge::right};
    for (int i = 0; i < 16; ++i) {
        const std::string uuid = "display-" + std::to_string(i);
        report.displays.push_back({uuid, "Display " + std::to_string(i), i == 0});
        for (const DockEdge edge : kept) {
            report.reserved.push_back({uuid, edge, HiddenReason::systemDockVisible, i % 2 == 0});
        }
    }
    report.homeDisplayUUID = "display-0";
    report.presence = SystemDockReport::Presence::visible;
    report.canReadEdge = false;
    return report;
}

void BM_SystemDockPageTree(benchmark::State &state) {
    SimulatedApplication app;
    auto manager = bench::startedManager(app);
    const std::shared_ptr<SettingsModel> model = manager->settingsModel();
    model->refresh();
    // Shut down, the manager gives the pin feature nothing to refresh from: every build shows
    // the report set here.
    const std::shared_ptr<PinFeature> pin = manager->pin();
    manager->shutdown();
    pin->reports.report.set(sixteenDisplays());
    const SystemDockPage page{model};
    // 1,000 builds through the page, and as many from the prepared nodes.
    benchPageTree(state, page, app.time.mainLoop(), *app.record->fonts, 100);
}
BENCHMARK(BM_SystemDockPageTree)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
