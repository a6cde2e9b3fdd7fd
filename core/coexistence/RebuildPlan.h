// What a rebuild of the dock panels must respect: the edges that may not carry a docked bar and
// why, the displays that show no dock yet, and how deep a guard band each edge wants. Made empty
// for every rebuild, filled by the coexistence rules and the dock features, then read while the
// panels are laid out.
//
//     RebuildPlan plan;
//     plan.add(coexistencePlan);                                 // the macOS Dock's edges
//     plan.wait("D2", HiddenReason::waitingForPreset);
//     plan.guardEdge({"D1", DockEdge::bottom}, 2);
//     if (auto why = plan.reason(dock)) { /* the dock stays hidden; the settings show why */ }
#pragma once

#include "core/coexistence/Coexistence.h"
#include "core/coexistence/DockPlace.h"
#include "core/coexistence/SystemDockPin.h"
#include "foundation/RawEnum.h"
#include "core/model/DockOptions.h"

#include <map>
#include <optional>
#include <string>

namespace moorlane {

class DockConfig;

// Why a dock stays hidden. Earlier cases take priority over later ones on the same place.
enum class HiddenReason {
    systemDockVisible,
    systemDockKept,
    systemDockFullScreen,
    waitingForPreset
};

template <> struct RawEnumTable<HiddenReason> {
    static constexpr RawEnumEntry<HiddenReason> entries[] = {
        MOORLANE_RAW_CASE(HiddenReason, systemDockVisible),
        MOORLANE_RAW_CASE(HiddenReason, systemDockKept),
        MOORLANE_RAW_CASE(HiddenReason, systemDockFullScreen),
        MOORLANE_RAW_CASE(HiddenReason, waitingForPreset)};
};

class RebuildPlan {
  public:
    RebuildPlan() = default;

    const std::map<DockPlace, HiddenReason> &blocked() const { return blocked_; }
    const std::map<std::string, HiddenReason> &waitingDisplays() const { return waitingDisplays_; }
    // Depths in points, each finite and above 0.
    const std::map<DockPlace, double> &edgeGuardDepth() const { return edgeGuardDepth_; }

    // Keeps a recorded reason of equal or higher priority.
    void block(const DockPlace &place, HiddenReason reason);
    // The first reason recorded for a display stays.
    void wait(const std::string &displayUUID, HiddenReason reason);
    // Depths only grow during a rebuild; a depth that is not finite or not above 0 is ignored.
    void guardEdge(const DockPlace &place, double depth);

    // The place's blocking reason, else its display's waiting reason.
    std::optional<HiddenReason> reason(const DockPlace &place) const;
    // A floating or zoned dock lies along no edge, so only its display's waiting reason counts.
    std::optional<HiddenReason> reason(const DockConfig &dock) const;

    // Blocks every reserved place for the reason the reservation gives.
    void add(const Coexistence::Plan &plan);
    // Blocks the pinned edge of the reserved display when the docks avoid the macOS Dock, and
    // raises guard depths from the pin's guard zones.
    void add(const SystemDockPin::Plan &plan, bool avoidSystemDock);

    bool operator==(const RebuildPlan &) const = default;

  private:
    std::map<DockPlace, HiddenReason> blocked_;
    std::map<std::string, HiddenReason> waitingDisplays_;
    std::map<DockPlace, double> edgeGuardDepth_;
};

} // namespace moorlane
