// What the bar's benchmarks share: sixty application tiles.
#pragma once

#include "Moorlane/tiles/Tile.h"

#include <string>
#include <utility>
#include <vector>

namespace moorlane::bench {

inline std::vector<Tile> sixtyTiles() {
    std::vector<Tile> tiles;
    for (int i = 0; i < 60; ++i) {
        Tile tile;
        tile.source =
            Tile::Source::ofItem(DockItem::app("/Applications/App" + std::to_string(i) + ".app"));
        tile.title = "App " + std::to_string(i);
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

} // namespace moorlane::bench
