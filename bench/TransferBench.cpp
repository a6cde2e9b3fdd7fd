// Export and import of a setup near the 4 MiB limit (64 docks on 16 displays, full tab sets,
// three presets): writing the export document, reading it back, and laying it onto a full current
// document. "xBare" is the time of ours divided by a bare nlohmann dump (writing) or parse
// (reading) of the same document.
#include "bench/BenchDocuments.h"
#include "core/transfer/SettingsImport.h"

#include <benchmark/benchmark.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void exportEncode(benchmark::State &state) {
    const SettingsExport &exported = bench::nearLimitExport();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const Bytes encoded = exported.encoded();
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded.data());
    }
    const Bytes encoded = exported.encoded();
    const nlohmann::json value = parseDocument(textOf(encoded));
    const double ours =
        bench::secondsPerRun(5, [&] { benchmark::DoNotOptimize(exported.encoded()); });
    const double bare = bench::secondsPerRun(5, [&] { benchmark::DoNotOptimize(value.dump(2)); });
    state.counters["xBare"] = ours / bare;
    state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void exportDecode(benchmark::State &state) {
    const Bytes encoded = bench::nearLimitExport().encoded();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SettingsExport::decode(encoded));
    }
    const double ours =
        bench::secondsPerRun(5, [&] { benchmark::DoNotOptimize(SettingsExport::decode(encoded)); });
    const double bare = bench::secondsPerRun(5, [&] {
        benchmark::DoNotOptimize(nlohmann::json::parse(encoded.begin(), encoded.end()));
    });
    state.counters["xBare"] = ours / bare;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded.size()));
}

// Every display of the export connected, every application installed where it is.
void importApply(benchmark::State &state) {
    const SettingsExport exported = SettingsExport::decode(bench::nearLimitExport().encoded());
    const DockSettings &current = bench::nearLimitDocument();
    std::vector<ExportedDisplay> displays;
    for (const std::string &uuid : exported.settings.referencedDisplayUUIDs()) {
        displays.push_back({uuid, "Display"});
    }
    const ImportContext context(
        displays, "/home/someone", std::nullopt, false,
        [](const std::optional<std::string> &path,
           const std::optional<std::string> &bundleID) -> std::optional<ResolvedApp> {
            return ResolvedApp{path.value_or("/Applications/X.app"), bundleID, "App"};
        });
    for (auto _ : state) {
        benchmark::DoNotOptimize(SettingsImport::apply(exported, current, {},
                                                       MissingAppPolicy::keep,
                                                       UnlistedTargetPolicy::keepAll, {}, context));
    }
}

BENCHMARK(exportEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(exportDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(importApply)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
