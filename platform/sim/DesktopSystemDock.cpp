#include "platform/sim/DesktopSystemDock.h"

namespace moorlane::platform::sim {

std::optional<RawValue> DesktopSystemDock::domain() const {
    const auto world = desktop_->world();
    if (!world->systemDock) {
        return std::nullopt;
    }
    return world->systemDock->preferences;
}

} // namespace moorlane::platform::sim
