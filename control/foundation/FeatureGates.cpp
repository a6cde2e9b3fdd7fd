/*
 * Both answers start from the runtime's sandbox state, read afresh on each call.
 */
#include "control/foundation/FeatureGates.h"

#include "core/environment/RuntimeEnvironment.h"

namespace moorlane {

Availability FeatureGates::presetSwitching(const RuntimeEnvironment &runtime) {
    // While the constant is true this condition is false even when sandboxed; with false, only
    // sandboxed runtimes would be refused.
    if (runtime.sandboxed() && !presetSwitchingVerifiedInSandbox) {
        return Availability::unavailable(Unavailability::notVerifiedInSandbox);
    }
    return Availability::available();
}

bool FeatureGates::awaitsStoreHandProbe(const RuntimeEnvironment &runtime) {
    return runtime.sandboxed();
}

} // namespace moorlane
