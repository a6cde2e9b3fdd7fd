// The settings controls page (every control at the text sizes 1.0 and 1.5) built and laid out
// through the controls, against the same resolved nodes hosted and laid out as they stand,
// without the controls' components, modes and rules ("xSameNodes").
#include "bench/BenchPlatform.h"
#include "bench/BenchStandingNodes.h"
#include "bench/BenchTiming.h"

#include "Moorlane/settings/look/SettingsLookPages.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/ui/Host.h"

#include <benchmark/benchmark.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void BM_SettingsControlsPage(benchmark::State &state) {
    bench::BenchPlatform sim;
    platform::sim::SimulatedFonts fonts;
    const auto built = [&](ui::Node root) {
        ui::Host host(std::move(root), sim.time.mainLoop(), fonts);
        host.layout({1480, 1800});
        sim.time.runUntilIdle();
        benchmark::DoNotOptimize(host.tree().children.size());
    };
    // The nodes the controls resolve to, once.
    ui::Host resolved(settingsControlsPage(), sim.time.mainLoop(), fonts);
    resolved.layout({1480, 1800});
    const ui::Node sameNodes = standingNodes(resolved.tree());
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            3, [&] { built(settingsControlsPage()); }, [&] { built(sameNodes); });
    }
    state.counters["xSameNodes"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_SettingsControlsPage)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
