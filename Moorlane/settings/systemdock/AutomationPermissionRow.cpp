#include "Moorlane/settings/systemdock/AutomationPermissionRow.h"

#include "Moorlane/manager/ManagerBackend.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/systemdock/PinFeature.h"
#include "QuilletUI/LayoutProbe.h"
#include "platform/Platform.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/runtime/Subscription.h"

namespace moorlane {

namespace {

// Coming back from System Settings: the pin feature reads the Finder's answer again (noted later,
// off the main thread) and the model reads the environment now.
void refreshOnActivation(const std::weak_ptr<SettingsModel> &weak) {
    const std::shared_ptr<SettingsModel> model = weak.lock();
    if (!model) {
        return;
    }
    if (const auto *pins = dynamic_cast<const PinSettingsBackend *>(&model->backend())) {
        if (const std::shared_ptr<PinFeature> feature = pins->pinFeature()) {
            feature->syncAutomationPermission();
        }
    }
    model->refreshEnvironment();
}

} // namespace

ui::Node AutomationPermissionRow::body() const {
    return ui::component("AutomationPermissionRow", [row = *this](ui::Context &ctx) {
        if (!row.model) {
            return ui::empty();
        }
        // Held while the row is shown, so that only a shown row refreshes.
        ui::State<std::shared_ptr<platform::Subscription>> held =
            ctx.state<std::shared_ptr<platform::Subscription>>("becameActive", nullptr);
        platform::SystemEvents *events = platform::Platform::current().systemEvents.get();
        if (!held.get() && events) {
            held.set(std::make_shared<platform::Subscription>(events->subscribe(
                platform::SystemEvent::appDidBecomeActive,
                [weak = std::weak_ptr<SettingsModel>(row.model)](
                    const platform::SystemEventInfo &) { refreshOnActivation(weak); })));
        }
        PermissionRow permissionRow{row.permission, std::nullopt, row.services,
                                    row.model->state().environment().standing(row.permission),
                                    "automation.openSettings"};
        return probeFrame(std::move(permissionRow), "automationPermissionRow");
    });
}

} // namespace moorlane
