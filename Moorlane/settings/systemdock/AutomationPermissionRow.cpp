#include "Moorlane/settings/systemdock/AutomationPermissionRow.h"

#include "Moorlane/manager/SettingsModel.h"
#include "QuilletUI/LayoutProbe.h"

namespace moorlane {

ui::Node AutomationPermissionRow::body() const {
    if (!model) {
        return ui::empty();
    }
    PermissionRow row{permission, std::nullopt, services,
                      model->state().environment().standing(permission)};
    return probeFrame(std::move(row), "automationPermissionRow");
}

} // namespace moorlane
