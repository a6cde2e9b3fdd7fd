// The import sheet's preview of a near-limit export (64 docks, full lists, three presets) onto a
// near-limit current document, run again as at every choice in the sheet, with the session's
// look-up cache warm. "xApply" is one preview divided by one bare SettingsImport::apply of the
// same inputs, the engine the preview builds on (it also counts the summary and the docks that
// wait for a display).
#include "Moorlane/transfer/ImportPlanner.h"
#include "bench/BenchDocuments.h"
#include "bench/BenchTiming.h"
#include "core/transfer/SettingsImport.h"

#include <benchmark/benchmark.h>

#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void importPreviewWarm(benchmark::State &state) {
    const Bytes bytes = bench::nearLimitExport().encoded();
    const DockSettings current = [] {
        DockSettings settings = bench::nearLimitDocument();
        settings.normalize();
        return settings;
    }();
    ImportPlanner::Facts facts;
    for (int d = 0; d < 16; ++d) {
        const std::string uuid = "DISPLAY-" + std::to_string(d);
        facts.displays.push_back({.uuid = uuid,
                                  .name = "Display " + std::to_string(d),
                                  .main = d == 0,
                                  .connected = true,
                                  .x = 1920.0 * d,
                                  .width = 1920,
                                  .height = 1080});
    }
    facts.homeDirectory = "/home/someone";
    facts.findApp = [](const std::optional<std::string> &path,
                       const std::optional<std::string> &bundleID) -> std::optional<ResolvedApp> {
        if (!path) {
            return std::nullopt;
        }
        return ResolvedApp{*path, bundleID, "App"};
    };
    auto opened = ImportPlanner::session(bytes, "Near limit.json", current, facts);
    if (!std::holds_alternative<std::shared_ptr<ImportSession>>(opened)) {
        state.SkipWithError(std::get<ImportExportFailure>(opened).text().c_str());
        return;
    }
    ImportSession &session = *std::get<std::shared_ptr<ImportSession>>(opened);
    ImportChoices choices;
    choices.takeOutsideItems = true;
    // The first preview fills the cache; every later one finds its answers there.
    benchmark::DoNotOptimize(ImportPlanner::preview(session, choices, current, facts));

    const auto preview = [&] {
        benchmark::DoNotOptimize(ImportPlanner::preview(session, choices, current, facts));
    };
    const auto apply = [&] {
        benchmark::DoNotOptimize(SettingsImport::apply(
            session.exported, current, choices.resolutions,
            ImportPlanner::missingAppPolicy(choices), ImportPlanner::unlistedTargetPolicy(choices),
            ImportPlanner::preservedKeys(), ImportPlanner::context(facts, &session)));
    };
    for (auto _ : state) {
        for (int run = 0; run < 100; ++run) {
            preview();
        }
    }
    bench::TimedApart times;
    times.block(5, preview, apply);
    state.counters["xApply"] = times.firstMedian() / times.secondMedian();
}

BENCHMARK(importPreviewWarm)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
