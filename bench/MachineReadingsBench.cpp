// Reading the battery, CPU and memory 10,000 times from a fake /sys and /proc tree through the
// tiles' sources, against plain reads of the same files.
#include "Moorlane/widgets/PowerSource.h"
#include "Moorlane/widgets/SystemLoadSource.h"
#include "bench/BenchTiming.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxReadings.h"
#include "platform/sim/VirtualTime.h"
#include "tests/platform/machine/FakeMachineTree.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Both timed loops use this count, so the two sides cover equal rounds. One plain round is a
// folder listing and nine file reads, so a whole block opens 90,000 files.
constexpr int readingRounds = 10000;

// Opens, reads and closes the file, as the least any reader of it must do.
void plainRead(const Path &file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened is passed over without an error, so a wrong path in sameFiles
    // would make the plain side cheaper and raise the ratio unnoticed.
    if (fd < 0) {
        return;
    }
    // One read takes at most 4,096 bytes, so a fake file has to stay below that to be read whole.
    std::array<char, 4096> buffer{};
    benchmark::DoNotOptimize(read(fd, buffer.data(), buffer.size()));
    close(fd);
}

void plainList(const Path &folder) {
    if (DIR *listing = opendir(folder.c_str())) {
        // The entry belongs to the listing and may be overwritten by the next readdir, so it is
        // not kept past its turn.
        while (const dirent *entry = readdir(listing)) {
            benchmark::DoNotOptimize(entry);
        }
        closedir(listing);
    }
}

void BM_MachineReadingsFromAFakeTree(benchmark::State &state) {
    platform::FakeMachineTree tree;
    tree.supply("AC", {{"type", "Mains"}, {"online", "1"}});
    tree.supply("BAT0", {{"type", "Battery"},
                         {"present", "1"},
                         {"energy_now", "50"},
                         {"energy_full", "80"},
                         {"status", "Charging"}});
    tree.stat(100, 0, 50, 800);
    tree.meminfo(16'000'000, 4'000'000);
    platform::sim::VirtualTime time;
    platform::LinuxFiles files;
    // Both sources below share this one object. The tree, clock and files are declared before it
    // and so are destroyed after it.
    platform::LinuxReadings readings(files, time.mainLoop(), tree.options());
    PlatformPowerSource power(readings);
    PlatformSystemLoad load(readings);

    const Path supplies = tree.folder() / "sys/class/power_supply";
    // Seven supply files and two proc files, matching what is put into the tree above; a property
    // added there needs its path here too.
    const std::vector<Path> sameFiles = {
        supplies / "AC/type",      supplies / "AC/online",       supplies / "BAT0/type",
        supplies / "BAT0/present", supplies / "BAT0/energy_now", supplies / "BAT0/energy_full",
        supplies / "BAT0/status",  tree.folder() / "proc/stat",  tree.folder() / "proc/meminfo"};

    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                for (int i = 0; i < readingRounds; ++i) {
                    benchmark::DoNotOptimize(power.reading());
                    benchmark::DoNotOptimize(load.reading());
                }
            },
            [&] {
                for (int i = 0; i < readingRounds; ++i) {
                    plainList(supplies);
                    for (const Path &file : sameFiles) {
                        plainRead(file);
                    }
                }
            });
    }
    // The sources' median over the plain reads' median: 300 ms against 100 ms gives 3.
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_MachineReadingsFromAFakeTree)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
