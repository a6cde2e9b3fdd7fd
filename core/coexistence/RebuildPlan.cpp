#include "core/coexistence/RebuildPlan.h"

#include "core/model/DockConfig.h"

#include <cmath>

namespace moorlane {

namespace {

HiddenReason reasonFor(Coexistence::Reservation::Why why) {
    switch (why) {
    case Coexistence::Reservation::Why::home:
        return HiddenReason::systemDockKept;
    case Coexistence::Reservation::Why::visible:
        return HiddenReason::systemDockVisible;
    case Coexistence::Reservation::Why::fullScreen:
        break;
    }
    return HiddenReason::systemDockFullScreen;
}

} // namespace

void RebuildPlan::block(const DockPlace &place, HiddenReason reason) {
    auto [recorded, inserted] = blocked_.try_emplace(place, reason);
    if (!inserted && caseIndex(reason) < caseIndex(recorded->second)) {
        recorded->second = reason;
    }
}

void RebuildPlan::wait(const std::string &displayUUID, HiddenReason reason) {
    waitingDisplays_.try_emplace(displayUUID, reason);
}

void RebuildPlan::guardEdge(const DockPlace &place, double depth) {
    if (!std::isfinite(depth) || !(depth > 0)) {
        return;
    }
    auto [recorded, inserted] = edgeGuardDepth_.try_emplace(place, depth);
    if (!inserted && depth > recorded->second) {
        recorded->second = depth;
    }
}

std::optional<HiddenReason> RebuildPlan::reason(const DockPlace &place) const {
    if (auto found = blocked_.find(place); found != blocked_.end()) {
        return found->second;
    }
    if (auto found = waitingDisplays_.find(place.displayUUID); found != waitingDisplays_.end()) {
        return found->second;
    }
    return std::nullopt;
}

std::optional<HiddenReason> RebuildPlan::reason(const DockConfig &dock) const {
    if (!dock.isFloating()) {
        return reason(DockPlace{dock.displayUUID, dock.edge});
    }
    if (auto found = waitingDisplays_.find(dock.displayUUID); found != waitingDisplays_.end()) {
        return found->second;
    }
    return std::nullopt;
}

void RebuildPlan::add(const Coexistence::Plan &plan) {
    for (const auto &reservation : plan.reservations) {
        block(DockPlace{reservation.displayUUID, reservation.edge}, reasonFor(reservation.why));
    }
}

void RebuildPlan::add(const SystemDockPin::Plan &plan, bool avoidSystemDock) {
    if (avoidSystemDock && plan.reservedDisplayUUID) {
        block(DockPlace{*plan.reservedDisplayUUID, plan.edge}, HiddenReason::systemDockKept);
    }
    for (const auto &zone : plan.zones) {
        // The band's depth runs across its edge.
        guardEdge(DockPlace{zone.displayUUID, zone.edge},
                  isHorizontal(zone.edge) ? zone.rect.height() : zone.rect.width());
    }
}

} // namespace moorlane
