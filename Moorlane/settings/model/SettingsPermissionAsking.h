// How the settings window asks for a system permission. The application installs its permission
// center (the system's prompt, or the privileged helper where it holds the permission, then the
// pane); until then asking opens the permission's pane of the system's settings.
//
//     SettingsPermissionAsking::installed() = [](Permission p) { PermissionCenter::...(p); };
//     SettingsPermissionAsking::askOrOpenSettings(Permission::screenRecording);
//
// Main thread only.
#pragma once

#include "core/environment/Permission.h"

#include <functional>

namespace moorlane::SettingsPermissionAsking {

std::function<void(Permission)> &installed();
void askOrOpenSettings(Permission permission);

} // namespace moorlane::SettingsPermissionAsking
