// 10,000 refresh passes of the widget ticker over the twelve kinds it gives faces to, with
// fixed sources, against computing the same faces with the face rules alone.
#include "Moorlane/widgets/AIUsageSource.h"
#include "Moorlane/widgets/InformationWidgetSource.h"
#include "Moorlane/widgets/PowerSource.h"
#include "Moorlane/widgets/SystemLoadSource.h"
#include "Moorlane/widgets/WidgetTicker.h"
#include "bench/BenchTiming.h"
#include "core/widgets/WidgetContent.h"
#include "platform/Platform.h"
#include "platform/sim/VirtualTime.h"

#include <benchmark/benchmark.h>

#include <set>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Shows a fixed set of widget kinds on a ticker and forces refreshes by flipping its local address
// setting, then times that against calling the face rules directly for the same kinds. The sources
// return constants and the clocks are virtual, so the readings are the same in every pass. The
// ticker must be given its kinds before the timing starts, and the main loop is run inside the
// timed part so that work left on it is counted. The quotient of the medians is the "ratio".
constexpr int refreshPasses = 10000;

// Gives no reading for any kind, which matches the empty usage passed to the face rules on the
// other side.
class NoUsage final : public AIUsageSource {
  public:
    std::optional<AIUsageReading> reading(DockWidget) override { return std::nullopt; }
};

// The address list is empty, so flipping the setting costs no lookup of real interfaces.
class FixedInformation final : public InformationWidgetSource {
  public:
    std::optional<std::int64_t> gpuPercent() override { return 30; }
    std::vector<BluetoothBatteryReading> bluetoothBatteries() override {
        return {{"Keyboard", 40}, {"Mouse", 20}};
    }
    std::vector<LocalInterfaceAddress> localAddresses() override { return {}; }
};

void BM_WidgetTickerRefreshPasses(benchmark::State &state) {
    // A record without a bundle: texts read as their keys.
    platform::Platform record;
    // Installed before the ticker is made and, being declared earlier, removed only after the
    // ticker is gone.
    const platform::ScopedPlatform installed(record);
    platform::sim::VirtualTime time;
    const WidgetLocale locale{.locale = "en_US", .calendar = {}};
    // The callbacks hold references to time and locale, so both must outlive the ticker; their
    // earlier declaration sees to that.
    const auto ticker =
        WidgetTicker::make({.power = std::make_unique<FixedPowerSource>(BatteryReading(80, false)),
                            .load = std::make_unique<FixedSystemLoad>(SystemLoadReading(10, 40)),
                            .usage = std::make_unique<NoUsage>(),
                            .information = std::make_unique<FixedInformation>()},
                           {.loop = &time.mainLoop(),
                            .now = [&time] { return time.clock().wall(); },
                            .elapsedTime = [&time] { return time.clock().continuous(); },
                            .locale = [&locale] { return locale; }});
    std::set<DockWidget> kinds;
    // Walking the raw values relies on the kinds being numbered from 0 without gaps and on shelf
    // being the last. A kind added after shelf would be left out here.
    for (int raw = 0; raw <= static_cast<int>(DockWidget::shelf); ++raw) {
        const auto kind = static_cast<DockWidget>(raw);
        if (kind != DockWidget::weather && kind != DockWidget::shelf) {
            kinds.insert(kind);
        }
    }
    ticker->update(kinds, true);

    bench::TimedApart times;
    // Kept outside the loop so that each call really changes the setting. The 10,000 flips are an
    // even number, so a block ends on false and the next begins by switching on.
    bool enabled = false;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                // Each switch of the addresses refreshes every shown face and reschedules.
                for (int i = 0; i < refreshPasses; ++i) {
                    enabled = !enabled;
                    ticker->setLocalAddressesEnabled(enabled);
                }
                time.runUntilIdle();
            },
            [&] {
                // The time is read once for the block; the battery and load values repeat those of
                // the fixed sources, so both sides work from equal readings. Each block computes
                // 12 faces 10,000 times, or 120,000 in all.
                const double now = time.clock().wall();
                for (int i = 0; i < refreshPasses; ++i) {
                    for (const DockWidget kind : kinds) {
                        benchmark::DoNotOptimize(WidgetContent::face(
                            kind, now, locale.calendar, locale.locale, BatteryReading(80, false),
                            SystemLoadReading(10, 40), std::nullopt));
                    }
                }
            });
    }
    // What lies above 1 is the ticker's own cost, such as scheduling, on top of the face rules.
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_WidgetTickerRefreshPasses)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
