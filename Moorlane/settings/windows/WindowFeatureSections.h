// Two sections of the Windows page, each one switch with its explanation: Virad Iverir (a click
// on a running app brings its window to the clicked dock's display), which follows what window
// placement can do here (the helper's operations count), and keeping windows clear of the docks,
// which follows what the application itself can do. Either shows only its availability row where
// the feature cannot work; a missing permission marks the switch and, while it is on, adds the
// permission hint.
//
//     ui::Node magic = probeFrame(MagicSwitchSection{model}, "windows.magicSwitch");
//
// Main thread.
#pragma once

#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "platform/ui/Node.h"

#include <memory>

namespace moorlane {

class SettingsModel;

// The permission hint's services over the model: its permission facts, the permission's System
// Settings pane, and the environment read again.
PermissionServices settingsPermissionServices(const std::weak_ptr<SettingsModel> &model);

struct MagicSwitchSection {
    std::shared_ptr<SettingsModel> model;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

struct WindowAvoidanceSection {
    std::shared_ptr<SettingsModel> model;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
