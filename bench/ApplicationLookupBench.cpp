// Resolving an application by name among 500 bundles on disk: cold (the folders read anew, as
// after the two-second cache ran out) and warm (the cached list), with the cold time against a
// bare walk with lstat of the same folders, which is the least any reading must do.

#include "bench/BenchDocuments.h"
#include "control/store/ApplicationLookup.h"
#include "foundation/PropertyList.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxStandardPaths.h"
#include "platform/sim/ManualClock.h"
#include "tests/platform/TemporaryFolder.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// 500 bundles with binary information files: 300 in "/Applications" (100 of them in ten
// sub-folders), 100 in home's "Applications", 100 in "/System/Applications".
class Machine {
  public:
    Machine() {
        const Bytes info =
            PropertyList::write(RawValue::Dictionary{{"CFBundleIdentifier", "com.example.app"},
                                                     {"CFBundleName", "App"},
                                                     {"CFBundleShortVersionString", "1.0"}},
                                PropertyList::Format::binary);
        const std::string infoText(info.begin(), info.end());
        const auto bundle = [&](const std::string &folder, int number) {
            root.write(folder + "/App " + std::to_string(number) + ".app/Contents/Info.plist",
                       infoText);
        };
        for (int i = 0; i < 500; ++i) {
            if (i < 200) {
                bundle("Applications", i);
            } else if (i < 300) {
                bundle("Applications/Group " + std::to_string(i % 10), i);
            } else if (i < 400) {
                bundle("home/u/Applications", i);
            } else {
                bundle("System/Applications", i);
            }
        }
    }

    platform::TemporaryFolder root;
    platform::LinuxStandardPaths paths{{{"HOME", "/home/u"}}, root.path()};
    platform::LinuxFiles files;
    platform::sim::ManualClock clock;
    ApplicationLookup lookup{files, paths, clock};
};

Machine &machine() {
    static Machine shared;
    return shared;
}

// Lists each searched folder (and the first two folders' sub-folders) and lstats every entry.
std::size_t bareWalk(const std::vector<std::string> &folders) {
    std::size_t entries = 0;
    const auto walk = [&](const std::string &folder, bool descend, const auto &self) -> void {
        DIR *dir = opendir(folder.c_str());
        if (dir == nullptr) {
            return;
        }
        while (const dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            struct stat status {};
            if (fstatat(dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            ++entries;
            if (descend && S_ISDIR(status.st_mode) && !name.ends_with(".app") &&
                !name.starts_with('.')) {
                self(folder + "/" + name, false, self);
            }
        }
        closedir(dir);
    };
    for (std::size_t i = 0; i < folders.size(); ++i) {
        walk(folders[i], i < 2, walk);
    }
    return entries;
}

void BM_BareFolderWalk(benchmark::State &state) {
    Machine &m = machine();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bareWalk(m.lookup.searchFolders()));
    }
}
BENCHMARK(BM_BareFolderWalk)->Unit(benchmark::kMillisecond);

void BM_ResolveByNameCold(benchmark::State &state) {
    Machine &m = machine();
    const auto resolve = [&] {
        m.clock.advance(ApplicationLookup::cacheSeconds); // the cached list is too old
        const auto found = m.lookup.resolveApplication("app 499");
        if (!found) {
            throw std::runtime_error("the benchmark's application was not found");
        }
        benchmark::DoNotOptimize(found->path.data());
    };
    resolve();
    for (auto _ : state) {
        resolve();
    }
    const double cold = bench::secondsPerRun(20, resolve);
    const double bare = bench::secondsPerRun(
        20, [&] { benchmark::DoNotOptimize(bareWalk(m.lookup.searchFolders())); });
    // How many bare walks of the same folders one cold lookup costs.
    state.counters["xBareWalk"] = cold / bare;
}
BENCHMARK(BM_ResolveByNameCold)->Unit(benchmark::kMillisecond);

void BM_ResolveByNameWarm(benchmark::State &state) {
    Machine &m = machine();
    m.clock.advance(ApplicationLookup::cacheSeconds);
    m.lookup.resolveApplication("app 0"); // reads the folders once
    for (auto _ : state) {
        const auto found = m.lookup.resolveApplication("app 499");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ResolveByNameWarm)->Unit(benchmark::kMicrosecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
