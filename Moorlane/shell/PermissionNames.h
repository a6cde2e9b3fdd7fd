// What the application says about each system permission it may ask for (its title, purpose,
// the steps to grant it and its pane in the system's settings), and the one way it asks:
// the system's own prompt where there is one, the privileged helper where the sandboxed build
// lets the helper hold the permission, and the permission's settings pane.
//
//     PermissionNames::title(Permission::screenRecording);   // "Screen Recording" before 27
//     PermissionNames::steps(Permission::accessibility);      // three texts, in order
//     PermissionCenter::askOrOpenSettings(Permission::accessibility);
//
// Texts are looked up in the text bundle. Titles follow Platform::systemMajorVersion, which
// keeps the older texts on Linux. Nothing is ever granted here: asking only shows the prompt and
// the pane, and the answer comes later through the environment's probe. Main thread.
#pragma once

#include "core/environment/HelperOperation.h"
#include "core/environment/Permission.h"
#include "foundation/Url.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

class PermissionNames {
  public:
    PermissionNames() = delete;

    static constexpr std::string_view paneAddress =
        "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?";
    static constexpr std::string_view legacyPaneAddress =
        "x-apple.systempreferences:com.apple.preference.security?";
    // The first major version of the system whose permission titles changed.
    static constexpr int renamedFromVersion = 27;

    static std::string title(Permission permission);
    static std::string purpose(Permission permission);
    // The three steps as shown, the product named as the bundle names itself.
    static std::array<std::string, 3> steps(Permission permission);
    static std::optional<Url> settingsURL(Permission permission);
    static std::optional<Url> legacySettingsURL(Permission permission);

    // The text with every "Moorlane" replaced by the bundle's display name when that name
    // begins with the product name and is longer ("Moorlane Pro"); else unchanged.
    static std::string namingProduct(std::string_view text);

  private:
    static std::array<std::string, 3> rawSteps(Permission permission);
};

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
};

} // namespace moorlane
