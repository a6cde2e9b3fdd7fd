// The macOS Dock page's row of one permission with its standing read from the model's
// environment: granted, missing, or (for Finder automation never decided) asked by macOS at
// first use. A noted refusal of Finder automation wins over an earlier confirmation.
// While the row is shown, each time the application becomes active the running pin feature
// reads the Finder's answer again and the model reads the environment again.
//
//     ui::Node row = AutomationPermissionRow{model, Permission::automationFinder, services};
//
// Main thread.
#pragma once

#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "platform/ui/Node.h"

#include <memory>

namespace moorlane {

class SettingsModel;

struct AutomationPermissionRow {
    std::shared_ptr<SettingsModel> model;
    Permission permission = Permission::automationFinder;
    PermissionServices services{};

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
