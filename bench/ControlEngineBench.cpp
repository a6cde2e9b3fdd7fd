// The control engine's own work around one write operation on a document near the 4 MiB limit
// (64 docks, full tab sets, three presets): the working copy, change detection, the settings
// rules check and the warnings, with an operation that changes one option. "xCopy" and
// "xNormalize" relate one call to one bare copy of the same settings and to one normalize() of
// them.
#include "bench/BenchDocuments.h"
#include "bench/BenchEnvironment.h"
#include "control/engine/ControlEngine.h"

#include <benchmark/benchmark.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using bench::QuietEnvironment;

void engineAroundOneWrite(benchmark::State &state) {
    // Loaded documents come normalised; the rules check then normalises the result only.
    DockSettings settings = bench::nearLimitDocument();
    settings.normalize();
    OperationHandlers handlers;
    handlers.add("set_mode_for_all", [](ControlEngine &, OperationCall &call) {
        DockSettings &copy = call.changeable();
        copy.spacing = copy.spacing == 0.1 ? 0.2 : 0.1;
        return ControlEngine::Outcome{.summary = "Changed."};
    });
    const auto shared = std::make_shared<const OperationHandlers>(std::move(handlers));
    const auto environment = std::make_shared<QuietEnvironment>();
    const ControlContext context(std::string("/home/someone/.config/Moorlane/settings.json"), true,
                                 false);
    const JSONObject arguments{{"mode", "mirrored"}};
    const auto once = [&] {
        ControlEngine engine(environment, CallStyle::tool, shared);
        const ControlResult result =
            engine.execute("set_mode_for_all", arguments, settings, context);
        if (!result.ok() || !result.changed) {
            state.SkipWithError("the call failed or changed nothing");
        }
        benchmark::DoNotOptimize(result);
    };
    for (auto _ : state) {
        once();
    }
    const double ours = bench::secondsPerRun(5, once);
    const double copy = bench::secondsPerRun(5, [&] {
        DockSettings copied = settings;
        benchmark::DoNotOptimize(copied);
    });
    DockSettings normalized = settings;
    const double normalize = bench::secondsPerRun(5, [&] {
        normalized.normalize();
        benchmark::ClobberMemory();
    });
    state.counters["xCopy"] = ours / copy;
    state.counters["xNormalize"] = ours / normalize;
}

BENCHMARK(engineAroundOneWrite)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
