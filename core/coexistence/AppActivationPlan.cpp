/*
 * Starts and ends a release by raising one of two flags, picked by settingsOpen at the start, so
 * isRegularApp() flips until both are cleared.
 */
#include "core/coexistence/AppActivationPlan.h"

namespace moorlane {

bool AppActivationPlan::beginHeldSpaceRelease() {
    if (releasingHeldSpace_ || releasingFromRegular_) {
        return false;
    }
    if (settingsOpen) {
        releasingFromRegular_ = true;
    } else {
        releasingHeldSpace_ = true;
    }
    return true;
}

void AppActivationPlan::endHeldSpaceRelease() {
    releasingHeldSpace_ = false;
    releasingFromRegular_ = false;
}

} // namespace moorlane
