// Which capabilities a settings document asks for, and what of that the environment can meet.

#include "core/environment/RuntimeEnvironment.h"
#include "core/settings/DockSettings.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace moorlane {

namespace {

// Looks at the action's own kind first, then at the kind of each step in its sequence. Steps are
// examined one level deep, through step.action.kind alone.
bool wantsKeyboardCommands(const DockAction &action) {
    if (requiresKeyboardCommands(action.kind)) {
        return true;
    }
    // A sequence sends the editing keystrokes of its steps just as their own tiles would.
    const auto &steps = action.sequenceSteps();
    return std::any_of(steps.begin(), steps.end(), [](const DockActionStep &step) {
        return requiresKeyboardCommands(step.action.kind);
    });
}

// What the top-level items of the current arrangement's tabs ask for; presets and group members
// do not count (groups hold only applications, files and folders).
struct ContentWishes {
    // Both flags only ever turn from false to true, so add() can run over several tab sets in any
    // order and the result is what they ask for together.
    bool keyboardCommands = false;
    bool trash = false;

    void add(const DockTabSet &set) {
        for (const DockTab &tab : set.tabs) {
            for (const DockItem &item : tab.layout.items) {
                // The flag is tested first, so once one item has asked, the actions of later items
                // are not examined. item.action is tested before it is dereferenced because an
                // item may have none.
                keyboardCommands =
                    keyboardCommands || (item.action && wantsKeyboardCommands(*item.action));
                trash = trash || item.kind == DockItemKind::trash;
            }
        }
    }
};

// Each permission once, in permission order.
std::vector<Permission> inPermissionOrder(const std::set<Permission> &found) {
    // The set already holds its values unique and ascending, so copying it in iteration order is
    // enough.
    return {found.begin(), found.end()};
}

} // namespace

// Tests one setting after another and files its key under each capability it needs. A capability
// that nothing asks for gets no entry, so the map's keys alone tell what is wanted. Keys stand in
// the order of the tests below: with both shortcuts set, globalShortcut holds
// "windowSwitcherShortcut", then "launcherShortcut".
std::map<Capability, std::vector<std::string>> DockSettings::wantedCapabilities() const {
    std::map<Capability, std::vector<std::string>> wanted;
    const auto want = [&](Capability capability, std::string_view key) {
        // operator[] creates the entry on first use, so calling this already marks the capability
        // as wanted.
        wanted[capability].emplace_back(key);
    };
    // False without docks. Several matching docks still add the key once, since the caller gets a
    // single yes or no.
    const auto anyDock = [&](auto &&condition) {
        return std::any_of(docks.begin(), docks.end(), condition);
    };

    if (showBadges) {
        want(Capability::badges, "showBadges");
    }
    if (windowSwitcherShortcut) {
        want(Capability::windowTracking, "windowSwitcherShortcut");
        want(Capability::globalShortcut, "windowSwitcherShortcut");
    }
    if (launcherShortcut) {
        want(Capability::globalShortcut, "launcherShortcut");
    }
    if (anyDock([](const DockConfig &dock) {
            return dock.runningAppMonitorScope == RunningAppMonitorScope::dockDisplay;
        })) {
        want(Capability::windowPresence, "docks.runningAppMonitorScope");
    }
    if (anyDock([](const DockConfig &dock) { return dock.runningAppsOnCurrentDesktops; })) {
        want(Capability::windowPresence, "docks.runningAppsOnCurrentDesktops");
    }
    // The Action Pad and the macOS Dock's items take the place of the window view.
    if (anyDock([](const DockConfig &dock) {
            return dock.viewMode == DockViewMode::windows && dock.actionPad != true &&
                   dock.mirrorsSystemDock != true;
        })) {
        want(Capability::windowTracking, "docks.viewMode");
    }
    if (focusShortcut) {
        want(Capability::keyboardNavigation, "focusShortcut");
    }
    if (keepWindowsClear) {
        want(Capability::windowAvoidance, "keepWindowsClear");
    }
    if (magicSwitch) {
        want(Capability::windowPlacement, "magicSwitch");
    }
    if (windowPlacement != WindowPlacementMode::system) {
        want(Capability::windowPlacement, "windowPlacement");
    }
    if (windowPreviews) {
        want(Capability::windowPictures, "windowPreviews");
    }
    // One setting has one value, so at most one of these capabilities is added; other values ask
    // for nothing.
    if (scrollOnIcon == IconScrollAction::cycleWindows) {
        want(Capability::windowList, "scrollOnIcon");
    } else if (scrollOnIcon == IconScrollAction::showHide) {
        want(Capability::hideOtherApps, "scrollOnIcon");
    }
    if (clickOnActiveApp == ActiveAppClickAction::hide) {
        want(Capability::hideOtherApps, "clickOnActiveApp");
    } else if (clickOnActiveApp == ActiveAppClickAction::minimize ||
               clickOnActiveApp == ActiveAppClickAction::cycleWindows) {
        want(Capability::windowList, "clickOnActiveApp");
    }
    if (fullScreenBehavior == FullScreenBehavior::makeRoom) {
        want(Capability::fullScreenMakeRoom, "fullScreenBehavior");
    }
    // Tested apart from the general setting above, so one dock can ask for this alone. When both
    // ask, the list holds "fullScreenBehavior" and "docks".
    if (anyDock([](const DockConfig &dock) {
            return dock.fullScreenBehavior == FullScreenBehavior::makeRoom;
        })) {
        want(Capability::fullScreenMakeRoom, "docks");
    }
    if (hideSystemDock) {
        want(Capability::systemDockControl, "hideSystemDock");
    }
    if (stackThumbnails) {
        want(Capability::folderThumbnails, "stackThumbnails");
    }
    if (dropIntoFolders) {
        want(Capability::dropIntoFolders, "dropIntoFolders");
    }

    ContentWishes content;
    // The shared tabs count even when every dock brings its own set.
    content.add(sharedTabs);
    for (const DockConfig &dock : docks) {
        // A null set means the dock has no tabs of its own and adds nothing here.
        if (const DockTabSet *own = dock.ownTabs.set()) {
            content.add(*own);
        }
    }
    if (content.keyboardCommands) {
        want(Capability::keyboardCommands, "docks");
    }
    // A mirrored system Dock asks for the trash even when no tab holds a trash item.
    if (content.trash ||
        anyDock([](const DockConfig &dock) { return dock.mirrorsSystemDock == true; })) {
        want(Capability::trash, "docks");
        want(Capability::emptyTrash, "docks");
    }
    return wanted;
}

std::vector<RuntimeEnvironment::UnmetWish>
RuntimeEnvironment::unmetWishes(const DockSettings &settings) const {
    std::vector<UnmetWish> unmet;
    // The map's order is the capabilities' case order.
    for (auto &[capability, keys] : settings.wantedCapabilities()) {
        Availability answer = usable(capability);
        if (!answer.isAvailable()) {
            unmet.push_back({capability, answer, std::move(keys)});
        }
    }
    return unmet;
}

// Builds on unmetWishes, so capabilities that are usable add nothing, and neither does one whose
// answer names no permission. The set merges capabilities that wait for the same permission.
std::vector<Permission> RuntimeEnvironment::missingPermissions(const DockSettings &settings) const {
    std::set<Permission> found;
    for (const UnmetWish &wish : unmetWishes(settings)) {
        if (const auto needed = wish.availability.permission()) {
            found.insert(*needed);
        }
    }
    return inPermissionOrder(found);
}

// Unlike missingPermissions, this never asks whether a capability is usable, so permissions behind
// capabilities that already work are listed too.
std::vector<Permission> RuntimeEnvironment::permissionsInUse(const DockSettings &settings) const {
    std::set<Permission> found;
    for (const auto &[capability, keys] : settings.wantedCapabilities()) {
        if (const auto behind = permission(capability)) {
            found.insert(*behind);
        }
    }
    return inPermissionOrder(found);
}

} // namespace moorlane
