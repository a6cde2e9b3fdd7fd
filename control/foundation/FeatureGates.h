// Features held back inside the App Sandbox until they have been verified there. The option
// table asks these instead of testing the sandbox itself, so that releasing a feature is a
// change in one place.
//
//     FeatureGates::awaitsStoreHandProbe(runtime)   // true while sandboxed
//     FeatureGates::presetSwitching(runtime)        // available: verified in the sandbox
#pragma once

#include "core/environment/Availability.h"

namespace moorlane {

class RuntimeEnvironment;

class FeatureGates {
  public:
    FeatureGates() = delete;

    static constexpr bool presetSwitchingVerifiedInSandbox = true;

    // Whether automatic preset switching can be used in this runtime: always.
    static Availability presetSwitching(const RuntimeEnvironment &runtime);
    // Whether features not yet verified inside the sandbox are held back: exactly when the
    // runtime is sandboxed.
    static bool awaitsStoreHandProbe(const RuntimeEnvironment &runtime);
};

} // namespace moorlane
