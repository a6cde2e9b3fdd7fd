// The Windows page over a document with 64 docks on 16 connected displays, with its three window
// sections registered: building its tree through a Host 1,000 times (every section reading the
// model, the picker's sixteen display names, every text looked up), against hosting the same
// resolved nodes as they stand ("xPreparedNodes").
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/windows/WindowSections.h"
#include "Moorlane/settings/windows/WindowSwitcherSection.h"
#include "Moorlane/settings/windows/WindowsPage.h"
#include "bench/BenchManager.h"
#include "bench/BenchStandingNodes.h"
#include "bench/BenchTiming.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void BM_WindowsPageTree(benchmark::State &state) {
    SimulatedApplication app;
    const auto displays = bench::displaysInARow(16);
    auto manager = bench::startedManager(app, displays);
    DockSettings settings = bench::sixtyFourDocks(manager->settings.value(), displays);
    // A chosen display, so that the picker and its note are drawn too.
    settings.windowPlacement = WindowPlacementMode::specificDisplay;
    settings.windowPlacementDisplayUUID = displays[3].uuid;
    manager->applyChecked(settings, true, SettingsChange::edit);
    manager->settingsModel()->refresh();
    SettingsExtensionRegistry registry;
    WindowSettingsSections::registerSections(registry);
    WindowSwitcherSection::registerSection(registry);
    const WindowsPage page{manager->settingsModel(), &registry};
    // 1,000 builds through the page, and as many from the prepared nodes.
    benchPageTree(state, page, app.time.mainLoop(), *app.record->fonts, 100);
}
BENCHMARK(BM_WindowsPageTree)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
