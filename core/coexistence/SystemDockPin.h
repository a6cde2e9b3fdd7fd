// The geometry that keeps the pointer from calling the macOS Dock to a display. With separate
// Spaces the macOS Dock moves to whichever display the pointer pushes against at its edge; a
// guard zone is a thin strip along such an edge from which the pointer is lifted back before it
// reaches the edge, except near the display's corners, where it is let through.
//
//     const auto zones = SystemDockPin::guardZones(displays, "", DockEdge::bottom, {},
//                                                  SystemDockPin::guardDepth);
//     switch (SystemDockPin::deflection(pointer, zones).kind) {
//     case SystemDockPin::Deflection::Kind::lift:   // move the pointer to .to
//     case SystemDockPin::Deflection::Kind::corner: // let it through
//     case SystemDockPin::Deflection::Kind::none:   break;
//     }
//
// Every rectangle and point here is in the global display space (origin top left, y down): a
// display's bottom edge is at its maxY. The top edge never gets a zone or a segment. Beside the
// zones, `SystemDockPin::Plan` is what the rebuild plan reads of a pin: the kept edge and display
// and the zones it guards.
#pragma once

#include "core/coexistence/EdgeStretch.h"
#include "foundation/Geometry.h"
#include "core/model/DockOptions.h"

#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class Encoder;
class Decoder;

// One connected display as pinning sees it.
struct PinDisplay {
    std::string uuid;
    Rect bounds{};
    bool isMain = false;

    bool operator==(const PinDisplay &) const = default;
};

// One guard strip along a display edge. Coded as a JSON object: "displayUUID", "edge" (its raw
// text), "rect" as [[x, y], [width, height]], "liftCoordinate", and the corners in the form of
// "rect", left out when absent; a missing or null corner reads as absent.
struct PinGuardZone {
    std::string displayUUID;
    DockEdge edge = DockEdge::bottom;
    Rect rect{};
    // The y (bottom zone) or x (left and right zones) a pointer in the zone is moved to.
    double liftCoordinate = 0;
    // The corner square where the strip starts at a display corner (its left end for a bottom
    // zone, its top end otherwise), and the one at its other end.
    std::optional<Rect> startCorner{};
    std::optional<Rect> endCorner{};

    bool operator==(const PinGuardZone &) const = default;

    void encode(Encoder &encoder) const;
    static PinGuardZone decode(const Decoder &decoder);
};

struct SystemDockPin {
    SystemDockPin() = delete;

    // The depth the dock manager asks zones to have.
    static constexpr double guardDepth = 2;
    // The largest side of a corner square.
    static constexpr double cornerSize = 6;

    // What the rebuild plan reads of a pin.
    struct Plan {
        DockEdge edge = DockEdge::bottom;
        std::vector<PinGuardZone> zones;
        // The display the macOS Dock is kept on; absent when none is reserved.
        std::optional<std::string> reservedDisplayUUID;

        bool operator==(const Plan &) const = default;
    };

    // The verdict for one pointer position.
    struct Deflection {
        enum class Kind {
            // Move the pointer to `to`.
            lift,
            // In a corner stretch of the zone: let it through (`to` is where a lift would go).
            corner,
            // In no zone.
            none
        };

        Kind kind = Kind::none;
        Point to{};
        // The matched zone's index in the zone list.
        std::size_t zone = 0;

        static Deflection lift(Point to, std::size_t zone) { return {Kind::lift, to, zone}; }
        static Deflection corner(Point to, std::size_t zone) { return {Kind::corner, to, zone}; }
        static Deflection none() { return {}; }

        bool operator==(const Deflection &) const = default;
    };

    // The stretches of the display's edge that no other display touches (its facing line within
    // `tolerance` of the edge line), as ranges of x (bottom) or y (left, right); pieces of half
    // a point or less are dropped.
    static std::vector<EdgeStretch> exposedSegments(const Rect &display,
                                                    std::span<const Rect> others, DockEdge edge,
                                                    double tolerance);

    // One zone per exposed segment of every display but the pinned and the suspended ones.
    static std::vector<PinGuardZone> guardZones(std::span<const PinDisplay> displays,
                                                std::string_view pinnedUUID, DockEdge edge,
                                                const std::set<std::string> &suspended,
                                                double depth);

    // The first zone, in list order, whose rectangle grown by one point toward its display
    // edge holds the position (edges included). Runs for every pointer event: one pass,
    // nothing allocated.
    static Deflection deflection(Point position, std::span<const PinGuardZone> zones);

    // The first display whose bounds match the macOS Dock's window within `tolerance`.
    static std::optional<std::string>
    display(const Rect &dockWindow, std::span<const PinDisplay> displays, double tolerance);
};

} // namespace moorlane
