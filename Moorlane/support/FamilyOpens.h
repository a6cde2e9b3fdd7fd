// Items of the application's own family (its release and every variant of it) are never started
// a second time from a tile, a menu, a stack or the launcher: the running instance is brought
// forward instead, and the user is told when none can be.
//
//     if (FamilyOpens::handleFamilyOpen(url)) return;      // handled: nothing else to open
//     FamilyOpens::openURL(url);                           // or: opened by the workspace
//     FamilyOpens::services().report = [&](auto &text) { manager->report(text, ...); };
//
// Main thread.
#pragma once

#include "foundation/Url.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

struct FamilyOpens {
    FamilyOpens() = delete;

    // The release bundle identifier; the family is it and everything that starts with it and a
    // dot.
    static constexpr std::string_view familyIdentifier = "com.halvardsen.Moorlane";
    static constexpr std::string_view refusalNotice =
        "Another variant of Moorlane cannot be opened from here. Open Moorlane through its "
        "regular build instead.";

    // How the family opens reach the system.
    struct Services {
        // Brings the first running instance of the family forward; false when none qualified.
        std::function<bool()> activateRunning;
        // Tells the user (the launch points it at the dock manager's reports).
        std::function<void(const std::string &text)> report;
        // Opens the address with the workspace; its answer.
        std::function<bool(const Url &url)> open;

        // The running applications and the workspace of the installed platform; reports
        // nothing.
        static Services system();
    };
    // The process's services; the live ones until replaced.
    static Services &services();

    // Whether the bundle identifier belongs to the family (exact, case-sensitive).
    static bool isFamily(std::string_view bundleIdentifier);
    // The family identifier of the application bundle that holds the file the URL names (links
    // resolved first); nothing for anything else and for every failure.
    static std::optional<std::string> familyBundleIdentifier(const Url &url);
    // True when the URL belongs to a family bundle: the running instance was brought forward, or
    // the user told why nothing opened. False: the caller opens it as usual.
    static bool handleFamilyOpen(const Url &url);
    // A family bundle handled as above (true); anything else opened by the workspace.
    static bool openURL(const Url &url);
};

} // namespace moorlane
