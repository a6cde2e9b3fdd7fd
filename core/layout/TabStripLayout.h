// The tab strip beside a dock bar: a row of tab buttons beside a bar on the bottom or top edge,
// a column beside a bar on a side edge, or a single pop-up button when a column does not fit.
// A row too short for every tab shows as many as fit, an overflow control, and always the
// selected tab. The tab strip view measures its buttons and draws what the layout lists; the
// placement reserves `metrics` beside the bar.
//
//     const auto strip = DockGeometry::tabStripLayout(naturalWidths, selected, DockEdge::bottom,
//                                                     {room.width, room.height}, sizes);
//     if (!strip) ...                       // fewer than two tabs: no strip
//     for (std::int64_t tab : strip->shown) ...
#pragma once

#include "foundation/Geometry.h"
#include "core/model/DockOptions.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace moorlane::DockGeometry {

// The fixed sizes of the strip's controls, in points.
struct TabStripSizes {
    double controlHeight = 0;
    double spacing = 0;
    // Between the strip's border and its buttons, on every side.
    double padding = 0;
    // Between the bar and the strip, counted in the strip's depth.
    double gap = 0;
    double overflowWidth = 0;
    double minimumTabWidth = 0;
    double popUpWidth = 0;

    friend constexpr bool operator==(const TabStripSizes &, const TabStripSizes &) = default;
};

// The size of a laid-out strip: `depth` away from the screen edge (gap included) and `length`
// along it.
struct TabStripMetrics {
    double depth = 0;
    double length = 0;

    friend constexpr bool operator==(const TabStripMetrics &, const TabStripMetrics &) = default;
};

struct TabStripLayout {
    enum class Form { row, column, popUp };

    Form form = Form::row;
    // The tabs that get a button, ascending.
    std::vector<std::int64_t> shown;
    // The width of each shown button; for a pop-up, the pop-up's width alone.
    std::vector<double> widths;
    // A row that leaves tabs out and shows the overflow control.
    bool overflow = false;
    TabStripMetrics metrics;

    friend bool operator==(const TabStripLayout &, const TabStripLayout &) = default;
};

// The strip for tabs of the given natural widths, in tab order, with room `available` (in
// screen orientation). Absent with fewer than two tabs or when `selected` is no tab's index.
// Sizes that are negative or not finite count as 0.
std::optional<TabStripLayout> tabStripLayout(std::span<const double> widths, std::int64_t selected,
                                             DockEdge edge, Size available,
                                             const TabStripSizes &sizes);

} // namespace moorlane::DockGeometry
