// The coexistence plan of one rebuild: the edges that the macOS Dock occupies or may slide in on,
// which no dock may take over. Only the part the rebuild plan reads is here; the rules that
// resolve the plan come with the coexistence model.
//
//     Coexistence::Plan plan;
//     plan.reservations.push_back({"D1", DockEdge::bottom, Coexistence::Reservation::Why::home});
#pragma once

#include "core/model/DockOptions.h"

#include <string>
#include <vector>

namespace moorlane {

struct Coexistence {
    Coexistence() = delete;

    // One edge of one display kept for the macOS Dock.
    struct Reservation {
        // `home`: its own edge (or the one it is pinned to); `visible`: it shows there now;
        // `fullScreen`: the system brings it in there in full screen.
        enum class Why { home, visible, fullScreen };

        std::string displayUUID;
        DockEdge edge = DockEdge::bottom;
        Why why = Why::home;

        bool operator==(const Reservation &) const = default;
    };

    struct Plan {
        std::vector<Reservation> reservations;

        bool operator==(const Plan &) const = default;
    };
};

} // namespace moorlane
