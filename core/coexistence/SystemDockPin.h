// The plan that keeps the macOS Dock on one chosen edge and display: the edge, the display it is
// kept on, and the guard zones along edges where it could otherwise appear. Only the part the
// rebuild plan reads is here; the pinning itself comes with the coexistence model.
//
//     SystemDockPin::Plan pin{DockEdge::bottom, {}, "D1"};
//     pin.zones.push_back({"D2", DockEdge::left, Rect{{0, 0}, {4, 900}}});   // 4 points deep
#pragma once

#include "core/foundation/Geometry.h"
#include "core/model/DockOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace moorlane {

// A band along one edge of one display that the pointer is kept out of.
struct PinGuardZone {
    std::string displayUUID;
    DockEdge edge = DockEdge::bottom;
    Rect rect;

    bool operator==(const PinGuardZone &) const = default;
};

struct SystemDockPin {
    SystemDockPin() = delete;

    struct Plan {
        DockEdge edge = DockEdge::bottom;
        std::vector<PinGuardZone> zones;
        // The display the macOS Dock is kept on; absent when none is reserved.
        std::optional<std::string> reservedDisplayUUID;

        bool operator==(const Plan &) const = default;
    };
};

} // namespace moorlane
