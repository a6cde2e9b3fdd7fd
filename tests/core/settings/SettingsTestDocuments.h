// Documents shared by the settings document tests.
#pragma once

#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"

namespace moorlane::testing {

// The faults validation reports, for comparing with what it threw.
inline TabError invalid(std::string path) { return TabError::invalidStructure(std::move(path)); }
// The limit comes before the actual value, as in 300 and then 301 for a set one item too full.
// Both are of one type, so swapped arguments would still compile.
inline TabError capacity(std::string path, std::int64_t limit, std::int64_t actual) {
    return TabError::capacityExceeded(std::move(path), limit, actual);
}

// A fresh random id is drawn on every call and the revision starts at 0. Two calls with the same
// arguments therefore give unequal tabs, and a test that compares must keep the tab it made.
inline DockTab tab(std::string name, std::vector<DockItem> items = {}) {
    return DockTab{Uuid::random(),
                   std::move(name),
                   std::nullopt,
                   RunningAppsChoice::inherit,
                   0,
                   DockLayout(std::move(items))};
}

// The first tab becomes the primary one, and its id is read before the tabs are moved into the
// set. With no tabs the primary id is random and names nothing.
inline DockTabSet tabSet(std::vector<DockTab> tabs) {
    DockTabSet set{Uuid::random(), tabs.empty() ? Uuid::random() : tabs.front().id, {}};
    set.tabs = std::move(tabs);
    return set;
}

// Both the flag and the set are needed: a dock with usesOwnItems alone has no own set yet and
// shows no tab.
inline DockConfig dockWithOwnTabs(std::string display, DockTabSet own) {
    DockConfig dock({.id = Uuid::random(), .displayUUID = std::move(display)});
    dock.usesOwnItems = true;
    dock.ownTabs = OwnTabs::initialized(std::move(own));
    return dock;
}

// Every one of the 61 fields away from its default and every optional present, so that a field
// that is lost, or carried where it should not be, shows.
inline DockSettings everythingSet() {
    DockSettings s;
    // A document with these header values cannot be encoded as it stands, since schemaVersion 4 is
    // refused. A test that encodes it sets schema and schemaVersion to the current ones first.
    s.version = 4;
    s.schema = "other";
    s.schemaVersion = 4;
    // The dock's own icon size is 70 while the document's is 60 below, so a mix-up of the two
    // shows.
    DockConfig dock = dockWithOwnTabs("DISPLAY-1", tabSet({tab("Own")}));
    dock.setUsesOwnIconSize(true);
    dock.setIconSize(70);
    s.docks = {dock};
    s.sharedTabs = tabSet({tab("Shared", {DockItem::app("/Applications/Mail.app")})});
    s.appIconAssets = {{"asset", "iVBORw0KGgo="}};
    s.displayArrangements.active = std::vector<std::string>{"DISPLAY-1"};
    // Runs after the docks and the active set are filled in, because it files the given docks
    // under the displays that are active.
    s.displayArrangements.remember(s.docks);
    s.offerLoginAtFirstSetup = true;
    s.knownDisplays = {{"DISPLAY-1", "Studio"}};
    s.displayIdentities = {{"DISPLAY-1", DisplayDeviceIdentity(1, 2, 3, "Studio", 5120, 2880)}};
    s.iconSize = 60;
    s.magnification = false;
    s.magnifiedSize = 100;
    s.spacing = 0.1;
    s.edgeMargin = 8;
    s.appearance = DockAppearance::dark;
    s.backgroundOpacity = 0.5;
    s.backgroundTint = DockBackgroundTint::blue;
    s.fadeWhenOverlapped = true;
    s.roundness = 0.5;
    s.showIndicators = false;
    s.showLabels = false;
    s.showBadges = false;
    s.disabledBadgeBundleIDs = {"com.example.mail"};
    s.showRunningApps = false;
    s.bounceOnLaunch = false;
    s.autohide = true;
    s.autohideDelay = 1;
    s.autohideHideDelay = 1.5;
    s.fullScreenBehavior = FullScreenBehavior::makeRoom;
    s.tabStripVisibility = TabStripVisibility::always;
    s.cameraHousingMode = CameraHousingMode::hide;
    s.keepWindowsClear = false;
    s.magicSwitch = false;
    s.avoidSystemDock = false;
    s.showMenuBarIcon = false;
    s.addDockForNewDisplays = false;
    s.toggleShortcut = false;
    s.focusShortcut = false;
    s.windowSwitcherShortcut =
        WindowSwitcherShortcut{48, ShortcutModifiers{ShortcutModifiers::option}};
    s.launcherShortcut = WindowSwitcherShortcut{49, ShortcutModifiers{ShortcutModifiers::control}};
    s.assistantAccess = false;
    s.windowPlacement = WindowPlacementMode::specificDisplay;
    s.windowPlacementDisplayUUID = "DISPLAY-1";
    s.windowPreviews = true;
    s.windowPreviewDelay = 1;
    s.windowPreviewSize = 300;
    s.scrollOnIcon = IconScrollAction::showHide;
    s.clickOnActiveApp = ActiveAppClickAction::minimize;
    s.stackIconSize = 100;
    s.stackThumbnails = false;
    s.dropIntoFolders = false;
    s.hideSystemDock = false;
    s.pinSystemDock = true;
    s.pinSystemDockDisplayUUID = "DISPLAY-1";
    s.systemDockEdgeChoice = DockEdge::left;
    s.presetSwitching = PresetSwitching::automatic;
    // The preset captures a default document instead of s, so its content differs from the fields
    // around it and a value carried from one to the other shows.
    s.presets = {DockPreset{1,
                            "Desk",
                            {{"DISPLAY-1"}},
                            PresetContent::capturing(DockSettings()),
                            {DockItem::app("/Applications/Mail.app")}}};
    s.didInitialImport = true;
    s.didOnboard = true;
    return s;
}

} // namespace moorlane::testing
