// The room a tile's popover may open in: the display's visible frame less the bands that the
// other docks on it cover (their footprints, DockPlacement::footprint).
//
//     const Rect room = PopoverGeometry::region(screen.visibleFrame, otherFootprints);
#pragma once

#include "foundation/Geometry.h"
#include "core/layout/DockGeometry.h"

#include <span>

namespace moorlane::PopoverGeometry {

inline Rect region(Rect visibleFrame, std::span<const DockGeometry::Footprint> otherBars) {
    return DockGeometry::clearArea(visibleFrame, otherBars);
}

} // namespace moorlane::PopoverGeometry
