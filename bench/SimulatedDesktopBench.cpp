// One "radozov displays --json" call as the simulated desktop grows: 100 displays against 2,000.
// A call reads the description once, so its cost grows with the displays; the ratio of the
// median times ("x2000", goal: below 20, twenty times the displays) shows that nothing asks the
// whole description again for each display.
#include "bench/BenchFiles.h"
#include "bench/BenchProcesses.h"
#include "bench/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char **environ;

namespace moorlane {
namespace {

// A home whose simulated desktop is a row of `count` displays, the first one main.
struct DesktopHome {
    explicit DesktopHome(int count) {
        const std::string config = folder.path() + "/.config";
        std::filesystem::create_directories(config + "/Moorlane");
        std::string displays;
        for (int id = 1; id <= count; ++id) {
            displays += (id == 1 ? "" : ",") + std::string(R"({"id": )") + std::to_string(id) +
                        R"(, "name": "Display )" + std::to_string(id) + R"(", "frame": {"x": )" +
                        std::to_string((id - 1) * 1000) +
                        R"(, "y": 0, "width": 1000, "height": 800}})";
        }
        std::ofstream(config + "/Moorlane/simulated-desktop.json")
            << R"({"displays": [)" << displays << R"(], "mainDisplayID": 1})";
        for (char **entry = environ; *entry != nullptr; ++entry) {
            const std::string pair(*entry);
            const std::string key = pair.substr(0, pair.find('='));
            if (key != "HOME" && !key.starts_with("XDG_") && key != "MOORLANE_SETTINGS") {
                variables.push_back(pair);
            }
        }
        variables.push_back("HOME=" + folder.path());
        variables.push_back("XDG_CONFIG_HOME=" + config);
    }

    int displays() const {
        return bench::runProgram({MOORLANE_RADOZOV, "displays", "--json"}, variables,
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

} // namespace
} // namespace moorlane
