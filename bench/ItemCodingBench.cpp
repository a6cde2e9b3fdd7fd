// Reading and writing one full item list (300 tiles of mixed kinds, with group members) against
// a bare nlohmann parse and dump of the same bytes. The "xBare" counter is the time of the item
// coding divided by the time of the bare operation.
#include "bench/BenchDocuments.h"
#include "core/model/DecodeLedger.h"
#include "core/model/DockLayout.h"

#include <benchmark/benchmark.h>

#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The text is built on the first call and kept in a function-local static, so the four benchmarks
// work on the same bytes and the returned reference stays valid between calls.
const std::string &documentText() {
    static const std::string text = [] {
        return writeDocument(encodeValue(bench::mixedLayout(300)));
    }();
    return text;
}

// The ledger is local to the call: each run pays for a new one, and nothing recorded in it carries
// over to the next.
DockLayout decodeItems(const std::string &text) {
    DecodeLedger ledger;
    return decodeValue<DockLayout>(parseDocument(text), {&ledger});
}

void itemsDecode(benchmark::State &state) {
    const std::string &text = documentText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeItems(text));
    }
    // Both sides are timed again here, after the state loop, so the counter does not depend on
    // bareParse being run too. At 3 ms for ours and 2 ms for bare it reads 1.5.
    const double ours =
        bench::secondsPerRun(200, [&] { benchmark::DoNotOptimize(decodeItems(text)); });
    const double bare =
        bench::secondsPerRun(200, [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
    state.counters["xBare"] = ours / bare;
    // Only the loop's iterations count here; the 200 runs per side above are not among them.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void itemsEncode(benchmark::State &state) {
    const std::string &text = documentText();
    const DockLayout layout = decodeItems(text);
    const nlohmann::json parsed = nlohmann::json::parse(text);
    // The ratio is fair only if both writers produce identical bytes, hence the same two-space
    // indent as in the timed dump below. The return also keeps the counters from being set after a
    // mismatch.
    if (encodeDocument(layout).text() != parsed.dump(2)) {
        state.SkipWithError("the layout does not write the bytes it was read from");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(encodeDocument(layout).text());
    }
    const double ours =
        bench::secondsPerRun(200, [&] { benchmark::DoNotOptimize(encodeDocument(layout).text()); });
    const double bare =
        bench::secondsPerRun(200, [&] { benchmark::DoNotOptimize(parsed.dump(2)); });
    state.counters["xBare"] = ours / bare;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void bareParse(benchmark::State &state) {
    const std::string &text = documentText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void bareDump(benchmark::State &state) {
    // Parsed once outside the loop, so that only the dump is timed.
    const nlohmann::json parsed = nlohmann::json::parse(documentText());
    for (auto _ : state) {
        benchmark::DoNotOptimize(parsed.dump(2));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * documentText().size()));
}

BENCHMARK(itemsDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(bareParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(itemsEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK(bareDump)->Unit(benchmark::kMicrosecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
