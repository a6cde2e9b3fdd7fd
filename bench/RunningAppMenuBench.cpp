// The whole context menu of a running application's tile on the simulated desktop, the
// application with 40 windows and three menus of 40 items read through Accessibility (its
// window and new-window entries, "Show in Finder", its actions, the add entries and the dock's
// own), against copying the same items as plain structs. And the window titles shortened to the
// menu's width, 1,000 of them, against one measure per title.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/menus/DockMenus.h"
#include "Moorlane/menus/RunningAppEntries.h"
#include "Moorlane/tiles/Tile.h"
#include "bench/BenchManager.h"
#include "bench/BenchPlatform.h"
#include "bench/BenchTiming.h"
#include "platform/Platform.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Fonts.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimulatedAXClient.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using SimulatedDesktopRecord = bench::BenchPlatform;

// Indices divisible by 3, with 0 among them, get the long suffix: 14 of 40 titles and 334 of
// 1,000. Title 3 is long while titles 1 and 2 stay short, so both benchmarks below work on a mix
// of lengths.
std::string windowTitle(int i) {
    std::string title = "Quarterly report " + std::to_string(i);
    if (i % 3 == 0) {
        title += " — draft with the comments of the whole team, second revision";
    }
    return title;
}

// A menu item as plain data: what the menu shows of it.
struct PlainEntry {
    std::string title;
    bool enabled = true;
    platform::MenuItemState state = platform::MenuItemState::off;
    std::uint32_t alternateModifiers = 0;
    std::vector<PlainEntry> children;
};

// Walks the menu depth first and copies each title, so the result owns its data and may outlive
// the menu it was read from. An item without a submenu gets an empty list of children.
std::vector<PlainEntry> plainEntries(const platform::Menu &menu) {
    std::vector<PlainEntry> entries;
    for (const auto &item : menu.items) {
        entries.push_back(
            {.title = item->title,
             .enabled = item->enabled,
             .state = item->state,
             .alternateModifiers = item->alternateModifiers,
             .children = item->submenu ? plainEntries(*item->submenu) : std::vector<PlainEntry>{}});
    }
    return entries;
}

// Counts each entry together with everything below it: one entry holding two childless children
// gives 3, and an empty list gives 0.
std::size_t countEntries(const std::vector<PlainEntry> &entries) {
    std::size_t count = entries.size();
    for (const PlainEntry &entry : entries) {
        count += countEntries(entry.children);
    }
    return count;
}

void BM_ApplicationTileContextMenuOf40WindowsAnd3Menus(benchmark::State &state) {
    SimulatedApplication sim;
    const auto manager = DockManager::make();
    bench::withoutSystemDock(*manager);
    manager->start(sim.temp.path() / "home/.config/Moorlane/settings.json");
    sim.time.runUntilIdle();
    // The simulated clock is moved on by hand, so that what is due shortly after the start has run
    // before the menus are timed.
    sim.time.advance(2.5);
    const Uuid dock = manager->settings->docks.front().id;
    // Set before the application launches and before the first menu is asked for, since its
    // windows and menus are read through Accessibility.
    sim.desktop->change(
        [](platform::sim::DesktopWorld &world) { world.accessibilityTrusted = true; });
    const auto app = sim.desktop->launch({.pid = 42,
                                          .bundleID = "org.example.atlas",
                                          .name = "Atlas",
                                          .bundlePath = "/Applications/Atlas.app",
                                          .launchDate = 1000});
    // The cast is unchecked: it holds only as long as the simulated desktop's record carries a
    // simulated client.
    auto &ax = static_cast<platform::sim::SimulatedAXClient &>(*sim.record->ax);
    std::vector<platform::sim::SimulatedAXClient::Window> windows;
    for (int i = 0; i < 40; ++i) {
        // Indices 0, 7, 14, 21, 28 and 35 are minimized, six windows of the 40; 0 and 21 have a
        // long title as well.
        windows.push_back({.title = windowTitle(i), .minimized = i % 7 == 0});
    }
    ax.setWindows(42, windows);
    // These two entries have no children and take the places 0 and 1, so the three menus filled
    // below land at 2, 3 and 4.
    std::vector<platform::sim::SimulatedAXClient::MenuItem> bar{{.title = "Apple"},
                                                                {.title = "Atlas"}};
    for (int m = 0; m < 3; ++m) {
        platform::sim::SimulatedAXClient::MenuItem menu{.title = "Menu " + std::to_string(m)};
        for (int i = 0; i < 40; ++i) {
            menu.children.push_back({.title = "New Item " + std::to_string(i)});
        }
        bar.push_back(std::move(menu));
    }
    // Place 2 is "Menu 0". Its first item is replaced, not added, so the menu keeps 40 items. The
    // index depends on the two entries put in front, and the change has to come before the bar is
    // handed to the client.
    bar[2].children[0] = {.title = "New Window", .commandChar = "N", .modifiers = 0};
    ax.setMenuBar(42, bar);
    const Tile tile{.source = Tile::Source::ofRunning(app),
                    .title = "Atlas",
                    .url = Path("/Applications/Atlas.app"),
                    .runningApp = app};

    // The reads done once, so that every menu below is built from what they gave.
    DockMenus::contextMenu(manager, dock, tile, 0);
    sim.time.runUntilIdle();
    // The menu is a temporary that ends with this statement; the entries stay valid because they
    // are copies.
    const std::vector<PlainEntry> same =
        plainEntries(*DockMenus::contextMenu(manager, dock, tile, 0));

    std::size_t built = 0;
    // Building and releasing the menu both fall into the timed part. Only the top level is added
    // to the sum, which exists to keep the work from being dropped and is not reported.
    const auto ours = [&] {
        const auto menu = DockMenus::contextMenu(manager, dock, tile, 0);
        built += menu->items.size();
    };
    // The list is captured by reference, so the named copy is what makes each run duplicate all
    // the nested strings and lists, and free them again.
    const auto plain = [&] {
        const std::vector<PlainEntry> copy = same;
        built += copy.size();
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(3, ours, plain);
    }
    // Runs what the menus left in the queue, after the last timed block, so that it counts for
    // neither side.
    sim.time.runUntilIdle();
    benchmark::DoNotOptimize(built);
    // Nested entries are counted here, unlike in the sum above.
    state.counters["entries"] = static_cast<double>(countEntries(same));
    // A value of 20 would mean that building one menu takes as long as copying its data twenty
    // times.
    state.counters["xPlainStructs"] = times.firstMedian() / times.secondMedian();
}
// The fixed count keeps the library from choosing its own number of rounds.
BENCHMARK(BM_ApplicationTileContextMenuOf40WindowsAnd3Menus)->Iterations(10);

void BM_WindowMenuTitleOf1000Titles(benchmark::State &state) {
    SimulatedDesktopRecord sim;
    std::vector<std::string> titles;
    for (int i = 0; i < 1000; ++i) {
        titles.push_back(windowTitle(i));
    }
    const platform::Fonts &fonts = *sim.platform->fonts;
    double width = 0;
    // This side adds string sizes and the other one adds widths. The sum has no meaning of its
    // own; it only makes every result used.
    const auto ours = [&] {
        for (const auto &title : titles) {
            width += static_cast<double>(DockMenus::windowMenuTitle(title, 320).size());
        }
    };
    // The floor of the comparison: one measure for each title, with nothing cut and nothing
    // searched.
    const auto measured = [&] {
        for (const auto &title : titles) {
            width += fonts.measure(title, platform::Font::menu()).width;
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(3, ours, measured);
    }
    benchmark::DoNotOptimize(width);
    state.counters["xOneMeasure"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_WindowMenuTitleOf1000Titles)->Iterations(10);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
