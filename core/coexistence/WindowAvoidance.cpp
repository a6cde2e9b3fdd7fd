#include "core/coexistence/WindowAvoidance.h"

#include "core/model/DockConfig.h"

namespace moorlane {

namespace {

// The rule of adjustedFrame with the touch test on `touching` and everything else on `running`:
// a window shrunk at one dock of its display is still judged by where it was for the next.
std::optional<Rect> adjust(const Rect &touching, const Rect &running, const Rect &zone,
                           const Rect &bar, DockEdge edge, double gap, double tolerance,
                           double minimumExtent) {
    const Rect r = running;
    bool touches = false;
    bool reaches = false;
    bool overlaps = false;
    double remaining = 0;
    Rect shrunk;
    switch (edge) {
    case DockEdge::bottom: {
        const double limit = bar.minY() - gap;
        touches = touching.maxY() >= zone.maxY() - tolerance;
        reaches = r.maxY() > limit;
        overlaps = r.minX() < bar.maxX() && r.maxX() > bar.minX();
        remaining = limit - r.minY();
        shrunk = Rect{{r.minX(), r.minY()}, {r.width(), remaining}};
        break;
    }
    case DockEdge::top: {
        const double limit = bar.maxY() + gap;
        touches = touching.minY() <= zone.minY() + tolerance;
        reaches = r.minY() < limit;
        overlaps = r.minX() < bar.maxX() && r.maxX() > bar.minX();
        remaining = r.maxY() - limit;
        shrunk = Rect{{r.minX(), limit}, {r.width(), remaining}};
        break;
    }
    case DockEdge::left: {
        const double limit = bar.maxX() + gap;
        touches = touching.minX() <= zone.minX() + tolerance;
        reaches = r.minX() < limit;
        overlaps = r.minY() < bar.maxY() && r.maxY() > bar.minY();
        remaining = r.maxX() - limit;
        shrunk = Rect{{limit, r.minY()}, {remaining, r.height()}};
        break;
    }
    case DockEdge::right: {
        const double limit = bar.minX() - gap;
        touches = touching.maxX() >= zone.maxX() - tolerance;
        reaches = r.maxX() > limit;
        overlaps = r.minY() < bar.maxY() && r.maxY() > bar.minY();
        remaining = limit - r.minX();
        shrunk = Rect{{r.minX(), r.minY()}, {remaining, r.height()}};
        break;
    }
    }
    // A window that would become too small is left alone; so is one that is not a number.
    if (!touches || !reaches || !overlaps || !(remaining >= minimumExtent)) {
        return std::nullopt;
    }
    if (shrunk == running) {
        return std::nullopt;
    }
    return shrunk;
}

} // namespace

std::optional<Rect> WindowAvoidance::adjustedFrame(const Rect &window, const Rect &zone,
                                                   const Rect &bar, DockEdge edge, double gap,
                                                   double tolerance, double minimumExtent) {
    return adjust(window, window, zone, bar, edge, gap, tolerance, minimumExtent);
}

std::optional<WindowAvoidance::Planned> WindowAvoidance::plan(const Rect &window, std::int32_t pid,
                                                              std::span<const ReservedZone> zones,
                                                              ExternalPlacements &placements,
                                                              double now) {
    if (placements.protects(pid, window, now)) {
        return std::nullopt;
    }
    Rect running = window;
    std::optional<Rect> display;
    const Point centre{window.midX(), window.midY()};
    for (const ReservedZone &zone : zones) {
        // Only the docks of the display that holds the window's centre (half-open: a centre
        // on the right or lower side belongs to the next display).
        if (!zone.display.contains(centre)) {
            continue;
        }
        if (auto shrunk = adjust(window, running, zone.zone, zone.bar, zone.edge, gap, tolerance,
                                 minimumExtent)) {
            running = *shrunk;
        }
        display = zone.display;
    }
    if (running == window) {
        return std::nullopt;
    }
    return Planned{running, display};
}

std::optional<ReservedZone> WindowAvoidance::zone(const DockConfig &dock, const Rect &display,
                                                  const Rect &zone, const Rect &bar) {
    if (dock.isFloating()) {
        return std::nullopt;
    }
    return ReservedZone{display, zone, bar, dock.edge};
}

bool WindowAvoidance::overflowsDisplay(const Rect &actual, const Rect &display) {
    return !display.insetBy(-1, -1).contains(actual);
}

} // namespace moorlane
