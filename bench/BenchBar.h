// What the bar's benchmarks share: application tiles, and a bottom dock's panel of them.
#pragma once

#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/tiles/Tile.h"
#include "bench/BenchPlatform.h"
#include "core/settings/DockSettings.h"
#include "platform/desktop/Screens.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace moorlane::bench {

inline std::vector<Tile> appTiles(int count) {
    std::vector<Tile> tiles;
    for (int i = 0; i < count; ++i) {
        Tile tile;
        tile.source =
            Tile::Source::ofItem(DockItem::app("/Applications/App" + std::to_string(i) + ".app"));
        tile.title = "App " + std::to_string(i);
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

inline std::vector<Tile> sixtyTiles() { return appTiles(60); }

// A bottom dock on the world's first display, its panel showing `count` application tiles.
struct BarPanel : BenchPlatform {
    DockSettings settings;
    std::shared_ptr<DockPanelController> panel;

    BarPanel(platform::sim::DesktopWorld world, int count) : BenchPlatform(std::move(world)) {
        const platform::ScreenRecord screen = platform->screens->screens().front();
        const Uuid dockID = *settings.addDock(screen.displayUUID, DockEdge::bottom);
        DockPanelHost host = DockPanelController::defaultHost();
        host.settings = [this] { return &settings; };
        panel = std::make_shared<DockPanelController>(dockID, host);
        panel->update(screen, *settings.dock(dockID), appTiles(count), settings, false);
    }
};

} // namespace moorlane::bench
