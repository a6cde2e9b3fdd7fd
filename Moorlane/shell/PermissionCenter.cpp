/*
 * Routes a request for a system permission either to the helper or to the system's prompt and
 * settings pane. askOrOpenSettings makes that choice and acts only through the functions in the
 * shared Services object, whose defaults use the platform record, the environment and HelperLink.
 * install connects the settings page to the same route.
 */
#include "Moorlane/shell/PermissionCenter.h"

#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/settings/systemdock/SystemDockPage.h"
#include "Moorlane/support/AppEnvironment.h"
#include "platform/Platform.h"
#include "platform/desktop/Permissions.h"

namespace moorlane {

namespace {

// Opens the address through the platform's permissions; false when it was refused.
bool openPane(const std::optional<Url> &address) {
    platform::Permissions *permissions = platform::Platform::current().permissions.get();
    // A missing address, a missing service and a refused open all give false, so the caller can
    // try the older address in each case.
    return address && permissions && permissions->openSettingsPane(*address);
}

} // namespace

PermissionCenter::Services PermissionCenter::Services::system() {
    return {
        .request =
            [](Permission permission) {
                platform::Permissions *permissions =
                    platform::Platform::current().permissions.get();
                if (!permissions || AppEnvironment::current().sandboxed()) {
                    return;
                }
                if (permission == Permission::accessibility) {
                    static_cast<void>(permissions->accessibilityTrusted(true));
                } else if (permission == Permission::screenRecording) {
                    static_cast<void>(permissions->requestScreenCapture());
                }
                // Automation: the system asks by itself when the Finder is first addressed.
            },
        .openSettings =
            [](Permission permission) {
                if (!openPane(PermissionNames::settingsURL(permission))) {
                    openPane(PermissionNames::legacySettingsURL(permission));
                }
            },
        .helperLinkActive =
            [] {
                // The sandbox test comes first, so outside the sandbox the shared helper link is
                // not even touched.
                return AppEnvironment::current().sandboxed() && HelperLink::shared().isStarted();
            },
        .askHelper =
            [](HelperPermission permission) { HelperLink::shared().askForPermission(permission); },
    };
}

PermissionCenter::Services &PermissionCenter::services() {
    // Built on first use and returned by reference, so a function replaced here stays in effect
    // for later requests.
    static Services services = Services::system();
    return services;
}

void PermissionCenter::askOrOpenSettings(Permission permission) {
    Services &live = services();
    // The helper replaces both the prompt and the pane, hence the return. Excluding Automation
    // also lets the choice below treat whatever is not accessibility as screen recording. Whoever
    // supplies helperLinkActive must supply askHelper too.
    if (live.helperLinkActive && live.helperLinkActive() &&
        permission != Permission::automationFinder) {
        live.askHelper(permission == Permission::accessibility ? HelperPermission::accessibility
                                                               : HelperPermission::screenRecording);
        return;
    }
    if (permission != Permission::automationFinder && live.request) {
        live.request(permission);
    }
    if (live.openSettings) {
        live.openSettings(permission);
    }
}

void PermissionCenter::install(SystemDockPageHooks &hooks) {
    // The hook looks up the services when it is called, so functions replaced after install still
    // apply.
    hooks.askOrOpenSettings = [](Permission permission) { askOrOpenSettings(permission); };
}

} // namespace moorlane
