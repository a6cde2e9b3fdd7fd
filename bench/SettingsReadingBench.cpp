// Reading a settings document just below the 4 MiB the store writes at most, against a bare
// nlohmann parse of the same bytes. The "xBare" counter is the time of the full read (parse with
// its checks, strict and lenient decoding, normalisation of the options) divided by the time of
// the bare parse.
#include "bench/BenchDocuments.h"
#include "core/model/DecodeLedger.h"

#include <benchmark/benchmark.h>

#include <string>

namespace moorlane {
namespace {

// The bytes the settings store writes for the shared near-limit document.
const std::string &documentText() {
    static const std::string text = [] {
        const Bytes bytes = SettingsStore::encode(bench::nearLimitDocument());
        return std::string(bytes.begin(), bytes.end());
    }();
    return text;
}

DockSettings readDocument(const std::string &text) {
    DecodeLedger ledger;
    return decodeValue<DockSettings>(parseDocument(text), {&ledger});
}

void settingsRead(benchmark::State &state) {
    const std::string &text = documentText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readDocument(text));
    }
    const double ours =
        bench::secondsPerRun(5, [&] { benchmark::DoNotOptimize(readDocument(text)); });
    const double bare =
        bench::secondsPerRun(5, [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
    state.counters["xBare"] = ours / bare;
    state.counters["MiB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void settingsBareParse(benchmark::State &state) {
    const std::string &text = documentText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(settingsRead)->Unit(benchmark::kMillisecond);
BENCHMARK(settingsBareParse)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace moorlane
