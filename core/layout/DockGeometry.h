// The unmagnified layout of a dock bar and the screen rectangles around it, as pure functions of
// values: the geometry never sees tiles, only one `TileSlot` per tile, in bar order. Bars of
// several rows (`DockMetrics::isGrid`) are handed to `DockGrid`; magnification, hit testing and
// the tab strip live beside this file (Magnification.h, DropTarget.h, TabStripLayout.h).
//
//     const std::vector<TileSlot> slots{TileSlot::icon, TileSlot::separator, TileSlot::icon};
//     const double length = DockGeometry::contentLength(slots, metrics);
//     const Rect bar = DockGeometry::barFrame(visibleFrame, DockEdge::bottom,
//                                             DockAlignment::center, length, metrics, 0);
//     const auto rects = DockGeometry::layout(slots, metrics);   // one AxisRect per slot
#pragma once

#include "foundation/Geometry.h"
#include "core/layout/AxisRect.h"
#include "core/layout/DockMetrics.h"
#include "core/model/DockOptions.h"
#include "core/model/TileSlot.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace moorlane::DockGeometry {

// The smallest icon size that fitting ever chooses.
inline constexpr double minimumIconSize = 16;

// The strip along one edge of a display that a placed dock covers.
struct Footprint {
    DockEdge edge = DockEdge::bottom;
    double depth = 0;

    friend constexpr bool operator==(const Footprint &, const Footprint &) = default;
};

// A point of a bar view told along the bar's axis and in depth from the screen edge.
struct AxisPoint {
    double axis = 0;
    double depth = 0;

    friend constexpr bool operator==(const AxisPoint &, const AxisPoint &) = default;
};

// The unmagnified length of the bar's content, its padding included; an empty bar is as long
// as one icon. For a grid, the length of its longest row.
double contentLength(std::span<const TileSlot> slots, const DockMetrics &metrics);

// The length each flexible spacer takes in a bar of `barLength`: the spare length shared
// equally, never less than a small spacer. Absent without flexible spacers and for a grid.
std::optional<double> flexibleLength(std::span<const TileSlot> slots, const DockMetrics &metrics,
                                     double barLength);

// One rectangle per slot, starting at `offset`. `scales` multiplies the thickness of icons
// (spacers and separators never grow); a slot without a factor keeps factor 1. Flexible
// spacers take `flexibleLength`, or a small spacer's length when it is absent. A grid gets
// its grid layout, which ignores scales and the flexible length.
std::vector<AxisRect> layout(std::span<const TileSlot> slots, const DockMetrics &metrics,
                             std::span<const double> scales = {}, double offset = 0,
                             std::optional<double> flexibleLength = std::nullopt);

// The bar length that laid-out rectangles need: their extent plus the padding at both ends.
double length(std::span<const AxisRect> rects, const DockMetrics &metrics);

// The largest whole icon size not above `desired` whose content fits `available`, never below
// `minimumIconSize` (a bar that does not fit even then is cut by the placement).
double fittedIconSize(double desired, std::span<const TileSlot> slots, double available,
                      const DockMetrics &templateMetrics);

// The bar's rectangle on screen: `edgeMargin` away from the edge, placed along it by the
// alignment (the inset kept at the aligned end), never starting before the frame's minimum.
Rect barFrame(Rect visibleFrame, DockEdge edge, DockAlignment alignment, double length,
              const DockMetrics &metrics, double inset);

// The frame's extent along the edge less the inset at both ends.
double availableLength(Rect visibleFrame, DockEdge edge, double inset);

// The display frame less the menu bar at its top: the area docks may use. The display frame
// itself when the visible frame is not usable.
Rect barArea(Rect frame, Rect visibleFrame);

// The part of the visible frame that no dock's footprint covers.
Rect clearArea(Rect visibleFrame, std::span<const Footprint> footprints);

// The edge on which the macOS Dock reserves space, read from how the visible frame falls short
// of the display frame; never the top.
std::optional<DockEdge> systemDockEdge(Rect frame, Rect visibleFrame);

// A point of a view of `viewSize` holding a bar on `edge`, in bar terms; the inverse of
// `AxisRect::viewRect`.
AxisPoint axisPoint(Point point, DockEdge edge, Size viewSize);

namespace internal {

// What `while (value > floor && tooLarge(value)) value -= 1;` ends with, for a `tooLarge` that
// holds above some threshold and nowhere below it, in logarithmically many calls: stepping down
// one point at a time from a huge icon size took as long as the size, and from an infinite one
// never ended. A start above 2^52 (where whole steps stop being exact) starts at 2^52.
double steppedDown(double start, double floor, const std::function<bool(double)> &tooLarge);

// The derived lengths of one row, rounded once per call rather than once per slot.
struct RowLengths {
    explicit RowLengths(const DockMetrics &metrics);

    double iconSize;
    double iconLengthFactor;
    double spacing;
    double padding;
    double separator;
    double smallSpacer;

    double length(TileSlot slot) const;
};

// The one-row content length, whatever the metrics' row count.
double rowContentLength(std::span<const TileSlot> slots, const RowLengths &lengths);

// The one-row layout into `out` (cleared first, its capacity reused).
void layoutRow(std::span<const TileSlot> slots, const RowLengths &lengths,
               std::span<const double> scales, double offset, std::optional<double> flexible,
               std::vector<AxisRect> &out);

} // namespace internal

} // namespace moorlane::DockGeometry
