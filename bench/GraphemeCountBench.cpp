// Counting the clusters of a label, as every text measurement does: ASCII labels against a
// plain pass over their bytes, and labels with accents against the ASCII ones.
#include "bench/BenchTiming.h"
#include "foundation/Unicode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

const std::string asciiLabel = "Show the dock on every display that is connected";
const std::string accentedLabel = "Affiche le dock sur chaque écran branché, même éteint";

void GraphemeCountAscii(benchmark::State &state) {
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            200, [] { benchmark::DoNotOptimize(unicode::graphemeCount(asciiLabel)); },
            [] {
                benchmark::DoNotOptimize(std::count_if(asciiLabel.begin(), asciiLabel.end(),
                                                       [](char c) { return c != '\r'; }));
            });
    }
    state.counters["xByteCount"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(GraphemeCountAscii);

void GraphemeCountAccented(benchmark::State &state) {
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            200, [] { benchmark::DoNotOptimize(unicode::graphemeCount(accentedLabel)); },
            [] { benchmark::DoNotOptimize(unicode::graphemeCount(asciiLabel)); });
    }
    state.counters["xAscii"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(GraphemeCountAccented);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
