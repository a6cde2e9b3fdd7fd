/*
 * Pins down two steps: a settings document is turned into the capabilities it wants, each with the
 * names of the settings that ask for it, and a runtime environment then says which of those wishes
 * stay unmet and which permissions they involve. The first step is checked on the document alone,
 * the second on pairs of a document and runtime facts. Table cases start from a document that
 * wants nothing and switch on just what they test, so an extra entry in an answer points at the
 * rule that fired.
 */
#include "core/environment/RuntimeEnvironment.h"
#include "core/settings/DockSettings.h"

#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

#include <functional>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using C = Capability;
using Wanted = std::map<Capability, std::vector<std::string>>;
using testing::tab;
using testing::tabSet;

// A document in which no rule fires: every wanting option off, no docks, no trash.
DockSettings wantingNothing() {
    // A default document wants seven capabilities, so the seven options behind them are cleared
    // here. Another option that is on by default and wants something has to be cleared too, or its
    // entry turns up in the table cases, which compare whole maps.
    DockSettings s;
    s.showBadges = false;
    s.focusShortcut = false;
    s.keepWindowsClear = false;
    s.magicSwitch = false;
    s.hideSystemDock = false;
    s.stackThumbnails = false;
    s.dropIntoFolders = false;
    return s;
}

DockConfig plainDock() { return DockConfig({.id = Uuid::random(), .displayUUID = "D1"}); }

DockItem actionItem(DockAction action) {
    return DockItem{
        .id = Uuid::random(), .kind = DockItemKind::action, .action = std::move(action)};
}

TEST(WantedCapabilities, NothingWantedGivesEmptyAnswers) {
    const DockSettings s = wantingNothing();
    EXPECT_TRUE(s.wantedCapabilities().empty());
    // Tried with an unrestricted environment and with one built from default facts: without a
    // wish, the facts must not matter.
    for (const RuntimeEnvironment &environment :
         {RuntimeEnvironment::unrestricted(), RuntimeEnvironment(RuntimeFacts{})}) {
        EXPECT_TRUE(environment.unmetWishes(s).empty());
        EXPECT_TRUE(environment.missingPermissions(s).empty());
        EXPECT_TRUE(environment.permissionsInUse(s).empty());
    }
}

TEST(WantedCapabilities, EachRuleNamesItsCapabilitiesAndKeys) {
    const WindowSwitcherShortcut shortcut{12, {}};
    // The expected map is keyed by capability, so the order of its entries here is free, but each
    // key list is a vector and must match in order and without repeats.
    const struct {
        const char *name;
        std::function<void(DockSettings &)> change;
        Wanted expected;
    } cases[] = {
        {"badges", [](DockSettings &s) { s.showBadges = true; }, {{C::badges, {"showBadges"}}}},
        {"window switcher shortcut",
         [&](DockSettings &s) { s.windowSwitcherShortcut = shortcut; },
         {{C::globalShortcut, {"windowSwitcherShortcut"}},
          {C::windowTracking, {"windowSwitcherShortcut"}}}},
        {"both shortcuts",
         [&](DockSettings &s) {
             // The switcher shortcut asks for windowTracking as well and the launcher shortcut
             // does not, so setting both lengthens the globalShortcut list only.
             s.windowSwitcherShortcut = shortcut;
             s.launcherShortcut = shortcut;
         },
         {{C::globalShortcut, {"windowSwitcherShortcut", "launcherShortcut"}},
          {C::windowTracking, {"windowSwitcherShortcut"}}}},
        {"running apps of the dock's display and of the current desktops, on two docks",
         [](DockSettings &s) {
             DockConfig a = plainDock(), b = plainDock();
             a.runningAppMonitorScope = RunningAppMonitorScope::dockDisplay;
             b.runningAppsOnCurrentDesktops = true;
             // Dock a is listed twice with the same setting, yet its key is expected once: keys
             // are collected per setting, not per dock.
             s.docks = {a, b, a};
         },
         {{C::windowPresence,
           {"docks.runningAppMonitorScope", "docks.runningAppsOnCurrentDesktops"}}}},
        {"window view",
         [](DockSettings &s) {
             DockConfig d = plainDock();
             d.viewMode = DockViewMode::windows;
             // Spelled out because the Action Pad decides this rule: the same view mode with the
             // pad on wants nothing, as the next case shows.
             d.actionPad = false;
             s.docks = {d, d};
         },
         {{C::windowTracking, {"docks.viewMode"}}}},
        {"window view with the Action Pad",
         [](DockSettings &s) {
             DockConfig d = plainDock();
             d.viewMode = DockViewMode::windows;
             d.actionPad = true;
             s.docks = {d};
         },
         {}},
        {"focus shortcut",
         [](DockSettings &s) { s.focusShortcut = true; },
         {{C::keyboardNavigation, {"focusShortcut"}}}},
        {"keep windows clear",
         [](DockSettings &s) { s.keepWindowsClear = true; },
         {{C::windowAvoidance, {"keepWindowsClear"}}}},
        {"magic switch and window placement",
         [](DockSettings &s) {
             s.magicSwitch = true;
             s.windowPlacement = WindowPlacementMode::clickedDisplay;
         },
         {{C::windowPlacement, {"magicSwitch", "windowPlacement"}}}},
        {"window previews",
         [](DockSettings &s) { s.windowPreviews = true; },
         {{C::windowPictures, {"windowPreviews"}}}},
        {"scroll and click both cycle windows",
         [](DockSettings &s) {
             s.scrollOnIcon = IconScrollAction::cycleWindows;
             // The capability follows from the chosen action, not from the setting: cycling
             // through windows wants windowList from either gesture, while hiding wants
             // hideOtherApps.
             s.clickOnActiveApp = ActiveAppClickAction::cycleWindows;
         },
         {{C::windowList, {"scrollOnIcon", "clickOnActiveApp"}}}},
        {"scroll shows and hides, click hides",
         [](DockSettings &s) {
             s.scrollOnIcon = IconScrollAction::showHide;
             s.clickOnActiveApp = ActiveAppClickAction::hide;
         },
         {{C::hideOtherApps, {"scrollOnIcon", "clickOnActiveApp"}}}},
        {"click minimises",
         [](DockSettings &s) { s.clickOnActiveApp = ActiveAppClickAction::minimize; },
         {{C::windowList, {"clickOnActiveApp"}}}},
        {"click activates, scroll does nothing",
         [](DockSettings &s) {
             s.clickOnActiveApp = ActiveAppClickAction::activate;
             s.scrollOnIcon = IconScrollAction::none;
         },
         {}},
        {"making room, globally and on a dock",
         [](DockSettings &s) {
             s.fullScreenBehavior = FullScreenBehavior::makeRoom;
             DockConfig d = plainDock();
             // The global setting reports under its own name, but the dock's value reports as
             // plain "docks", without the dotted suffix that viewMode gets.
             d.fullScreenBehavior = FullScreenBehavior::makeRoom;
             s.docks = {d};
         },
         {{C::fullScreenMakeRoom, {"fullScreenBehavior", "docks"}}}},
        {"hide the macOS Dock, thumbnails, drops into folders",
         [](DockSettings &s) {
             s.hideSystemDock = true;
             s.stackThumbnails = true;
             s.dropIntoFolders = true;
         },
         {{C::systemDockControl, {"hideSystemDock"}},
          {C::folderThumbnails, {"stackThumbnails"}},
          {C::dropIntoFolders, {"dropIntoFolders"}}}},
        {"a paste action tile in a second shared tab",
         [](DockSettings &s) {
             s.sharedTabs.tabs.push_back(
                 tab("Two", {actionItem(DockAction(DockActionKind::paste))}));
         },
         {{C::keyboardCommands, {"docks"}}}},
        {"a volume action tile",
         [](DockSettings &s) {
             s.setSharedLayout(DockLayout({actionItem(DockAction(DockActionKind::volumeUp))}));
         },
         {}},
        {"a sequence with an undo step",
         [](DockSettings &s) {
             // The volume step comes first and wants nothing by itself, so the undo step is found
             // only if later steps are looked at as well.
             DockAction sequence(
                 DockActionKind::sequence, std::nullopt,
                 std::vector<DockActionStep>{DockActionStep(DockAction(DockActionKind::volumeUp)),
                                             DockActionStep(DockAction(DockActionKind::undo))});
             s.setSharedLayout(DockLayout({actionItem(sequence)}));
         },
         {{C::keyboardCommands, {"docks"}}}},
        {"a trash tile in a dock's own tabs",
         [](DockSettings &s) {
             // The tile sits in the dock's own tabs, not in the shared ones, so both places have
             // to be searched. One trash tile asks for two capabilities, since an environment may
             // offer trash without emptyTrash.
             s.docks = {testing::dockWithOwnTabs("D1", tabSet({tab("Own", {DockItem::trash()})}))};
         },
         {{C::trash, {"docks"}}, {C::emptyTrash, {"docks"}}}},
        {"a trash tile and a dock mirroring the macOS Dock",
         [](DockSettings &s) {
             s.setSharedLayout(DockLayout({DockItem::trash()}));
             DockConfig d = plainDock();
             d.mirrorsSystemDock = true;
             d.viewMode = DockViewMode::windows; // a mirroring dock shows no window view
             s.docks = {d};
         },
         {{C::trash, {"docks"}}, {C::emptyTrash, {"docks"}}}},
        {"a trash tile only in a preset",
         [](DockSettings &s) {
             // The trash tile is captured from a separate document, so the layout of s itself
             // stays as it was. Content stored in a preset does not count as a wish.
             DockSettings stored = wantingNothing();
             stored.setSharedLayout(DockLayout({DockItem::trash()}));
             s.presets = {DockPreset{1, "One", {}, PresetContent::capturing(stored), {}}};
         },
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DockSettings s = wantingNothing();
        c.change(s);
        EXPECT_EQ(s.wantedCapabilities(), c.expected);
    }
}

TEST(WantedCapabilities, DefaultDocumentWantsItsOptions) {
    // These are the seven options that wantingNothing() switches off, seen from the other side. A
    // changed default that wants something has to be entered in both places.
    const Wanted expected = {
        {C::badges, {"showBadges"}},
        {C::windowAvoidance, {"keepWindowsClear"}},
        {C::windowPlacement, {"magicSwitch"}},
        {C::systemDockControl, {"hideSystemDock"}},
        {C::keyboardNavigation, {"focusShortcut"}},
        {C::folderThumbnails, {"stackThumbnails"}},
        {C::dropIntoFolders, {"dropIntoFolders"}},
    };
    EXPECT_EQ(DockSettings().wantedCapabilities(), expected);
}

RuntimeFacts outsideSandbox() {
    // Neither sandbox evidence, Accessibility nor a Finder refusal is set, so callers add just the
    // fact their case is about.
    RuntimeFacts facts;
    facts.systemDockPreferencesReadable = true;
    return facts;
}

TEST(WantedCapabilities, EnvironmentAnswersForTheWishes) {
    using W = RuntimeEnvironment::UnmetWish;
    using P = Permission;
    const auto needs = [](P p) { return Availability::needsPermission(p); };

    DockSettings badges = wantingNothing();
    badges.showBadges = true;
    DockSettings previews = wantingNothing();
    previews.windowPreviews = true;
    // The wishes are switched on in a different order from the expected answers, which shows that
    // results follow capability order. The trash tile adds two wishes, so four changes make five.
    DockSettings many = wantingNothing();
    many.windowPreviews = true;
    many.showBadges = true;
    many.setSharedLayout(DockLayout({DockItem::trash()}));
    many.dropIntoFolders = true;

    RuntimeFacts sandboxed;
    sandboxed.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    RuntimeFacts trusted = outsideSandbox();
    trusted.accessibilityTrusted = true;
    // Refused Finder automation leaves the trash wish met and emptyTrash unmet, so the same tile
    // yields one of each.
    RuntimeFacts finderRefused = outsideSandbox();
    finderRefused.automationFinderRefused = true;
    // The helper can do badges and show the Trash but lacks Accessibility itself. Badges therefore
    // change from unavailable to needing a permission, the trash wish drops out of the unmet list,
    // and emptyTrash stays unavailable.
    RuntimeFacts sandboxedWithHelper = sandboxed;
    sandboxedWithHelper.helperOperations = {HelperOperation::badges, HelperOperation::trashShow};
    sandboxedWithHelper.helperMissingPermissions = {HelperPermission::accessibility};

    // A wish that is plainly unavailable adds no permission to either list. Outside the sandbox, a
    // wish held up by a permission puts it in both; once granted, the permission leaves missing
    // but stays in inUse, as with Accessibility and badges. With the sandboxed helper,
    // Accessibility is missing and inUse is still empty.
    const struct {
        const char *name;
        DockSettings settings;
        RuntimeFacts facts;
        std::vector<W> unmet;
        std::vector<P> missing;
        std::vector<P> inUse;
    } cases[] = {
        {"badges in the sandbox without a helper",
         badges,
         sandboxed,
         {{C::badges, Availability::unavailable(Unavailability::sandbox), {"showBadges"}}},
         {},
         {}},
        {"badges outside the sandbox, Accessibility granted",
         badges,
         trusted,
         {},
         {},
         {P::accessibility}},
        {"previews without screen recording",
         previews,
         outsideSandbox(),
         {{C::windowPictures, needs(P::screenRecording), {"windowPreviews"}}},
         {P::screenRecording},
         {P::screenRecording}},
        {"several wishes, Finder automation refused, in capability and permission order",
         many,
         finderRefused,
         {{C::badges, needs(P::accessibility), {"showBadges"}},
          {C::emptyTrash, needs(P::automationFinder), {"docks"}},
          {C::windowPictures, needs(P::screenRecording), {"windowPreviews"}}},
         {P::accessibility, P::automationFinder, P::screenRecording},
         {P::accessibility, P::automationFinder, P::screenRecording}},
        {"in the sandbox the helper meets what it can, permissions in use stay empty",
         many,
         sandboxedWithHelper,
         {{C::badges, needs(P::accessibility), {"showBadges"}},
          {C::emptyTrash, Availability::unavailable(Unavailability::sandbox), {"docks"}},
          {C::windowPictures,
           Availability::unavailable(Unavailability::notVerifiedInSandbox),
           {"windowPreviews"}},
          {C::dropIntoFolders,
           Availability::unavailable(Unavailability::notVerifiedInSandbox),
           {"dropIntoFolders"}}},
         {P::accessibility},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RuntimeEnvironment environment(c.facts);
        EXPECT_EQ(environment.unmetWishes(c.settings), c.unmet);
        EXPECT_EQ(environment.missingPermissions(c.settings), c.missing);
        EXPECT_EQ(environment.permissionsInUse(c.settings), c.inUse);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
