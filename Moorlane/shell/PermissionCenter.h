// The one way the application asks for a system permission: the system's own prompt where there
// is one, the privileged helper where the sandboxed build lets the helper hold the permission,
// and the permission's settings pane.
//
//     PermissionCenter::askOrOpenSettings(Permission::accessibility);
//
// Nothing is ever granted here: asking only shows the prompt and the pane, and the answer comes
// later through the environment's probe. Main thread.
#pragma once

#include "Moorlane/support/PermissionNames.h"
#include "core/environment/HelperOperation.h"
#include "core/environment/Permission.h"

#include <functional>

namespace moorlane {

struct SystemDockPageHooks;

class PermissionCenter {
  public:
    PermissionCenter() = delete;

    // How asking reaches the system; replaceable by tests and by the sandboxed build's link.
    struct Services {
        // The system's prompt; nothing in the sandboxed build or for Automation.
        std::function<void(Permission)> request;
        // Opens the permission's pane: the current address, else the older one.
        std::function<void(Permission)> openSettings;
        // Whether the link to the privileged helper is active (the sandboxed build only).
        std::function<bool()> helperLinkActive;
        // Makes the helper ask for its permission and open the pane.
        std::function<void(HelperPermission)> askHelper;

        // Permissions and the workspace of the installed platform record; the launch-time
        // environment decides the sandbox. The helper link is not built here: never active.
        static Services system();
    };
    static Services &services();

    // Through the helper while its link is active and it can hold the permission; else the
    // prompt (not for Automation) and then the pane, so the user sees both at once.
    static void askOrOpenSettings(Permission permission);

    // Lets the macOS Dock page's permission rows ask through askOrOpenSettings (the settings
    // pages sit below the shell, so they cannot call it themselves).
    static void install(SystemDockPageHooks &hooks);
};

} // namespace moorlane
