// What the dock manager's benchmarks share: displays side by side and the seams that keep the
// macOS Dock out of the way, so that every dock may be shown.
#pragma once

#include "Moorlane/manager/DockManager.h"
#include "bench/BenchDocuments.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <memory>

#include <string>
#include <vector>

namespace moorlane::bench {

// `count` displays of 1920 x 1080 in a row, with stable identifiers.
inline std::vector<DisplayInfo> displaysInARow(int count) {
    std::vector<DisplayInfo> displays;
    for (int i = 0; i < count; ++i) {
        DisplayInfo display;
        display.uuid = Uuid::nameBased("bench.display", {std::to_string(i)}).text();
        display.name = "Display " + std::to_string(i);
        display.displayID = static_cast<std::uint32_t>(i + 1);
        display.screen.frame = {{1920.0 * i, 0}, {1920, 1080}};
        display.screen.visibleFrame = {{1920.0 * i, 0}, {1920, 1055}};
        displays.push_back(display);
    }
    return displays;
}

// The document with 64 docks like its first one, over the displays in turn and then their four
// edges, all showing a shared list of 24 mixed items.
inline DockSettings sixtyFourDocks(DockSettings settings,
                                   const std::vector<DisplayInfo> &displays) {
    constexpr DockEdge edges[] = {DockEdge::bottom, DockEdge::left, DockEdge::right, DockEdge::top};
    settings.setSharedLayout(mixedLayout(24));
    const DockConfig model = settings.docks.front();
    settings.docks.clear();
    for (std::size_t i = 0; i < 64; ++i) {
        DockConfig dock = model;
        dock.id = Uuid::nameBased("bench.dock", {std::to_string(i)});
        dock.displayUUID = displays[i % displays.size()].uuid;
        dock.edge = edges[(i / displays.size()) % 4];
        settings.docks.push_back(dock);
    }
    return settings;
}

// The macOS Dock as hidden by the application: it leaves every edge to the docks.
inline void withoutSystemDock(DockManager &manager) {
    manager.seams.systemDockEdgeProvider = [](const DisplayInfo &) {
        return std::optional<DockEdge>();
    };
    manager.seams.systemDockSightingProvider = [] {
        return SystemDockLocator::Sighting{.hiddenByMoorlane = true};
    };
    manager.seams.log = [](const std::string &) {};
}

// A manager started in the application's home with the macOS Dock out of the way, over
// `displays` (the simulated desktop's own when none), once its start has settled.
inline std::shared_ptr<DockManager> startedManager(SimulatedApplication &app,
                                                   std::vector<DisplayInfo> displays = {}) {
    auto manager = DockManager::make();
    if (!displays.empty()) {
        manager->seams.displayProvider = [displays = std::move(displays)] { return displays; };
    }
    withoutSystemDock(*manager);
    manager->start(app.temp.path() / "home/.config/Moorlane/settings.json");
    app.time.advance(2.5);
    return manager;
}

} // namespace moorlane::bench
