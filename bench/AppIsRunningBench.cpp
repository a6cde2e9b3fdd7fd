// One scan for the running application as the live environment makes it (every process of
// /proc: its owner, its executable, and the argument list of each of ours), against a bare
// listing of /proc. "xListing" is the ratio of their median times.
#include "bench/BenchTiming.h"
#include "control/cli/DockControlMain.h"
#include "control/store/ApplicationLookup.h"
#include "control/store/EnvironmentProbe.h"
#include "control/store/SystemDockWindow.h"
#include "control/store/SystemEnvironment.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxProcesses.h"

#include <benchmark/benchmark.h>

#include <dirent.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The names of /proc, as any scan must read them.
std::size_t listProc() {
    std::size_t entries = 0;
    if (DIR *proc = opendir("/proc")) {
        while (const dirent *entry = readdir(proc)) {
            entries += entry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(proc);
    }
    return entries;
}

void AppIsRunningScan(benchmark::State &state) {
    const auto live = platform::makeLinuxPlatform();
    platform::Platform &machine = *live;
    SystemDockWindow finder(machine);
    EnvironmentProbe probe(EnvironmentProbe::Services::over(machine));
    ApplicationLookup lookup(*machine.files, *machine.paths, *machine.clock);
    SystemEnvironment environment(machine, finder, probe, lookup, [](const auto &arguments) {
        return DockControlMain::classify(arguments).kind ==
               DockControlMain::Invocation::Kind::control;
    });
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            5, [&] { benchmark::DoNotOptimize(environment.appIsRunning()); },
            [&] { benchmark::DoNotOptimize(listProc()); });
    }
    state.counters["xListing"] = times.firstMedian() / times.secondMedian();
    state.counters["processes"] = static_cast<double>(listProc());
}
BENCHMARK(AppIsRunningScan)->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
