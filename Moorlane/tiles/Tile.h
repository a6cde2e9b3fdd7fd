// One drawn tile as the bars, menus and features refer to it: what it stands for and the identity
// text by which every part of the application names it.
//
//     if (tile.source.kind == Tile::Source::Kind::item) ... tile.identity()  // the item's UUID
//
// Only what the dock features and the manager read today; the tile builder gives the rest (slot,
// title, icon, badge, widget face) when it comes.
#pragma once

#include "core/foundation/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>

namespace moorlane {

struct Tile {
    struct Source {
        enum class Kind { item, running, window, tabSelection };
        Kind kind = Kind::item;
        // For an item.
        std::optional<Uuid> itemID{};
        // For a running application.
        std::int32_t pid = 0;
        // For a window.
        std::uint32_t windowID = 0;

        bool operator==(const Source &) const = default;
    };

    Source source{};
    // Changes whenever the tile's drawing must change.
    std::string signature{};

    // The item's UUID text, "pid:" with the process identifier, "window:" with the window's
    // number, or "tab-selection".
    std::string identity() const;

    bool operator==(const Tile &) const = default;
};

} // namespace moorlane
