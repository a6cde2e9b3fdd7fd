// What the application says about each system permission it may ask for: its title, purpose,
// the steps to grant it and its pane in the system's settings (PermissionCenter, in the shell,
// asks for it).
//
//     PermissionNames::title(Permission::screenRecording);   // "Screen Recording" before 27
//     PermissionNames::steps(Permission::accessibility);      // three texts, in order
//
// Texts are looked up in the text bundle. Titles follow Platform::systemMajorVersion, which
// keeps the older texts on Linux. Main thread.
#pragma once

#include "core/environment/Permission.h"
#include "foundation/Url.h"

#include <array>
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

} // namespace moorlane
