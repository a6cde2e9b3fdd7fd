// Which docks show running applications at all, and which consume the catalogue's window data
// with which filter.
#include "Moorlane/catalog/WindowCatalogFeature.h"

#include "core/settings/DockSettings.h"
#include "tests/Moorlane/catalog/CatalogTestKit.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Checks two rules that are answered from DockSettings alone, without a running feature, a clock
// or system reads. The helpers build tabs and tab sets, the fixture adds docks and changes the
// shared tab's choice, and each test then asks the static functions. showsRunningApps settles
// whether a dock shows running applications at all, by its tab or the global option. dockConsumers
// goes on from there: it keeps the docks that also limit those applications to windows and gives
// each its filter.
DockTab tabWith(const Uuid &id, RunningAppsChoice choice) {
    DockTab tab;
    tab.id = id;
    tab.name = "Tab";
    tab.runningApps = choice;
    return tab;
}

DockTabSet setOf(const Uuid &id, std::vector<DockTab> tabs) {
    DockTabSet set;
    set.id = id;
    // Must come before the move below, which leaves tabs without its contents. With no tabs the
    // primary ID is a random one that matches nothing.
    set.primaryTabID = tabs.empty() ? Uuid::random() : tabs.front().id;
    set.tabs = std::move(tabs);
    return set;
}

struct RunningAppsRules : ::testing::Test {
    DockSettings settings;
    Uuid sharedTab = Uuid::random();

    void SetUp() override {
        // References handed out by addDock stay valid.
        settings.docks.reserve(16);
        settings.sharedTabs =
            setOf(Uuid::random(), {tabWith(sharedTab, RunningAppsChoice::inherit)});
    }
    DockConfig &addDock(DockConfig::Init init) {
        // A default ID counts as not given. Filling it in keeps docks distinct, so a lookup by ID
        // finds the one that was meant.
        if (init.id == Uuid()) {
            init.id = Uuid::random();
        }
        if (init.displayUUID.empty()) {
            init.displayUUID = "A";
        }
        // References stay good only up to the 16 reserved docks, as a further one would move the
        // storage; the largest test here adds nine.
        settings.docks.emplace_back(init);
        return settings.docks.back();
    }
    void sharedChoice(RunningAppsChoice choice) {
        // Relies on SetUp having placed exactly one tab in the shared set.
        settings.sharedTabs.tabs[0].runningApps = choice;
    }
};

// In the first two cases the global option is set against the tab's choice, so a result taken from
// the wrong one of the two fails.
TEST_F(RunningAppsRules, TheShownTabDecidesUnlessItInherits) {
    const DockConfig &dock = addDock({});
    struct Case {
        RunningAppsChoice choice;
        bool global;
        bool shows;
    };
    for (const Case &c :
         {Case{RunningAppsChoice::off, true, false}, Case{RunningAppsChoice::on, false, true},
          Case{RunningAppsChoice::inherit, true, true},
          Case{RunningAppsChoice::inherit, false, false}}) {
        sharedChoice(c.choice);
        settings.showRunningApps = c.global;
        EXPECT_EQ(WindowCatalogFeature::showsRunningApps(settings, dock.id), c.shows);
    }
}

TEST_F(RunningAppsRules, ActionPadsNeverAndUnknownOrMirroringDocksFollowTheGlobalOption) {
    DockConfig &pad = addDock({});
    pad.actionPad = true;
    DockConfig &mirror = addDock({.mirrorsSystemDock = true});
    // It asks for its own items but has no own tabs yet. The shared tab says on, so the false
    // expected with the global option off proves that the shared set does not stand in for the
    // missing one.
    DockConfig &ownUnmade = addDock({.usesOwnItems = true});
    sharedChoice(RunningAppsChoice::on);
    const Uuid padID = pad.id;
    const Uuid mirrorID = mirror.id;
    const Uuid ownID = ownUnmade.id;
    for (const bool global : {true, false}) {
        settings.showRunningApps = global;
        EXPECT_FALSE(WindowCatalogFeature::showsRunningApps(settings, padID));
        EXPECT_EQ(WindowCatalogFeature::showsRunningApps(settings, Uuid::random()), global);
        EXPECT_EQ(WindowCatalogFeature::showsRunningApps(settings, mirrorID), global);
        EXPECT_EQ(WindowCatalogFeature::showsRunningApps(settings, ownID), global);
    }
}

TEST_F(RunningAppsRules, OwnSetsOfEveryDockComeBeforeTheSharedSet) {
    // Another dock's own set that carries the shared set's identity and the shown tab is the one
    // consulted: own sets in dock order first, then the shared set.
    DockConfig &first = addDock({.usesOwnItems = true});
    // The copy says on, while the shared set and the global option both say off. The true below
    // can therefore only come from this other dock's set.
    first.ownTabs = OwnTabs::initialized(
        setOf(settings.sharedTabs.id, {tabWith(sharedTab, RunningAppsChoice::on)}));
    const DockConfig &shared = addDock({});
    sharedChoice(RunningAppsChoice::off);
    settings.showRunningApps = false;
    EXPECT_TRUE(WindowCatalogFeature::showsRunningApps(settings, shared.id));

    // A dock's own tab decides for it.
    const Uuid ownTab = Uuid::random();
    DockConfig &own = addDock({.usesOwnItems = true});
    own.ownTabs =
        OwnTabs::initialized(setOf(Uuid::random(), {tabWith(ownTab, RunningAppsChoice::on)}));
    EXPECT_TRUE(WindowCatalogFeature::showsRunningApps(settings, own.id));
    // A selected tab that the set lacks falls back to the primary tab.
    own.selectedOwnTabID = Uuid::random();
    EXPECT_TRUE(WindowCatalogFeature::showsRunningApps(settings, own.id));
}

// Nine docks go in and three come out; each of the other six fails for a single reason, so a
// dropped condition shows up as an extra consumer.
TEST_F(RunningAppsRules, ConsumersAreTheDocksThatLimitRunningApplicationsToWindows) {
    sharedChoice(RunningAppsChoice::on);
    // Shows running applications but sets no limit by display or desktop, so it needs no window
    // data.
    const Uuid allOver = addDock({}).id;
    const Uuid onDisplay =
        addDock({.displayUUID = "B", .runningAppMonitorScope = RunningAppMonitorScope::dockDisplay})
            .id;
    const Uuid onDesktops = addDock({.runningAppsOnCurrentDesktops = true}).id;
    const Uuid both = addDock({.runningAppMonitorScope = RunningAppMonitorScope::dockDisplay,
                               .runningAppsOnCurrentDesktops = true})
                          .id;
    // "Gone" is not among the connected displays passed below, which rules the dock out despite
    // its desktop limit.
    const Uuid disconnected =
        addDock({.displayUUID = "Gone", .runningAppsOnCurrentDesktops = true}).id;
    const Uuid disabled = addDock({.enabled = false, .runningAppsOnCurrentDesktops = true}).id;
    const Uuid mirroring =
        addDock({.mirrorsSystemDock = true, .runningAppsOnCurrentDesktops = true}).id;
    addDock({.runningAppsOnCurrentDesktops = true}); // no render context
    // Its own tab says off. A dock that shows no running applications has nothing to filter, even
    // with the desktop limit set.
    DockConfig &quiet = addDock({.usesOwnItems = true, .runningAppsOnCurrentDesktops = true});
    quiet.ownTabs = OwnTabs::initialized(
        setOf(Uuid::random(), {tabWith(Uuid::random(), RunningAppsChoice::off)}));
    const Uuid quietID = quiet.id;

    std::map<Uuid, RenderContext> contexts;
    for (const Uuid &id :
         {allOver, onDisplay, onDesktops, both, disconnected, disabled, mirroring, quietID}) {
        contexts.emplace(id, catalogtest::renderContextOf(id));
    }
    // The second set names the visible docks. onDesktops is not in it, yet it remains a consumer
    // and is merely marked as not visible.
    const auto consumers =
        WindowCatalogFeature::dockConsumers(settings, {"A", "B"}, {onDisplay, both}, contexts);
    // The three come in the order of the settings, not of their IDs, which are random.
    ASSERT_EQ(consumers.size(), 3u);
    EXPECT_EQ(consumers[0], (CatalogDockConsumer{.dockID = onDisplay,
                                                 .context = contexts.at(onDisplay),
                                                 .displayUUID = "B",
                                                 .filter = {.displayUUID = "B"},
                                                 .visible = true}));
    EXPECT_EQ(consumers[1].dockID, onDesktops);
    // Only the desktop limit is set, so the filter names no display although the dock sits on one.
    EXPECT_EQ(consumers[1].filter, (WindowSpatialFilter{.onCurrentDesktops = true}));
    EXPECT_FALSE(consumers[1].visible);
    EXPECT_EQ(consumers[2].dockID, both);
    // Both limits combine in one filter; "A" is the display addDock fills in when none is given.
    EXPECT_EQ(consumers[2].filter,
              (WindowSpatialFilter{.displayUUID = "A", .onCurrentDesktops = true}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
