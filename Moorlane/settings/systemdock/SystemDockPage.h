// The "macOS Dock" settings page: how the docks share the screen with the macOS Dock right now,
// where it lives, hiding it and bringing it back, stepping aside where it shows, importing its
// items, the permissions the settings use and, in the sandboxed build, the helper's status.
//
//     ui::Node page = SystemDockPage{model};
//     SystemDockPage::permissionsToShow({Permission::screenRecording});
//         // accessibility, screenRecording
//
// The page keeps no state and changes nothing itself: every control calls the model or its
// backend, and the page draws again whenever the model announces a change. Main thread.
#pragma once

#include "core/coexistence/Coexistence.h"
#include "core/environment/Permission.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class HelperLink;
class SettingsModel;

// How the page's permission rows reach the system; the application installs it at start. Unset,
// a row's button only reads the environment again.
struct SystemDockPageHooks {
    // Asks for the permission where the system can, else opens its pane of System Settings.
    std::function<void(Permission)> askOrOpenSettings;

    static SystemDockPageHooks &shared();
};

struct SystemDockPage {
    std::shared_ptr<SettingsModel> model;
    // The helper link whose status the page shows while it is active; none: the application's.
    HelperLink *helperLink = nullptr;

    // The first line of the "Right now" block for the plan (none: no plan made yet).
    static std::string modeTitle(const std::optional<Coexistence::Plan> &plan);
    // Accessibility first, then each other permission in use, in case order, each once.
    static std::vector<Permission> permissionsToShow(const std::vector<Permission> &inUse);
    // The row of one permission: the Finder automation row for Finder automation, the common
    // permission row for the others.
    static ui::Node permissionRow(const std::shared_ptr<SettingsModel> &model,
                                  Permission permission);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
