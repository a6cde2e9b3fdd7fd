// Test support: the 48-point metrics and the tiles the bar's tests configure.
#pragma once

#include "Moorlane/tiles/Tile.h"
#include "core/layout/DockMetrics.h"

#include <optional>
#include <string>
#include <utility>

namespace moorlane::testing {

inline DockMetrics metrics48() { return DockMetrics(48, 4, 0.1, 0.3, 1, std::nullopt, false); }

// An application tile titled by its name.
inline Tile appTile(const std::string &name) {
    Tile tile;
    tile.source = Tile::Source::ofItem(DockItem::app("/Applications/" + name + ".app"));
    tile.title = name;
    return tile;
}

inline Tile slotTile(DockItem item, TileSlot slot) {
    Tile tile;
    tile.source = Tile::Source::ofItem(std::move(item));
    tile.slot = slot;
    return tile;
}

} // namespace moorlane::testing
