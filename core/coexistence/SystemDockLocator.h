// Where the macOS Dock is: on which displays it takes an edge away from the docks, and on which
// display and edge an auto-hiding macOS Dock slides in. macOS tells this only indirectly: a
// fixed macOS Dock shortens one display's usable area, and the macOS Dock's process owns one
// window covering the whole display it lives on. The locator turns one such observation into a
// `Location` and remembers, between observations, where the window was found and which edge was
// last seen, so that a macOS Dock moving between displays does not make the docks jump.
//
//     SystemDockLocator locator(DockEdge::left);   // the edge remembered from earlier runs
//     const SystemDockLocator::Location where = locator.locate(
//         {{.uuid = "D1", .bounds = {{0, 0}, {1920, 1080}}}},
//         {.windowBounds = Rect{{0, 0}, {1920, 1080}}, .autohides = true}, now);
//     // where.slidesInOn == "D1", where.slideInEdge == left
//
// Rectangles are in the global display space (origin top left, y down). Times are monotonic
// seconds passed in by the caller; the locator has no clock.
#pragma once

#include "foundation/Geometry.h"
#include "core/model/DockOptions.h"

#include <map>
#include <optional>
#include <span>
#include <string>

namespace moorlane {

class SystemDockLocator {
  public:
    // One connected display as the locator sees it.
    struct Display {
        std::string uuid;
        Rect bounds{};
        // The edge at which the macOS Dock shortens this display's usable area.
        std::optional<DockEdge> reservedEdge{};

        bool operator==(const Display &) const = default;
    };

    // What is known of the macOS Dock at one moment.
    struct Sighting {
        // The bounds of the macOS Dock process's window; absent when it was not found.
        std::optional<Rect> windowBounds{};
        // The edge its preferences name.
        std::optional<DockEdge> orientation{};
        std::optional<bool> autohides{};
        // Hidden by this system.
        bool hiddenByMoorlane = false;

        bool operator==(const Sighting &) const = default;
    };

    struct Location {
        // The displays on which the macOS Dock takes an edge, with that edge.
        std::map<std::string, DockEdge> edges{};
        // Where an auto-hiding macOS Dock slides in, and at which edge.
        std::optional<std::string> slidesInOn{};
        std::optional<DockEdge> slideInEdge{};
        // slideInEdge is the bottom fallback, not known.
        bool edgeIsAssumed = false;

        bool operator==(const Location &) const = default;
    };

    // How long after the macOS Dock's display changed its new place is also reported as taken.
    static constexpr double grace = 2;
    // How far the window's bounds may differ from a display's in each measure.
    static constexpr double tolerance = 1;

    explicit SystemDockLocator(std::optional<DockEdge> lastSeenEdge = std::nullopt)
        : lastSeenEdge_(lastSeenEdge) {}

    // One observation, with the displays in the caller's order; updates the memory.
    Location locate(std::span<const Display> displays, const Sighting &sighting, double now);

    // The edge the macOS Dock was last seen on; survives losing its window.
    std::optional<DockEdge> lastSeenEdge() const { return lastSeenEdge_; }

    bool operator==(const SystemDockLocator &) const = default;

  private:
    // Keeps home, its time and where it came from in step.
    void remember(const std::optional<std::string> &found, double now);

    std::optional<DockEdge> lastSeenEdge_;
    // The display the window is found on now.
    std::optional<std::string> home_;
    double homeSince_ = 0;
    bool homeCameFromAnotherDisplay_ = false;
    // Kept when the window is lost, to tell a move from a reappearance.
    std::optional<std::string> lastFoundHome_;
};

} // namespace moorlane
