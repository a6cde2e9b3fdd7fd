// Where one dock goes on one display: which of its slots are shown, the metrics it is drawn
// with, the bar, the window that carries it, the room magnification may take, the room reserved
// for the tab strip, and whether it floats. Computed from values alone; the dock windows, the
// arrangement map and the settings preview all place docks through these three calls, in order:
//
//     const Rect work = DockPlacement::area(screen.frame, screen.visibleFrame, dock, settings,
//                                           tabStripDepth, housing);
//     const DockAlignment alignment = DockPlacement::alignment(dock, settings, housing);
//     const DockPlacement placed = DockPlacement::compute(
//         work, dock.edge, alignment, slots, pinned, templateMetrics, magnifiedSize, tabStrip,
//         dock.floating, dock.zone);
//
// The regions derived from a placement (the magnified window, the parked window, the pointer
// regions, the footprint) are its member functions; PopoverGeometry.h has the popover's room.
// Rectangles are global screen points with y up; "along" is the bar's axis (x on the bottom and
// top edges, y on the side edges), "across" the other one.
#pragma once

#include "foundation/Geometry.h"
#include "core/layout/DisplayCameraHousing.h"
#include "core/layout/DockGeometry.h"
#include "core/layout/DockMetrics.h"
#include "core/layout/TabStripLayout.h"
#include "core/model/DockConfig.h"
#include "core/model/DockFloat.h"
#include "core/model/DockOptions.h"
#include "core/model/DockZone.h"
#include "core/model/TileSlot.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace moorlane {

class DockSettings;

struct DockPlacement {
    // The share of the work frame's extent across the bar that a docked bar may take.
    static constexpr double maxDepthShare = 0.4;
    // The thickness of a parked dock's window, which catches the pointer at the display edge.
    static constexpr double triggerThickness = 2;
    // Kept between a bar's end and a bar on the adjoining edge, for callers that draw both.
    static constexpr double cornerGap = 4;

    // Indices into the dock's slot list of the slots shown, in order; slots dropped for lack of
    // room are missing.
    std::vector<std::int64_t> keptIndices = {};
    // As drawn: the icon size after shrinking, the edge margin after clamping, the rows used.
    DockMetrics metrics;
    Rect barFrame = {};
    // At rest: the bar, the margin between it and the display edge, and the tab strip's room.
    Rect windowFrame = {};
    // The icon size under the pointer, when magnification is on and has room.
    std::optional<double> magnifiedSize = std::nullopt;
    // The length magnification may add at each end of the bar.
    double growth = 0;
    // The depth magnification adds away from the display edge.
    double extraDepth = 0;
    // For docked bars only: the room for growth at the lower end of the axis (the left end of a
    // horizontal bar, the bottom end of a vertical one) and at the upper end.
    std::optional<double> growthAtLowerEnd = std::nullopt;
    std::optional<double> growthAtUpperEnd = std::nullopt;
    std::optional<Rect> tabStripFrame = std::nullopt;
    bool isFloating = false;

    // The rectangle the dock may use: the display's bar area, narrowed for a docked bottom or
    // top bar by the side docks beside it when either holds a flexible spacer, and for a docked
    // top bar by the camera housing. `tabStripDepth` gives the depth of a dock's tab strip (an
    // empty function counts as 0 everywhere).
    static Rect area(Rect screenFrame, Rect visibleFrame, const DockConfig &config,
                     const DockSettings &settings,
                     const std::function<double(const Uuid &)> &tabStripDepth,
                     const std::optional<DisplayCameraHousing> &cameraHousing);

    // Centre for a docked top bar that shows below a camera housing, else the dock's own.
    static DockAlignment alignment(const DockConfig &config, const DockSettings &settings,
                                   const std::optional<DisplayCameraHousing> &cameraHousing);

    // Fits the slots into `visibleFrame` (the work frame of `area`). `pinned` holds one flag per
    // slot; a slot without a flag counts as pinned, so it is never dropped. A zone or a floating
    // position makes the dock float.
    static DockPlacement
    compute(Rect visibleFrame, DockEdge edge, DockAlignment alignment,
            std::span<const TileSlot> slots, const std::vector<bool> &pinned,
            const DockMetrics &templateMetrics, std::optional<double> magnifiedSize = std::nullopt,
            std::optional<DockGeometry::TabStripMetrics> tabStrip = std::nullopt,
            std::optional<DockFloat> floating = std::nullopt,
            std::optional<DockZone> zone = std::nullopt);

    // The placement moved so that its bar centre sits at `floating` within `frame`, its expanded
    // window kept inside (the left or bottom side wins when it cannot be); floating.
    static DockPlacement floated(const DockPlacement &placement, const DockFloat &floating,
                                 Rect frame, DockEdge edge);

    // A floating dock dragged by (dx, dy): its zone, when it has one, moves within the work
    // frame, and its floating position becomes the moved bar centre within the zone (or the
    // work frame).
    static void moveFloating(DockConfig &config, Rect barFrame, double dx, double dy,
                             Rect workFrame);

    // ---- Regions derived from a placement (DockPlacementRegions.cpp) ----

    // The bar extended to the display edge by the margin.
    Rect restingBarWindowFrame(DockEdge edge) const;
    // The window while magnification may grow the bar: grown at both ends and away from the
    // edge, the tab strip kept inside.
    Rect expandedWindowFrame(DockEdge edge) const;
    // A copy that reserves no room for the tab strip.
    DockPlacement reservingNoTabStrip(DockEdge edge) const;
    // What catches the pointer at rest: the window, or the bar's window and the tab strip.
    std::vector<Rect> restingPointerRegions(DockEdge edge) const;
    // The band along the edge that the dock covers; none for a floating dock.
    DockGeometry::Footprint footprint(DockEdge edge) const;
    // The thin strip along the edge that catches the pointer while the dock is parked:
    // `triggerThickness` plus `extra` (when finite and not negative), at most half the frame.
    static Rect parkedWindowFrame(Rect visibleFrame, DockEdge edge, double extra);

    friend bool operator==(const DockPlacement &, const DockPlacement &) = default;

  private:
    // The placement scaled about its centre to fit `target`, never enlarged; floating.
    static DockPlacement fitted(const DockPlacement &placement, Rect target, DockEdge edge);
};

} // namespace moorlane
