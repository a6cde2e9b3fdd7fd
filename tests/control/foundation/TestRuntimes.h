// Runtime environments for the tests of the control descriptions: this process is never
// sandboxed, so the sandboxed surface is tested with injected facts.
#pragma once

#include "core/environment/RuntimeEnvironment.h"

namespace moorlane {

inline RuntimeEnvironment sandboxedRuntime(
    RuntimeFacts::SandboxEvidence evidence = RuntimeFacts::SandboxEvidence::entitlement) {
    RuntimeFacts facts;
    facts.sandboxEvidence = evidence;
    return RuntimeEnvironment(facts);
}

} // namespace moorlane
