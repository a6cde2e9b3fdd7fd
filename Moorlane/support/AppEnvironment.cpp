/*
 * Keeps one environment in a function-local static built on first use; setCurrent assigns into it,
 * so references from current() then show the new value.
 */
#include "Moorlane/support/AppEnvironment.h"

namespace moorlane {

namespace {

RuntimeEnvironment &stored() {
    static RuntimeEnvironment environment = RuntimeEnvironment::unrestricted();
    return environment;
}

} // namespace

const RuntimeEnvironment &AppEnvironment::current() { return stored(); }

void AppEnvironment::setCurrent(RuntimeEnvironment environment) {
    stored() = std::move(environment);
}

} // namespace moorlane
