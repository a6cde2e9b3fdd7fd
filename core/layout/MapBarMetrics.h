// The lengths that govern a dock bar drawn on a display tile of the arrangement map (the map
// rectangle of one display), and the add targets of a display: bar-shaped marks at each free
// edge where the user adds a dock. All lengths are map points; a tile's side is the smaller of
// its width and height, and most lengths shrink with it so a small tile stays legible.
//
//     const MapBarMetrics metrics{.margin = 4, .menuBarHeight = 5, .endInset = 6, .cornerGap = 4};
//     metrics.thickness(tile);                                  // 16 on a tile of side 100
//     const auto targets = metrics.addTargets(displayID, tile, isMain, bars, /*clearance=*/3);
#pragma once

#include "foundation/Geometry.h"
#include "core/layout/ArrangementMap.h"
#include "core/model/DockOptions.h"

#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace moorlane {

struct MapBarMetrics {
    // The largest gap between a display edge and a bar.
    double margin = 0;
    // The largest height of the menu bar drawn on the main display.
    double menuBarHeight = 0;
    // The largest gap between a bar's end and the display's corner.
    double endInset = 0;
    // Between a bar's end and a bar on the adjoining edge.
    double cornerGap = 0;

    // A stretch along an edge's axis: x for the bottom and top edges, y for the side edges.
    struct Span {
        double lower = 0;
        double length = 0;
        friend constexpr bool operator==(const Span &, const Span &) = default;
    };

    double thickness(const Rect &tile) const;
    double menuBar(const Rect &tile) const;
    // From the display edge to a bar on `edge`; the main display's top edge clears its menu bar.
    double marginFor(DockEdge edge, const Rect &tile, bool isMain) const;
    // From the display edge to the inner side of a bar on `edge`.
    double depth(DockEdge edge, const Rect &tile, bool isMain) const;
    // The edges at the start and the end of a bar on `edge`; the start has the smaller map
    // coordinate.
    static std::pair<DockEdge, DockEdge> ends(DockEdge edge);
    // The stretch of the edge a bar may use, clear of the bars on the `blocked` edges at its ends.
    Span span(DockEdge edge, const Rect &tile, bool isMain,
              const std::set<DockEdge> &blocked) const;
    // The add target of one edge, clear of both corners; none on a tile too small for one.
    std::optional<Rect> addTargetRect(const Rect &tile, DockEdge edge, bool isMain) const;
    // The targets of one display, in edge order (bottom, top, left, right): none at an edge
    // a bar holds, nor where the target grown by `clearance` overlaps a bar that holds an edge
    // (of any display) or a target already offered.
    std::vector<MapAddTarget> addTargets(std::string_view displayID, const Rect &tile, bool isMain,
                                         std::span<const MapBar> bars, double clearance) const;

    friend constexpr bool operator==(const MapBarMetrics &, const MapBarMetrics &) = default;
};

} // namespace moorlane
