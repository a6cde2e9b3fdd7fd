// import_settings as a dry run of an export near the 4 MiB limit onto a full current document:
// the control call from the document as a JSON value to the report. "xDecode" is one call divided
// by one bare SettingsExport::decode of the same bytes, the core's reading that the call builds
// on (it also writes the document, audits it, imports, merges icons, proves the result storable
// and reports).
#include "bench/BenchDocuments.h"
#include "bench/BenchEnvironment.h"
#include "control/engine/ControlEngine.h"

#include <benchmark/benchmark.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void importSettingsDryRun(benchmark::State &state) {
    const Bytes bytes = bench::nearLimitExport().encoded();
    JSONObject arguments{{"document", JSONValue::parse(bytes)}, {"dry_run", true}};
    const DockSettings current = [] {
        DockSettings settings = bench::nearLimitDocument();
        settings.normalize();
        return settings;
    }();
    const auto environment = std::make_shared<bench::QuietEnvironment>();
    const ControlContext context(std::string("/home/someone/.config/Moorlane/settings.json"), true,
                                 false);
    const auto once = [&] {
        DockSettings settings = current;
        ControlEngine engine(environment, CallStyle::tool);
        const ControlResult result =
            engine.execute("import_settings", arguments, settings, context);
        if (!result.ok()) {
            state.SkipWithError(result.error->message.c_str());
        }
        benchmark::DoNotOptimize(result);
    };
    for (auto _ : state) {
        once();
    }
    const double ours = bench::secondsPerRun(3, once);
    const double decode =
        bench::secondsPerRun(3, [&] { benchmark::DoNotOptimize(SettingsExport::decode(bytes)); });
    state.counters["xDecode"] = ours / decode;
    state.counters["MiB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
}

BENCHMARK(importSettingsDryRun)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
