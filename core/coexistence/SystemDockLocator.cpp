#include "core/coexistence/SystemDockLocator.h"

namespace moorlane {

void SystemDockLocator::remember(const std::optional<std::string> &found, double now) {
    if (found) {
        if (home_ != found) {
            homeCameFromAnotherDisplay_ = lastFoundHome_.has_value() && lastFoundHome_ != found;
            home_ = found;
            homeSince_ = now;
        }
        lastFoundHome_ = found;
    } else if (home_) {
        // Losing the window restarts the clock; lastFoundHome_ stays, so that the window
        // reappearing on the same display is no move.
        home_.reset();
        homeCameFromAnotherDisplay_ = false;
        homeSince_ = now;
    }
}

SystemDockLocator::Location SystemDockLocator::locate(std::span<const Display> displays,
                                                      const Sighting &sighting, double now) {
    Location location;
    for (const Display &display : displays) {
        if (display.reservedEdge) {
            location.edges[display.uuid] = *display.reservedEdge;
        }
    }

    std::optional<std::string> found;
    if (sighting.windowBounds) {
        for (const Display &display : displays) {
            if (display.bounds.matches(*sighting.windowBounds, tolerance)) {
                found = display.uuid;
                break;
            }
        }
    }
    remember(found, now);

    auto &edges = location.edges;
    const auto foundEdge = found ? edges.find(*found) : edges.end();
    if (foundEdge != edges.end()) {
        lastSeenEdge_ = foundEdge->second;
    } else if (!edges.empty()) {
        lastSeenEdge_ = edges.begin()->second; // the smallest display UUID, reproducibly
    }

    if (!found || sighting.hiddenByMoorlane) {
        return location;
    }

    const bool fixed =
        sighting.autohides == false || (!sighting.autohides.has_value() && !edges.empty());
    if (fixed) {
        // A fixed macOS Dock stands on one display only: edges reported elsewhere are stale.
        const DockEdge edge =
            foundEdge != edges.end()
                ? foundEdge->second
                : sighting.orientation.value_or(lastSeenEdge_.value_or(DockEdge::bottom));
        Location fixedLocation;
        fixedLocation.edges[*found] = edge;
        return fixedLocation;
    }
    if (foundEdge != edges.end()) {
        return location; // auto-hiding, yet taking its edge
    }

    std::optional<DockEdge> slideInEdge = sighting.orientation;
    if (!slideInEdge) {
        slideInEdge = lastSeenEdge_;
    }
    const bool assumed = !slideInEdge;
    const DockEdge edge = slideInEdge.value_or(DockEdge::bottom);
    const bool withinGrace = now - homeSince_ < grace;

    if (edges.empty()) {
        // Right after a move from another display the new place counts as taken too, so that
        // docks there step aside before the pointer first touches the edge.
        if (withinGrace && homeCameFromAnotherDisplay_) {
            edges[*found] = edge;
        }
        location.slidesInOn = found;
        location.slideInEdge = edge;
        location.edgeIsAssumed = assumed;
        return location;
    }
    if (withinGrace) {
        edges[*found] = edge;
    }
    return location;
}

} // namespace moorlane
