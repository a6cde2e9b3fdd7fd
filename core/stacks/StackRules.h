// The style in which a stack opens, from the tile's chosen style, the number of entries and
// the rows a fan can show beside the tile (StackPanelGeometry::fanCapacity).
//
//     StackRules::resolved(StackStyle::automatic, /*isGroup=*/false, 4, /*fanCapacity=*/5)
//     // StackStyle::fan; with 5 entries, StackStyle::grid
#pragma once

#include "core/model/DockItem.h"

#include <cstdint>

namespace moorlane {

class StackRules {
  public:
    StackRules() = delete;

    // The most entries the automatic style shows as a fan.
    static constexpr std::int64_t automaticFanLimit = 8;

    // Never automatic. An explicit fan needs room for 3 rows, whatever the count; an automatic
    // folder (never a group) fans 1 to automaticFanLimit entries when the fan has room for one
    // row more than it has entries. Everything else opens as a grid.
    static StackStyle resolved(StackStyle style, bool isGroup, std::int64_t count,
                               std::int64_t fanCapacity);
};

} // namespace moorlane
