/*
 * Answers from constant arrays with static storage, so a returned span stays valid for the whole
 * run and nothing is allocated. RuntimeEnvironment lets the helper stand in only if it offers
 * every operation listed here, so lengthening an array narrows which helpers qualify. The same
 * lists decide which missing helper permissions usable() reports.
 */
#include "core/environment/Capability.h"

namespace moorlane {

namespace {

using Op = HelperOperation;
constexpr Op systemDockControlOps[] = {Op::systemDockRead, Op::systemDockHide,
                                       Op::systemDockRestore, Op::systemDockEdgeClamp};
constexpr Op badgesOps[] = {Op::badges};
constexpr Op windowListOps[] = {Op::windowList, Op::windowAction};
constexpr Op windowPlacementOps[] = {Op::windowList, Op::windowPlace, Op::windowAction};
constexpr Op windowAvoidanceOps[] = {Op::windowList, Op::windowAvoid};
constexpr Op quitOtherAppsOps[] = {Op::quitApp};
constexpr Op trashOps[] = {Op::trashShow};
constexpr Op emptyTrashOps[] = {Op::trashEmpty};
constexpr Op keyboardCommandsOps[] = {Op::keyCommand};
constexpr Op fullScreenMakeRoomOps[] = {Op::windowList, Op::fullScreenMakeRoom};
// Needs two permissions: windowList requires accessibility, windowPicture screenRecording. If the
// helper lacks both, usable() reports accessibility, the first in case order.
constexpr Op windowPicturesOps[] = {Op::windowList, Op::windowPicture};
constexpr Op windowTrackingOps[] = {Op::windowList, Op::windowAction, Op::windowEvents};

} // namespace

std::span<const HelperOperation> helperOperations(Capability capability) {
    switch (capability) {
    case Capability::systemDockControl:
        return systemDockControlOps;
    case Capability::badges:
        return badgesOps;
    case Capability::windowList:
        return windowListOps;
    case Capability::windowPlacement:
        return windowPlacementOps;
    case Capability::windowAvoidance:
        return windowAvoidanceOps;
    case Capability::quitOtherApps:
        return quitOtherAppsOps;
    case Capability::trash:
        return trashOps;
    case Capability::emptyTrash:
        return emptyTrashOps;
    case Capability::keyboardCommands:
        return keyboardCommandsOps;
    case Capability::fullScreenMakeRoom:
        return fullScreenMakeRoomOps;
    case Capability::windowPictures:
        return windowPicturesOps;
    case Capability::windowTracking:
        return windowTrackingOps;
    // Also reached by systemDockRead, although HelperOperation has a case of that name. A
    // Capability added without its own case counts as one the helper cannot serve.
    default:
        return {};
    }
}

} // namespace moorlane
