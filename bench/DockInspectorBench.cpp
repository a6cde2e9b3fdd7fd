// A free area's width slider dragged through 100 values, each an updateZone of the model that
// merges into the drag's one undo step, with the selected dock's inspector rebuilt from the
// live document and laid out after every value, against the same 100 model updates alone
// ("xModelAlone"); "value_ms" and "value_cpu_ms" are the wall and processor time of one value
// with the inspector.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/inspector/DockInspector.h"
#include "QuilletUI/SettingsForm.h"
#include "bench/BenchManager.h"
#include "bench/BenchTiming.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void BM_DockInspectorZoneDrag(benchmark::State &state) {
    SimulatedApplication app;
    auto manager = bench::startedManager(app);
    const std::shared_ptr<SettingsModel> model = manager->settingsModel();
    const std::string display = manager->settings->docks.front().displayUUID;
    const std::optional<Uuid> area =
        model->addFreeDock(display, DockZone(Rect{{0.1, 0.1}, {0.3, 0.3}}), false);
    app.time.runUntilIdle();
    if (!area) {
        state.SkipWithError("no free area");
        return;
    }
    ui::Node inspector = ui::component("bench.inspector", [model, id = *area](ui::Context &ctx) {
        observeSettingsModel(ctx, *model);
        const std::optional<DockConfig> dock = model->state().settings().dock(id);
        return dock ? ui::Node(SettingsForm{DockInspector{model, *dock}.entries()}) : ui::empty();
    });
    ui::Host host(std::move(inspector), app.time.mainLoop(), *app.record->fonts);
    host.layout({620, 900});

    int direction = 1;
    // The processor time of each drag with the inspector, on this thread.
    std::vector<double> processor;
    const auto threadSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    };
    const auto drag = [&](bool withInspector) {
        const double started = threadSeconds();
        for (int i = 0; i < 100; ++i) {
            const double width = direction > 0 ? 0.3 + i * 0.005 : 0.8 - i * 0.005;
            model->state().updateZone(*area, display, DockZone(Rect{{0.1, 0.1}, {width, 0.3}}));
            app.time.runUntilIdle();
            if (withInspector) {
                host.layout({620, 900});
            }
        }
        direction = -direction;
        if (withInspector) {
            processor.push_back(threadSeconds() - started);
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            2, [&] { drag(true); }, [&] { drag(false); });
    }
    state.counters["xModelAlone"] = times.firstMedian() / times.secondMedian();
    // One value of the drag with the inspector rebuilt and laid out: its wall time and its
    // processor time (medians of the drags).
    std::nth_element(processor.begin(), processor.begin() + std::ptrdiff_t(processor.size() / 2),
                     processor.end());
    state.counters["value_ms"] = times.firstMedian() / 100 * 1e3;
    state.counters["value_cpu_ms"] =
        processor.empty() ? 0 : processor[processor.size() / 2] / 100 * 1e3;
}
BENCHMARK(BM_DockInspectorZoneDrag)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
