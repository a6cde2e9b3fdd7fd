// One "radozov displays --json" call as the simulated desktop grows: 100 displays against 2,000.
// A call reads the description once, so its cost grows with the displays; the ratio of the
// median times ("x2000", goal: below 20, twenty times the displays) shows that nothing asks the
// whole description again for each display.
#include "bench/BenchFiles.h"
#include "bench/BenchProcesses.h"
#include "bench/BenchTiming.h"
#include "tests/platform/DesktopDescriptions.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// A home whose simulated desktop is a row of `count` displays, the first one main.
struct DesktopHome {
    explicit DesktopHome(int count) {
        const std::string config = folder.path() + "/.config";
        std::filesystem::create_directories(config + "/Moorlane");
        std::ofstream(config + "/Moorlane/simulated-desktop.json")
            << platform::rowOfDisplays(count);
        variables = bench::environmentWithHome(folder.path(), config);
    }

    int displays() const {
        return bench::runProgram({bench::radozovProgram(), "displays", "--json"}, variables,
                                 folder.path() + "/out.txt");
    }

    bench::BenchFolder folder;
    std::vector<std::string> variables;
};

void radozovDisplaysAsTheDesktopGrows(benchmark::State &state) {
    const DesktopHome small(100);
    const DesktopHome large(2000);
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                if (small.displays() != 0) {
                    state.SkipWithError("radozov displays failed on 100 displays");
                }
            },
            [&] {
                if (large.displays() != 0) {
                    state.SkipWithError("radozov displays failed on 2,000 displays");
                }
            });
    }
    state.counters["ms100"] = times.firstMedian() * 1000;
    state.counters["ms2000"] = times.secondMedian() * 1000;
    state.counters["x2000"] = times.secondMedian() / times.firstMedian();
}

BENCHMARK(radozovDisplaysAsTheDesktopGrows)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
