// The geometry of the live preview of one dock: the dock placed on its display as the running
// dock places it, scaled into the canvas, its tiles magnified under the pointer; and where a
// dragged tile would land. A value rebuilt on every drawing; it keeps no cache.
//
//     const auto layout = SelectedDockPreviewLayout::make(settings, displays, snapshot, dock,
//                                                         {480, 190}, pointer);
//     layout.reorderIndex(drop, movingTileID);     // a position among the snapshot's entries
//
// Three spaces: display points (the placement), bar space (origin at the bar's top left, y
// down, unscaled) and the canvas (view points, y down): a bar point (x, y) is drawn at
// (x · scale + origin.x, y · scale + origin.y). Positions count the snapshot's entries, running
// applications that are no list items included.
#pragma once

#include "Moorlane/settings/model/SettingsSnapshots.h"
#include "core/layout/AxisRect.h"
#include "core/layout/DockMetrics.h"
#include "core/model/DockConfig.h"
#include "foundation/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace moorlane {

class DockSettings;
class SettingsModel;

struct SelectedDockPreviewLayout {
    struct Tile {
        // The index of the tile's entry among the snapshot's entries.
        std::int64_t id = 0;
        MapDockEntry entry;
        // In canvas space.
        Rect rect;
    };

    // The margins the canvas keeps, and the most a small bar is enlarged.
    static constexpr double marginX = 32;
    static constexpr double marginY = 20;
    static constexpr double maxScale = 1.25;
    // The screen a dock of a display that is not connected is laid out on.
    static constexpr Size standInScreen{1440, 900};

    Rect bar;
    std::vector<Tile> tiles;
    double cornerRadius = 0;
    DockMetrics metrics;
    std::vector<AxisRect> rects;
    std::vector<std::int64_t> keptIndices;
    DockEdge edge = DockEdge::bottom;
    Point origin;
    double scale = 1;
    Size viewSize;
    Rect dropBounds;

    static SelectedDockPreviewLayout make(const DockSettings &settings,
                                          const std::vector<DisplaySnapshot> &displays,
                                          const MapDockSnapshot &snapshot, const DockConfig &dock,
                                          Size canvas, std::optional<Point> pointer);
    // From the model's current settings, displays and the dock's map snapshot.
    static SelectedDockPreviewLayout make(const SettingsModel &model, const DockConfig &dock,
                                          Size canvas, std::optional<Point> pointer);

    // The entry position before which a tile dropped at the canvas point is inserted.
    std::int64_t insertionIndex(Point point) const;
    // The target of a move of the tile `moving`: a drop on the middle half of another icon tile
    // takes its place; anywhere else the insertion index.
    std::int64_t reorderIndex(Point point, std::optional<std::int64_t> moving) const;
    // The line that marks the insertion position in canvas space; none without tiles.
    std::optional<Rect> insertionMarker(std::int64_t index) const;

    // A canvas point as an axis position and a depth from the dock's screen edge; none while the
    // scale cannot be inverted.
    struct AxisPoint {
        double axis = 0;
        double depth = 0;
    };
    std::optional<AxisPoint> axisPoint(Point point) const;
    // An arranged rectangle in canvas space.
    Rect canvasRect(const AxisRect &rect) const;
};

} // namespace moorlane
