// Test support: the runtime facts under which other applications' windows are reached in
// process (Accessibility trusted) or through the helper (sandboxed, the helper offering the
// window operations).
#pragma once

#include "core/environment/RuntimeEnvironment.h"

namespace moorlane {

inline RuntimeFacts windowsInProcess() {
    RuntimeFacts facts;
    facts.accessibilityTrusted = true;
    return facts;
}

inline RuntimeFacts windowsThroughHelper() {
    RuntimeFacts facts;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    facts.helperOperations = {HelperOperation::windowList, HelperOperation::windowAction,
                              HelperOperation::windowEvents};
    return facts;
}

} // namespace moorlane
