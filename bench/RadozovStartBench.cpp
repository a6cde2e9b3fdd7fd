// How long a "radozov version" call takes to start and end, now that the drawing libraries are
// a module only the application loads. "xBefore": against the same call of an earlier build
// given in MOORLANE_BASELINE_RADOZOV (for instance one built from the commit before the drawing
// code came in); shown only when that is set. "xDrawingMapped": against the same program with
// the drawing module, and so Cairo and Pango, loaded into it at start (LD_PRELOAD), as it would
// start had they been linked in. The calls take turns in blocks; the ratios are of medians.
#include "bench/BenchFiles.h"
#include "bench/BenchProcesses.h"
#include "bench/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void BM_RadozovVersionStart(benchmark::State &state) {
    const bench::BenchFolder home;
    const auto variables = bench::environmentWithHome(home.path(), home.path() + "/.config");
    const std::string out = home.path() + "/out.txt";
    const auto call = [&](const std::string &program, const std::vector<std::string> &with) {
        bench::check(bench::runProgram({program, "version"}, with, out) == 0, "radozov version");
    };
    const std::string radozov = bench::radozovProgram();
    const std::string module =
        (std::filesystem::path(radozov).parent_path() / "moorlane-drawing.so").string();
    auto mapped = variables;
    mapped.push_back("LD_PRELOAD=" + module);
    const char *baseline = std::getenv("MOORLANE_BASELINE_RADOZOV");

    bench::TimedApart againstMapped;
    bench::TimedApart againstBefore;
    for (auto _ : state) {
        againstMapped.block(
            5, [&] { call(radozov, variables); }, [&] { call(radozov, mapped); });
        if (baseline != nullptr) {
            againstBefore.block(
                5, [&] { call(radozov, variables); }, [&] { call(baseline, variables); });
        }
    }
    state.counters["start_ms"] = againstMapped.firstMedian() * 1000;
    state.counters["xDrawingMapped"] = againstMapped.firstMedian() / againstMapped.secondMedian();
    if (baseline != nullptr) {
        state.counters["before_ms"] = againstBefore.secondMedian() * 1000;
        state.counters["xBefore"] = againstBefore.firstMedian() / againstBefore.secondMedian();
    }
}
BENCHMARK(BM_RadozovVersionStart)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
