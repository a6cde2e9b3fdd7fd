#include "Moorlane/updates/MoorlaneUpdates.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/MachineState.h"

namespace moorlane::MoorlaneUpdates {

std::unique_ptr<UpdatePreferences> preferences() {
    return std::make_unique<StandardUpdatePreferences>([] { return MachineState::persists(); });
}

std::function<void(std::string)> notices(const std::shared_ptr<DockManager> &manager) {
    return [weak = std::weak_ptr<DockManager>(manager)](const std::string &text) {
        if (const auto alive = weak.lock()) {
            alive->report(text, std::nullopt, false);
        }
    };
}

} // namespace moorlane::MoorlaneUpdates
