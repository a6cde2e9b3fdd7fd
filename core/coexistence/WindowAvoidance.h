// How another application's window is kept out of the strips the docks reserve: only the side
// of the window that faces a dock moves, so the window shrinks rather than moves, and only when
// it reaches the display's edge and covers the dock's bar itself.
//
//     if (auto planned = WindowAvoidance::plan(frame, pid, zones, placements, now)) {
//         write(window, planned->frame);
//         if (WindowAvoidance::overflowsDisplay(read(window), *planned->display)) { undo(); }
//     }
//
// Rectangles are in the global display space (origin top left, y down): a rectangle's minY is
// its upper side. Dates are seconds on the caller's clock.
#pragma once

#include "core/coexistence/ExternalPlacements.h"
#include "core/coexistence/ReservedZone.h"
#include "foundation/Geometry.h"
#include "core/model/DockOptions.h"

#include <cstdint>
#include <optional>
#include <span>

namespace moorlane {

class DockConfig;

struct WindowAvoidance {
    WindowAvoidance() = delete;

    // What plan() uses: the space kept between a bar and a window, how far from a zone's outer
    // side a window still touches it, and the least extent a shrunk window keeps.
    static constexpr double gap = 4;
    static constexpr double tolerance = 2;
    static constexpr double minimumExtent = 240;

    struct Planned {
        Rect frame{};
        // The bounds of the display the window was planned on.
        std::optional<Rect> display{};

        bool operator==(const Planned &) const = default;
    };

    // The window with the side facing the dock pulled back to the bar less `gap`; nothing when
    // it does not touch the zone's outer side within `tolerance`, does not reach past that
    // line, does not overlap the bar along the edge, would keep less than `minimumExtent`, or
    // would not change.
    static std::optional<Rect> adjustedFrame(const Rect &window, const Rect &zone, const Rect &bar,
                                             DockEdge edge, double gap, double tolerance,
                                             double minimumExtent);
    // The window against every zone of the display holding its centre, unless an announced
    // placement protects it (which confirms the announcement).
    static std::optional<Planned> plan(const Rect &window, std::int32_t pid,
                                       std::span<const ReservedZone> zones,
                                       ExternalPlacements &placements, double now);
    // Nothing for a dock that is not attached to an edge (floating, or placed in a zone).
    static std::optional<ReservedZone> zone(const DockConfig &dock, const Rect &display,
                                            const Rect &zone, const Rect &bar);
    // Whether a moved window ended up more than a point beyond its display.
    static bool overflowsDisplay(const Rect &actual, const Rect &display);
};

} // namespace moorlane
