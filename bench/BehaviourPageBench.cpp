// The Behaviour page over a document with 64 docks on 64 connected displays, each dock with its
// own automatic hiding and full-screen behaviour, so that both notes name 64 displays: building
// its tree through a Host 1,000 times (every section reading the model, the notes' display
// names, every text looked up), against hosting the same resolved nodes as they stand
// ("xPreparedNodes").
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/behaviour/BehaviourPage.h"
#include "bench/BenchManager.h"
#include "bench/BenchStandingNodes.h"
#include "bench/BenchTiming.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void BM_BehaviourPageTree(benchmark::State &state) {
    SimulatedApplication app;
    const auto displays = bench::displaysInARow(64);
    auto manager = bench::startedManager(app, displays);
    DockSettings settings = bench::sixtyFourDocks(manager->settings.value(), displays);
    for (std::size_t i = 0; i < settings.docks.size(); ++i) {
        settings.docks[i].autohide = i % 2 == 0;
        settings.docks[i].fullScreenBehavior =
            i % 2 == 0 ? FullScreenBehavior::hide : FullScreenBehavior::show;
    }
    manager->applyChecked(settings, true, SettingsChange::edit);
    manager->settingsModel()->refresh();
    const BehaviourPage page{manager->settingsModel()};
    // 1,000 builds through the page, and as many from the prepared nodes.
    benchPageTree(state, page, app.time.mainLoop(), *app.record->fonts, 100);
}
BENCHMARK(BM_BehaviourPageTree)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
