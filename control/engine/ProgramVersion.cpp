/*
 * Yields the version text, using a fixed fallback when the built value is empty or starts with two
 * underscores.
 */
#include "control/engine/ProgramVersion.h"

#ifndef MOORLANE_VERSION
#define MOORLANE_VERSION ""
#endif

namespace moorlane {

std::string ProgramVersion::text() { return text(MOORLANE_VERSION); }

std::string ProgramVersion::text(std::string_view built) {
    if (built.empty() || built.starts_with("__")) {
        return "1.0.0";
    }
    return std::string(built);
}

} // namespace moorlane
