// The Presets page with three slots, each opening 12 targets and bound to 8 display sets of 16
// displays: building its tree through the page (the model read, every text looked up, the rows,
// chips and titles made), against hosting the same resolved nodes as they stand
// ("xPreparedNodes"); and the connected display set with its title for 16 displays 10,000 times,
// against a bare sort of the same names ("xBareSort").
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/PresetsFeature.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/presets/PresetSwitchingSection.h"
#include "Moorlane/settings/presets/PresetsPage.h"
#include "bench/BenchManager.h"
#include "bench/BenchStandingNodes.h"
#include "bench/BenchTiming.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

std::string displayUUID(int n) {
    const std::string digits = std::to_string(1000 + n);
    return "D15P1AY0-0000-4000-8000-00000000" + digits;
}

// 16 displays per set, a distinct run of them for each of the 24 sets.
std::vector<std::string> displaySet(int first) {
    std::vector<std::string> set;
    for (int n = 0; n < 16; ++n) {
        set.push_back(displayUUID(first + n));
    }
    return set;
}

struct PresetsBenchWorld {
    SimulatedApplication app;
    std::shared_ptr<DockManager> manager = DockManager::make();
    std::vector<std::optional<std::string>> connected;

    PresetsBenchWorld() {
        bench::withoutSystemDock(*manager);
        manager->start(app.temp.path() / "home/.config/Moorlane/settings.json");
        app.time.advance(2.5);
        for (const std::string &uuid : displaySet(0)) {
            connected.emplace_back(uuid);
        }
        manager->presetSwitcher()->displaySetProvider = [this] { return connected; };
        manager->edit([](DockSettings &s) {
            s.presetSwitching = PresetSwitching::automatic;
            for (int n = 0; n < 16 * 24; ++n) {
                s.knownDisplays[displayUUID(n)] = "Display " + std::to_string(n % 40);
            }
            for (const std::int64_t slot : {1, 2, 3}) {
                s.savePreset(slot, "Arrangement " + std::to_string(slot));
                std::vector<DockItem> targets;
                for (int t = 0; t < 12; ++t) {
                    targets.push_back(
                        DockItem::link(*Url::parse("https://example.com/" + std::to_string(slot) +
                                                   "/" + std::to_string(t)),
                                       "Site " + std::to_string(t)));
                }
                s.setOpenOnLoad(targets, slot);
                for (int set = 0; set < 8; ++set) {
                    const std::vector<std::string> members =
                        displaySet(static_cast<int>((slot - 1) * 8 + set) * 16);
                    std::vector<std::optional<std::string>> optional(members.begin(),
                                                                     members.end());
                    s.claimDisplaySet(DisplaySet::fingerprint(optional), slot);
                }
            }
        });
        manager->settingsModel()->refresh();
    }
};

void BM_PresetsPageTree(benchmark::State &state) {
    PresetsBenchWorld world;
    SettingsExtensionRegistry registry;
    PresetSwitchingSection::registerOnce(registry);
    const PresetsPage page{world.manager->settingsModel(), &registry};
    // 1,000 builds, half through the page and half from the prepared nodes.
    benchPageTree(state, page, world.app.time.mainLoop(), *world.app.record->fonts, 50);
}
BENCHMARK(BM_PresetsPageTree)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ConnectedDisplaySetTitle(benchmark::State &state) {
    PresetsBenchWorld world;
    const SettingsModelState &model = world.manager->settingsModel()->state();
    std::vector<std::string> names;
    for (const std::string &uuid : displaySet(0)) {
        names.push_back(model.displayName(uuid));
    }
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                for (int i = 0; i < 10000; ++i) {
                    benchmark::DoNotOptimize(
                        model.displaySetTitle(model.connectedDisplaySet().set));
                }
            },
            [&] {
                for (int i = 0; i < 10000; ++i) {
                    std::vector<std::string> sorted = names;
                    std::sort(sorted.begin(), sorted.end());
                    benchmark::DoNotOptimize(sorted.data());
                }
            });
    }
    state.counters["xBareSort"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_ConnectedDisplaySetTitle)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
