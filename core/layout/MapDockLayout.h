// A dock drawn in miniature on the arrangement map: its real placement on its display (the same
// placement the dock windows compute) turned into map rectangles for the bar and each tile it
// keeps, enlarged about the bar's display-side edge where the miniature would be too small to
// see, but never beyond its display tile's length nor thicker than a third of the tile.
//
//     const MapDockLayout drawn(map, screen.frame, screen.visibleFrame, dock, settings, slots,
//                               std::nullopt, housing);
//     for (const Rect &tile : drawn.tiles) ...
#pragma once

#include "foundation/Geometry.h"
#include "core/layout/ArrangementMap.h"
#include "core/layout/DisplayCameraHousing.h"
#include "core/layout/DockPlacement.h"
#include "core/model/DockConfig.h"
#include "core/model/DockOptions.h"
#include "core/model/TileSlot.h"

#include <optional>
#include <span>
#include <vector>

namespace moorlane {

class DockSettings;

struct MapDockLayout {
    // The biggest tile of a miniature is enlarged to at least this many map points.
    static constexpr double minimumDrawnIcon = 12;

    // From a computed placement of `slots` on the display whose map rectangle is `bounds`
    // (when known). Kept indices that are no index into `slots` (a placement of another slot
    // list) are left out.
    MapDockLayout(const ArrangementMap &map, DockPlacement placement, DockEdge edge,
                  std::span<const TileSlot> slots, std::optional<Rect> bounds);

    // Places the dock as the dock windows would, without magnification or tab strip. `pinned`
    // holds one flag per slot; absent pins every slot.
    MapDockLayout(const ArrangementMap &map, Rect screenFrame, Rect visibleFrame,
                  const DockConfig &config, const DockSettings &settings,
                  std::span<const TileSlot> slots, const std::optional<std::vector<bool>> &pinned,
                  const std::optional<DisplayCameraHousing> &cameraHousing);

    DockPlacement placement;
    Rect bar;
    // One per slot kept by the placement, in its order.
    std::vector<Rect> tiles;

    friend bool operator==(const MapDockLayout &, const MapDockLayout &) = default;
};

} // namespace moorlane
