// Building the status menu, as every click on the status item does, for 3 presets and 12 docks,
// against building the same entries (looked-up titles, states, enabled flags, handlers) as plain
// structs in a vector.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/shell/StatusMenu.h"
#include "Moorlane/support/StringTables.h"
#include "bench/BenchManager.h"
#include "bench/BenchTiming.h"
#include "platform/input/Menus.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane;

// One menu entry as bare data. The submenu vector may name the type it sits in, because
// std::vector accepts an incomplete element type as long as no member is used before the struct is
// complete. Fields left out of a designated initializer take the defaults given here.
struct PlainEntry {
    std::string title;
    platform::MenuItemState state = platform::MenuItemState::off;
    bool enabled = true;
    std::function<void()> handler{};
    std::vector<PlainEntry> submenu{};
};

// The entries of the status menu with the same texts, as plain values.
std::vector<PlainEntry> plainMenu(const DockSettings &settings) {
    // The title goes through the string tables here too, so the cost of looking up texts falls on
    // both sides of the ratio.
    const auto entry = [](std::string_view title) {
        return PlainEntry{.title = StringTables::lookup(title), .handler = [] {}};
    };
    std::vector<PlainEntry> menu;
    for (const char *title : {"Settings…", "Switch windows…", "Open Launcher…", "All Docks",
                              "The shared Moorlane list", "A list of its own"}) {
        menu.push_back(entry(title));
    }
    PlainEntry presets = entry("Presets");
    // Slots count from 1 up to and including maxPresets, the same range the benchmark fills with
    // presets.
    for (std::int64_t slot = 1; slot <= DockSettings::maxPresets; ++slot) {
        const auto preset = settings.preset(slot);
        // An empty slot falls back to a numbered name, so slot 2 without a preset reads "Preset
        // 2". A saved preset gives its own name.
        const std::string name = preset ? preset->name : formatText("Preset %d", {slot});
        // Each slot adds a load and a save entry; with the undo entry after the loop, three slots
        // make 2 * 3 + 1 = 7 entries.
        presets.submenu.push_back({.title = formatText("Load “%@”", {name}), .handler = [] {}});
        presets.submenu.push_back({.title = formatText("Save as “%@”…", {name}), .handler = [] {}});
    }
    presets.submenu.push_back(entry("Undo Preset Load"));
    // Moved only once its submenu is complete: after this line the local no longer holds the
    // entries, and adding to it would not reach the menu.
    menu.push_back(std::move(presets));
    for (const char *title : {"Hide macOS Dock", "Automatically Hide and Show the Docks",
                              "Hide All Docks", "About Moorlane", "Quit Moorlane"}) {
        menu.push_back(entry(title));
    }
    PlainEntry help = entry("Help");
    for (const char *title : {"Moorlane Help", "Report a Problem…", "Create a Report for Support…",
                              "Reveal Settings File in Finder"}) {
        help.submenu.push_back(entry(title));
    }
    menu.push_back(std::move(help));
    // The top level has 6 + 1 + 5 + 1 = 13 entries, whatever the number of presets.
    return menu;
}

void StatusMenuForThreePresetsAndTwelveDocks(benchmark::State &state) {
    SimulatedApplication app;
    const auto displays = bench::displaysInARow(3);
    auto manager = DockManager::make();
    bench::withoutSystemDock(*manager);
    DockSettings settings;
    // With three displays and four edges, the two remainders meet in a different pair for each of
    // the 12 docks, so no display gets the same edge twice. Dock 7, for example, goes to display 1
    // and edge value 3.
    for (int i = 0; i < 12; ++i) {
        settings.addDock(displays[static_cast<std::size_t>(i) % displays.size()].uuid,
                         static_cast<DockEdge>(i % 4));
    }
    for (std::int64_t slot = 1; slot <= DockSettings::maxPresets; ++slot) {
        settings.savePreset(slot, "Preset at desk " + std::to_string(slot));
    }
    // Handed over after the docks and presets are in, since both timed sides read their document
    // from the manager.
    manager->settings.set(settings);
    const StatusMenu::Actions actions{.showSettings = [] {}, .showAbout = [] {}, .quit = [] {}};
    const StatusMenu::Neighbours neighbours = StatusMenu::Neighbours::forManager(manager);
    bench::TimedApart times;
    std::size_t items = 0;
    for (auto _ : state) {
        times.block(
            100,
            [&] {
                // The menu is a local of the timed lambda, so letting go of it counts towards the
                // time, as destroying the temporary vector does on the plain side.
                const auto menu = StatusMenu::build(*manager, actions, neighbours);
                // Counts only top-level entries. The sum exists to give the built menu a use that
                // reaches DoNotOptimize.
                items += menu->items.size();
            },
            [&] { items += plainMenu(manager->settings.value()).size(); });
    }
    benchmark::DoNotOptimize(items);
    state.counters["docks"] = static_cast<double>(manager->settings->docks.size());
    // The medians are in seconds, so 0.002 is reported as 2 ms. The first median belongs to the
    // first callable passed to block; swapping the callables would turn the ratio upside down.
    state.counters["msMenu"] = times.firstMedian() * 1000;
    state.counters["msPlain"] = times.secondMedian() * 1000;
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(StatusMenuForThreePresetsAndTwelveDocks)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace MOORLANE_UNITY_ID
} // namespace
