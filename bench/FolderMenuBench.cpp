// A folder menu built from a listing of 2,000 entries (the lister's limit): the listing
// converted and the menu filled with its 150 items and the closing line, against the same
// entries converted and the same items built as plain structs: what the menu items, their
// handlers and the lazy submenus cost over the bare data.
#include "Moorlane/menus/FolderMenu.h"
#include "bench/BenchTiming.h"
#include "platform/Platform.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

struct PlainItem {
    std::string title;
    Path url;
    bool isFolder = false;
};

void BM_FolderMenuOf2000Entries(benchmark::State &state) {
    // The menu's texts are looked up through the installed platform.
    platform::Platform bare;
    const platform::ScopedPlatform installed(bare);
    FolderListing listed;
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "Entry " + std::to_string(i);
        listed.entries.push_back(
            StackEntry{.path = "/home/ana/Big/" + name, .name = name, .isFolder = i % 10 == 0});
    }
    listed.truncated = true;
    const Path folder("/home/ana/Big");
    std::size_t built = 0;
    const auto ours = [&] {
        platform::Menu menu;
        FolderMenu::fill(menu, folder, FolderMenu::listing(listed), [](const Path &) {});
        built += menu.items.size();
    };
    const auto plain = [&] {
        std::vector<PlainItem> entries;
        entries.reserve(listed.entries.size());
        for (const StackEntry &entry : listed.entries) {
            entries.push_back({entry.name, Path(entry.path), entry.isFolder});
        }
        std::vector<PlainItem> items;
        for (std::size_t i = 0; i < FolderMenu::shownLimit; ++i) {
            items.push_back(entries[i]);
        }
        built += items.size();
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(3, ours, plain);
    }
    benchmark::DoNotOptimize(built);
    state.counters["xPlainStructs"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_FolderMenuOf2000Entries)->Iterations(30);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
