// The kind of one position of a dock bar's layout. A bar lists its slots in bar order, one per
// position; only an `icon` slot holds a tile that can take the keyboard selection.
#pragma once

#include "foundation/RawEnum.h"

namespace moorlane {

enum class TileSlot { icon, separator, smallSpacer, largeSpacer, flexibleSpacer };

constexpr bool isSpacer(TileSlot slot) {
    return slot == TileSlot::smallSpacer || slot == TileSlot::largeSpacer ||
           slot == TileSlot::flexibleSpacer;
}

template <> struct RawEnumTable<TileSlot> {
    static constexpr RawEnumEntry<TileSlot> entries[] = {
        MOORLANE_RAW_CASE(TileSlot, icon), MOORLANE_RAW_CASE(TileSlot, separator),
        MOORLANE_RAW_CASE(TileSlot, smallSpacer), MOORLANE_RAW_CASE(TileSlot, largeSpacer),
        MOORLANE_RAW_CASE(TileSlot, flexibleSpacer)};
};

} // namespace moorlane
