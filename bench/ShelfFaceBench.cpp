// The face of a shelf tile as the tile builder asks for it: a shelf of 100 entries whose files
// were all found before, 1,000 times (each entry one existence test and the Trash rule), against
// 100 bare stat calls of the same files, 1,000 times.
#include "bench/BenchPlatform.h"
#include "bench/BenchTiming.h"

#include "Moorlane/widgets/DockShelfStore.h"
#include "platform/linux/LinuxBookmarks.h"
#include "platform/linux/LinuxTrash.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void BM_ShelfFaceOfHundredLocatedEntries(benchmark::State &state) {
    bench::BenchPlatform sim;
    sim.platform->bookmarks = std::make_unique<platform::LinuxBookmarks>();
    sim.platform->trash =
        std::make_unique<platform::LinuxTrash>(Path(sim.folder.path()) / "share/Trash");
    std::vector<Path> files;
    for (int i = 0; i < 100; ++i) {
        const Path file = Path(sim.folder.path()) / ("file " + std::to_string(i) + ".txt");
        std::ofstream(file) << i;
        files.push_back(file);
    }
    auto store = DockShelfStore::make({.sandboxed = [] { return false; },
                                       .now = [] { return 1.0; },
                                       .log = [](const std::string &) {}});
    DockItem shelf = DockItem::widgetItem(DockWidget::shelf);
    if (store->add(files, shelf.id).added != 100) {
        throw std::runtime_error("the shelf benchmark could not fill its shelf");
    }
    store->face(shelf); // every entry located once

    std::size_t sink = 0;
    const auto faces = [&] {
        for (int i = 0; i < 1000; ++i) {
            sink += store->face(shelf).value.size();
        }
    };
    const auto stats = [&] {
        for (int i = 0; i < 1000; ++i) {
            for (const Path &file : files) {
                struct stat facts {};
                sink += ::stat(file.c_str(), &facts) == 0 ? 1 : 0;
            }
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(1, faces, stats);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["faces_ms"] = times.firstMedian() * 1000;
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_ShelfFaceOfHundredLocatedEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
