// A running application's block of its context menu on the simulated desktop: 40 windows and
// three menus of 40 items read through Accessibility, the window entries, the new-window entries,
// "Show in Finder" and the actions, against the same items built as plain structs from data
// already read. And the window titles shortened to the menu's width, 1,000 of them, against one
// measure per title.
#include "Moorlane/menus/RunningAppEntries.h"
#include "bench/BenchFiles.h"
#include "bench/BenchTiming.h"
#include "platform/Platform.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Fonts.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimulatedAXClient.h"
#include "platform/sim/SimulatedPlatform.h"
#include "platform/sim/VirtualTime.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

struct SimulatedDesktopRecord {
    bench::BenchFolder folder;
    platform::sim::VirtualTime time;
    std::shared_ptr<platform::sim::Desktop> desktop =
        platform::sim::Desktop::live(platform::sim::DesktopWorld::standard(), time.mainLoop(),
                                     time.clock(), std::make_shared<platform::LinuxFiles>());
    std::unique_ptr<platform::Platform> record =
        platform::sim::makePlatform(time, *desktop, folder.path());
    platform::ScopedPlatform installed{*record};
};

std::string windowTitle(int i) {
    std::string title = "Quarterly report " + std::to_string(i);
    if (i % 3 == 0) {
        title += " — draft with the comments of the whole team, second revision";
    }
    return title;
}

struct PlainEntry {
    std::string title;
    bool enabled = true;
    bool mixed = false;
    bool alternate = false;
};

void BM_RunningAppBlockOf40WindowsAnd3Menus(benchmark::State &state) {
    SimulatedDesktopRecord sim;
    sim.desktop->change(
        [](platform::sim::DesktopWorld &world) { world.accessibilityTrusted = true; });
    const auto app = sim.desktop->launch({.pid = 42,
                                          .bundleID = "org.example.atlas",
                                          .name = "Atlas",
                                          .bundlePath = "/Applications/Atlas.app",
                                          .launchDate = 1000});
    auto &ax = static_cast<platform::sim::SimulatedAXClient &>(*sim.record->ax);
    std::vector<platform::sim::SimulatedAXClient::Window> windows;
    for (int i = 0; i < 40; ++i) {
        windows.push_back({.title = windowTitle(i), .minimized = i % 7 == 0});
    }
    ax.setWindows(42, windows);
    std::vector<platform::sim::SimulatedAXClient::MenuItem> bar{{.title = "Apple"},
                                                                {.title = "Atlas"}};
    for (int m = 0; m < 3; ++m) {
        platform::sim::SimulatedAXClient::MenuItem menu{.title = "Menu " + std::to_string(m)};
        for (int i = 0; i < 40; ++i) {
            menu.children.push_back({.title = "New Item " + std::to_string(i)});
        }
        bar.push_back(std::move(menu));
    }
    bar[2].children[0] = {.title = "New Window", .commandChar = "N", .modifiers = 0};
    ax.setMenuBar(42, bar);

    // What the reads give, read once, for the plain build.
    const auto reads = DockMenus::startReads(app, true, {});
    const auto readWindows = reads.windows();
    const auto readEntries = reads.entries();
    sim.time.runUntilIdle();

    std::size_t built = 0;
    const auto ours = [&] {
        auto menu = std::make_shared<platform::Menu>();
        DockMenus::addRunningAppEntries(*menu, app, {});
        DockMenus::addShowInFinder(*menu, app->bundlePath());
        DockMenus::addRunningAppActions(*menu, app);
        built += menu->items.size();
        sim.time.runUntilIdle();
    };
    const auto plain = [&] {
        std::vector<PlainEntry> items;
        for (const auto &window : readWindows) {
            items.push_back({.title = window.title, .mixed = window.isMinimized});
            items.push_back({.title = "Close “" + window.title + "”", .alternate = true});
        }
        items.push_back({.title = "Close All Windows"});
        items.push_back({});
        if (readEntries.newWindow) {
            items.push_back({.title = readEntries.newWindow->title});
        }
        for (const auto &other : readEntries.others) {
            items.push_back({.title = other.title});
        }
        items.push_back({});
        items.push_back({.title = "Show in Finder"});
        items.push_back({.title = "Show All Windows"});
        items.push_back({.title = "Hide"});
        items.push_back({.title = "Quit"});
        items.push_back({.title = "Force Quit", .alternate = true});
        built += items.size();
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(3, ours, plain);
    }
    benchmark::DoNotOptimize(built);
    state.counters["xPlainStructs"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_RunningAppBlockOf40WindowsAnd3Menus)->Iterations(10);

void BM_WindowMenuTitleOf1000Titles(benchmark::State &state) {
    SimulatedDesktopRecord sim;
    std::vector<std::string> titles;
    for (int i = 0; i < 1000; ++i) {
        titles.push_back(windowTitle(i));
    }
    const platform::Fonts &fonts = *sim.record->fonts;
    double width = 0;
    const auto ours = [&] {
        for (const auto &title : titles) {
            width += static_cast<double>(DockMenus::windowMenuTitle(title, 320).size());
        }
    };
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
