/*
 * Puts together the wording and the settings links for each permission. The title also fills the
 * first of the general steps, so the instructions name the pane exactly as the title does on the
 * running system. Steps are looked up first and have the product name adjusted last, while titles
 * and purposes are returned as looked up. Lookup keys are the English texts themselves, so
 * changing a literal here changes its key too.
 */
#include "Moorlane/support/PermissionNames.h"

#include "Moorlane/support/StringTables.h"
#include "Moorlane/support/SupportContact.h"
#include "platform/Platform.h"
#include "platform/system/AppBundle.h"

#include <nlohmann/json.hpp>

namespace moorlane {

namespace {

constexpr std::string_view productName = "Moorlane";

// The part after "?" that both pane addresses share. A value outside the enumeration gives an
// empty anchor, which leaves the bare pane address.
std::string_view anchor(Permission permission) {
    switch (permission) {
    case Permission::accessibility:
        return "Privacy_Accessibility";
    case Permission::automationFinder:
        return "Privacy_Automation";
    case Permission::screenRecording:
        return "Privacy_ScreenCapture";
    }
    return "";
}

// Asked again at each call: 26 gives the older titles, 27 the newer ones. "Automation" has one
// title for both.
bool renamed() {
    return platform::Platform::current().systemMajorVersion >= PermissionNames::renamedFromVersion;
}

} // namespace

std::string PermissionNames::title(Permission permission) {
    switch (permission) {
    case Permission::accessibility:
        return StringTables::lookup(renamed() ? "Device Control and Data Access" : "Accessibility");
    case Permission::automationFinder:
        return StringTables::lookup("Automation");
    case Permission::screenRecording:
        return StringTables::lookup(renamed() ? "Screen & System Audio Recording"
                                              : "Screen Recording");
    }
    return {};
}

std::string PermissionNames::purpose(Permission permission) {
    switch (permission) {
    case Permission::accessibility:
        // Two keys, looked up separately and joined by a space. Merging the literals would make a
        // new key that neither existing translation answers to.
        return StringTables::lookup(
                   "Optional. With this permission macOS lets an app read and operate other "
                   "apps. Moorlane uses it for: the red badges on the icons, the window list in "
                   "the right-click menu, “Open windows on”, “Keep windows clear of the docks” "
                   "and “Make room” in full screen. It moves or resizes windows of other apps "
                   "only for as long as those are turned on.") +
               " " +
               StringTables::lookup(
                   "With this permission Moorlane can also move windows to the display you "
                   "clicked on and bring back a minimised window of an app that does not react "
                   "to the click.");
    case Permission::automationFinder:
        return StringTables::lookup("Optional. Needed only to empty the Trash from a dock: "
                                    "Moorlane asks the Finder to do it. macOS asks you the first "
                                    "time.");
    case Permission::screenRecording:
        return StringTables::lookup("Optional. Needed only for pictures of windows in the "
                                    "previews. Preview images stay on your Mac and are not sent "
                                    "to a server.");
    }
    return {};
}

std::array<std::string, 3> PermissionNames::rawSteps(Permission permission) {
    // Automation has steps of its own because macOS lists an application there only after it has
    // asked to control another one. The first step therefore triggers that question.
    if (permission == Permission::automationFinder) {
        return {
            StringTables::lookup("Use “Empty Trash…” in the menu of the Trash once. macOS asks "
                                 "whether Moorlane may control the Finder; click “OK”."),
            StringTables::lookup("If you declined: click “Open System Settings”, find "
                                 "“Moorlane” under “Automation” and turn on “Finder”."),
            StringTables::lookup("Come back here: the status changes to “Granted” by itself."),
        };
    }
    return {
        formatText("Click “Open System Settings”. The pane “%@” opens.", {title(permission)}),
        StringTables::lookup("Find “Moorlane” in the list and turn its switch on. If it is not "
                             "listed, click “+” and choose Moorlane from the Applications "
                             "folder."),
        StringTables::lookup("Come back here: the status changes to “Granted” by itself. You "
                             "can turn the switch off again at any time."),
    };
}

std::array<std::string, 3> PermissionNames::steps(Permission permission) {
    std::array<std::string, 3> shown = rawSteps(permission);
    // The product name is replaced only in the finished texts. The keys contain "Moorlane"
    // literally, so replacing it earlier would miss their translations.
    for (std::string &step : shown) {
        step = namingProduct(step);
    }
    return shown;
}

std::optional<Url> PermissionNames::settingsURL(Permission permission) {
    return Url::parse(std::string(paneAddress) + std::string(anchor(permission)));
}

std::optional<Url> PermissionNames::legacySettingsURL(Permission permission) {
    return Url::parse(std::string(legacyPaneAddress) + std::string(anchor(permission)));
}

std::string PermissionNames::namingProduct(std::string_view text) {
    nlohmann::json info = nlohmann::json::object();
    if (const platform::AppBundle *bundle = platform::Platform::current().bundle.get()) {
        // Only keys the bundle has are copied. Without a bundle the object stays empty and is
        // still passed on.
        for (const char *key : {"CFBundleDisplayName", "CFBundleName"}) {
            if (auto value = bundle->info(key)) {
                info[key] = std::move(*value);
            }
        }
    }
    const std::string name = bundleProductName(&info);
    std::string result(text);
    // Past this test the name is strictly longer than "Moorlane" and begins with it, which the
    // loop below relies on.
    if (!name.starts_with(productName) || name.size() <= productName.size()) {
        return result;
    }
    // The search resumes behind the inserted name, because that name contains "Moorlane" again and
    // searching from the same place would never end. With "Moorlane Pro", a match at 0 continues
    // at 12.
    for (std::size_t at = result.find(productName); at != std::string::npos;
         at = result.find(productName, at + name.size())) {
        result.replace(at, productName.size(), name);
    }
    return result;
}

} // namespace moorlane
