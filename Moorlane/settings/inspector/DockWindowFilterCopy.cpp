/*
 * Answers none for any dock, settings, environment or connection state, so controls that are
 * disabled by a reason stay enabled as far as this answer goes.
 */
#include "Moorlane/settings/inspector/DockWindowFilterCopy.h"

namespace moorlane {

std::optional<std::string> DockWindowFilterCopy::reason(const DockSettings & /*settings*/,
                                                        const DockConfig & /*dock*/,
                                                        const RuntimeEnvironment & /*environment*/,
                                                        bool /*connected*/) {
    return std::nullopt;
}

} // namespace moorlane
