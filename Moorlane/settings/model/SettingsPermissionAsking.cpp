/*
 * Hands a permission request to the installed function, or else opens the matching settings pane.
 */
#include "Moorlane/settings/model/SettingsPermissionAsking.h"

#include "Moorlane/support/PermissionNames.h"
#include "platform/Platform.h"
#include "platform/desktop/Permissions.h"

#include <optional>

namespace moorlane::SettingsPermissionAsking {

// The reference leads to the one stored function, so assigning to the result installs it and
// assigning an empty function restores the fallback.
std::function<void(Permission)> &installed() {
    static std::function<void(Permission)> asking;
    return asking;
}

void askOrOpenSettings(Permission permission) {
    if (const auto &asking = installed()) {
        asking(permission);
        return;
    }
    platform::Permissions *permissions = platform::Platform::current().permissions.get();
    // Without a pane address or a permissions service the request ends silently.
    if (const std::optional<Url> pane = PermissionNames::settingsURL(permission);
        pane && permissions) {
        permissions->openSettingsPane(*pane);
    }
}

} // namespace moorlane::SettingsPermissionAsking
