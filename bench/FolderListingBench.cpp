// Reading a folder of 20,000 files with the folder lister (entries built, names cleaned, sorted
// by name) against a bare readdir with fstatat of the same folder; the same listing with the
// entries' kinds from the GIO module against it without; and 10,000 lookups in the thumbnail
// loader's cache against the same keys in a bare std::unordered_map.
#include "Moorlane/stacks/FolderLister.h"
#include "Moorlane/stacks/ThumbnailLoader.h"
#include "bench/BenchTiming.h"
#include "platform/Platform.h"
#include "platform/graphics/Image.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxPluginLoader.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/system/FileKinds.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// A folder of `count` empty files under the system's temporary folder, removed afterwards.
class ManyFiles {
  public:
    explicit ManyFiles(int count) {
        char name[] = "/tmp/moorlane-listing-XXXXXX";
        // mkdtemp writes the chosen name over the X's in place, which is why the template is a
        // writable array and not a pointer to a literal.
        folder_ = mkdtemp(name);
        for (int i = 0; i < count; ++i) {
            // The stream is a temporary: it creates the file and closes it at the end of the
            // statement, so 20,000 files need no more than one descriptor at a time.
            std::ofstream(folder_ / ("Entry " + std::to_string(i) + ".txt"));
        }
    }
    ~ManyFiles() { std::filesystem::remove_all(folder_); }
    const Path &folder() const { return folder_; }

  private:
    Path folder_;
};

void BM_FolderListingOf20000Entries(benchmark::State &state) {
    const ManyFiles many(20000);
    platform::Platform bare;
    bare.files = std::make_unique<platform::LinuxFiles>();
    // Declared after the platform it installs, so it is undone before that platform is destroyed.
    const platform::ScopedPlatform installed(bare);
    std::size_t seen = 0;
    const auto ours = [&] {
        // The request's default limit is raised twentyfold to make room for the 20,000 files.
        const FolderListing listing =
            FolderLister::read({.url = many.folder(), .limit = FolderLister::Request{}.limit * 20},
                               [] { return false; });
        seen += listing.entries.size();
    };
    const auto bareRead = [&] {
        const int fd = open(many.folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // closedir also closes the descriptor its stream was opened on. The stream gets a
        // duplicate, so that fd stays ours for fstatat and is closed separately.
        DIR *dir = fdopendir(fcntl(fd, F_DUPFD_CLOEXEC, 0));
        std::vector<std::pair<std::string, struct stat>> entries;
        // The entry's name is only good until the next readdir, hence the copy into a string. The
        // walk also yields "." and "..", so this side collects 20,002 entries.
        while (const dirent *entry = readdir(dir)) {
            struct stat status {};
            // Links are described themselves and not followed. An entry that can't be read, for
            // instance because it has just gone, is left out.
            if (fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
                entries.emplace_back(entry->d_name, status);
            }
        }
        closedir(dir);
        close(fd);
        seen += entries.size();
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, ours, bareRead);
    }
    benchmark::DoNotOptimize(seen);
    state.counters["xBareReaddir"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_FolderListingOf20000Entries)->Iterations(5);

void BM_FolderListingWithKindsOf20000Entries(benchmark::State &state) {
    const ManyFiles many(20000);
    platform::Platform bare;
    bare.files = std::make_unique<platform::LinuxFiles>();
    bare.plugins = std::make_unique<platform::LinuxPluginLoader>();
    bare.processes = std::make_unique<platform::LinuxProcesses>();
    const platform::ScopedPlatform installed(bare);
    // The loader is set once the platform is installed and before current() is first asked here.
    platform::FileKinds::setLoader(&platform::FileKinds::loadBesideExecutable);
    // Without the module both sides would do the same listing, and a ratio near 1 would say
    // nothing about kinds.
    if (!platform::FileKinds::current()) {
        state.SkipWithError("moorlane-file-kinds.so is not beside the benchmarks");
        return;
    }
    std::size_t described = 0;
    // The flag is the only difference between the two sides; folder, limit and the walk over the
    // entries are shared, so the ratio shows the kinds alone.
    const auto listed = [&](bool wantsKind) {
        const FolderListing listing = FolderLister::read(
            {.url = many.folder(), .wantsKind = wantsKind, .limit = 20000}, [] { return false; });
        for (const StackEntry &entry : listing.entries) {
            described += entry.kindDescription.has_value();
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            1, [&] { listed(true); }, [&] { listed(false); });
    }
    benchmark::DoNotOptimize(described);
    state.counters["xWithoutKinds"] = times.firstMedian() / times.secondMedian();
    // Loader and kinds are static and outlast this function. They are cleared while the platform
    // they were loaded under is still installed.
    platform::FileKinds::setLoader(nullptr);
    platform::FileKinds::install(nullptr);
}
BENCHMARK(BM_FolderListingWithKindsOf20000Entries)->Iterations(5);

void BM_ThumbnailCacheLookups(benchmark::State &state) {
    platform::Platform bare;
    const platform::ScopedPlatform installed(bare);
    ThumbnailLoader loader;
    // One small image serves all 500 paths, so the lookups differ in their keys and not in what
    // they find.
    const auto image =
        platform::Image::drawn({8, 8}, [](platform::Canvas &, platform::Appearance) {});
    // Stands in for real thumbnail making; the pictures named below need not exist.
    loader.provider = [&](const Path &, double, bool) { return image; };
    std::unordered_map<std::string, ThumbnailLoader::ImageRef> plain;
    std::vector<Path> paths;
    for (int i = 0; i < 500; ++i) {
        paths.emplace_back("/home/ana/Pictures/Photo " + std::to_string(i) + ".jpg");
        loader.image(paths.back(), 1.7e9, 32, 2, false, {}, {});
        // The loader is asked for size 32 at scale 2, while the key takes the product, 64. Change
        // one and the other has to follow, or the two sides look up different keys.
        plain[ThumbnailLoader::cacheKey(paths.back(), 1.7e9, 64, false)] = image;
    }
    std::size_t found = 0;
    const auto ours = [&] {
        // 10,000 lookups over 500 paths ask for each path 20 times.
        for (int i = 0; i < 10000; ++i) {
            found += loader.cachedImage(paths[i % 500], 1.7e9, 32, 2, false) != nullptr;
        }
    };
    const auto bareLookups = [&] {
        for (int i = 0; i < 10000; ++i) {
            // The key is built for each lookup here as well, so the ratio leaves what the loader
            // adds beyond making a key and hashing it.
            found += plain.count(ThumbnailLoader::cacheKey(paths[i % 500], 1.7e9, 64, false));
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(3, ours, bareLookups);
    }
    benchmark::DoNotOptimize(found);
    state.counters["xUnorderedMap"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_ThumbnailCacheLookups)->Iterations(20);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
