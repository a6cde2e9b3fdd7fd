// The General page with 20 messages: building its tree through the page (every text looked up,
// the model and manager read, the rows and sections made), against hosting the same resolved
// nodes as they stand ("xPreparedNodes"); and the time text of a message 10,000 times through
// GeneralPage::timeText (the locale's pattern found once), against writing the same moments
// with one pattern resolved beforehand ("xOneFormatter").
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/generalpage/GeneralPage.h"
#include "Moorlane/widgets/WidgetTicker.h"
#include "bench/BenchManager.h"
#include "bench/BenchStandingNodes.h"
#include "bench/BenchTiming.h"
#include "core/widgets/LocaleFormat.h"
#include "core/widgets/icu/IcuLocaleFormat.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void BM_GeneralPageTree(benchmark::State &state) {
    SimulatedApplication app;
    auto manager = bench::startedManager(app);
    for (int i = 0; i < 21; ++i) {
        manager->report("Message " + std::to_string(i), std::nullopt, false);
        app.time.advance(1);
    }
    manager->settingsModel()->refresh();
    const GeneralPage page{.model = manager->settingsModel(), .manager = manager};
    // 1,000 builds, half through the page and half from the prepared nodes.
    benchPageTree(state, page, app.time.mainLoop(), *app.record->fonts, 50);
}
BENCHMARK(BM_GeneralPageTree)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GeneralPageTimeText(benchmark::State &state) {
    LocaleFormat::install(&icuLocaleFormat());
    const WidgetLocale locale{.locale = "en_US", .calendar = {.timeZone = "Europe/Berlin"}};
    const std::string pattern = *LocaleFormat::bestPattern("dMMMjmm", locale.locale);
    const double start = 1741041720;
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                for (int i = 0; i < 10000; ++i) {
                    benchmark::DoNotOptimize(GeneralPage::timeText(start + i * 61.0, locale));
                }
            },
            [&] {
                for (int i = 0; i < 10000; ++i) {
                    benchmark::DoNotOptimize(LocaleFormat::formatDate(
                        start + i * 61.0, pattern, locale.calendar, locale.locale));
                }
            });
    }
    state.counters["xOneFormatter"] = times.firstMedian() / times.secondMedian();
    LocaleFormat::install(nullptr);
}
BENCHMARK(BM_GeneralPageTimeText)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
