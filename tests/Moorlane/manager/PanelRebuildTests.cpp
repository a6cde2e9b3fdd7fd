// The panel rebuild on the simulated desktop: one panel per enabled dock on a connected display,
// the reasons panels close with, held-back docks, the coalesced rebuild, and key focus.
#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/kit/DockPopoverPanel.h"
#include "Moorlane/manager/DockManager.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "core/coexistence/RebuildPlan.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;

// A catalogue feature that keeps one display waiting.
class WaitingCatalog final : public WindowCatalogFeature {
  public:
    // Adds a wait to the plan only while `waiting` names a display, so by default the feature
    // leaves the plan as it is. The wait is for the whole display, not for one dock.
    void contribute(RebuildPlan &plan, const std::vector<DisplayInfo> &,
                    const DockSettings &) override {
        if (waiting) {
            plan.wait(*waiting, HiddenReason::waitingForPreset);
        }
    }
    // The display to hold back, or empty for none. It is read only when a plan is made, so a
    // change shows after the next rebuild.
    std::optional<std::string> waiting;
};

// A popover that does not survive a rebuild of its dock.
class Popover final : public DockPopover {
  public:
    DockPopoverPanel &panel() override { return panel_; }
    bool blocksHoverPreviews() const override { return true; }
    void willPresent(const PopoverAnchor &) override {}
    void didDismiss(PopoverDismissReason) override {}
    // This answer is what lets a rebuild dismiss the popover with `barChanged`; the key focus test
    // depends on it.
    bool staysOpenAcrossRebuilds() const override { return false; }

  private:
    DockPopoverPanel panel_;
};

class PanelRebuild : public ManagerFixture {
  protected:
    // The order matters: the fixture's manager is replaced first, since anything set on the old
    // one would be lost, and the controller factory is in place before `start()`, so that no panel
    // can be made without it.
    void SetUp() override {
        manager = DockManager::make(catalog);
        hideSystemDock();
        manager->makeController = [this](const Uuid &dockID) {
            auto controller =
                std::make_shared<DockPanelController>(dockID, DockPanelController::defaultHost());
            // A second owner beside the manager: a controller the manager has closed stays alive
            // until the test ends.
            made.push_back(controller);
            return controller;
        };
        start();
    }

    std::shared_ptr<WaitingCatalog> catalog = std::make_shared<WaitingCatalog>();
    std::vector<std::shared_ptr<DockPanelController>> made;
};

// Each option is read as off, on, and off again through the host's own function, so the host must
// ask at the time of the call and not keep the value it had when it was made.
TEST_F(PanelRebuild, ThePanelsAskTheDisplayOptionsTheSettingsKitAsks) {
    using platform::sim::DisplayOption;
    auto &options =
        static_cast<platform::sim::SimulatedAccessibility &>(*app.record->accessibility);
    const DockPanelHost host = manager->panelHost();
    const struct {
        DisplayOption option;
        // A reference into `host`, not a copy, so `host` has to outlive the table.
        const std::function<bool()> &asked;
    } cases[] = {{DisplayOption::reduceMotion, host.reduceMotion},
                 {DisplayOption::increaseContrast, host.increaseContrast},
                 {DisplayOption::reduceTransparency, host.reduceTransparency}};
    for (const auto &c : cases) {
        ASSERT_TRUE(c.asked);
        EXPECT_FALSE(c.asked());
        options.setDisplayOption(c.option, true);
        EXPECT_TRUE(c.asked());
        // Switched off again before the next row, so just one option is on at a time. A function
        // that asks for the wrong option would then still answer false.
        options.setDisplayOption(c.option, false);
    }
    // A provider the kit is given answers for the docks too.
    QuilletAccessibility::ScopedProvider motion(QuilletAccessibility::Option::reduceMotion,
                                                [] { return true; });
    // The simulated option is off again by now, so a true answer can only come from the scoped
    // provider.
    EXPECT_TRUE(host.reduceMotion());
}

TEST_F(PanelRebuild, NoPanelBeforeTheFirstReconciliationOfTheDisplays) {
    EXPECT_EQ(manager->controllerCount(), 0U);
    // The first reconciliation falls between 1.5 s and 2.5 s of virtual time after the start:
    // there is no panel at 1.5 s, and one per dock at 2.5 s.
    app.time.advance(1.5);
    EXPECT_EQ(manager->controllerCount(), 0U);
    app.time.advance(1.0);
    EXPECT_EQ(manager->controllerCount(), manager->settings->docks.size());
    const auto panel = manager->controllers().begin()->second;
    ASSERT_TRUE(panel->panel());
    EXPECT_TRUE(panel->panel()->isVisible());
    // The panel is a window of the application on the simulated desktop.
    EXPECT_FALSE(app.record->windows->orderedWindows().empty());
}

TEST_F(PanelRebuild, OnlyEnabledDocksOnConnectedDisplaysHavePanelsAndTheRestCloseWithReasons) {
    reconcile();
    const std::string display = manager->displays->front().uuid;
    // The panels are counted right after the edit with no time advanced, so `edit` has to bring
    // them up to date before it returns.
    ASSERT_TRUE(manager->edit([&](DockSettings &s) {
        s.addDock(display, DockEdge::left);
        s.addDock(display, DockEdge::right);
    }));
    ASSERT_EQ(manager->controllerCount(), 3U);
    const Uuid bottom = manager->settings->docks[0].id;
    const Uuid left = manager->settings->dock(display, DockEdge::left)->id;
    const Uuid right = manager->settings->dock(display, DockEdge::right)->id;
    // Held here because the manager lets go of a controller when it closes its panel, and the
    // close reason is read after that.
    const auto leftPanel = manager->controller(left);
    const auto rightPanel = manager->controller(right);

    // Disabling a dock and removing it are different edits, but both close the panel as a matter
    // of configuration, since the display is still connected.
    ASSERT_TRUE(manager->edit([&](DockSettings &s) {
        s.updateDock(left, [](DockConfig &dock) { dock.enabled = false; });
        s.removeDock(right);
    }));
    EXPECT_EQ(manager->controllerCount(), 1U);
    EXPECT_TRUE(manager->controller(bottom));
    EXPECT_FALSE(manager->controller(left));
    EXPECT_EQ(leftPanel->closeReason(), DockDiagnostics::Reason::configuration);
    EXPECT_EQ(rightPanel->closeReason(), DockDiagnostics::Reason::configuration);
    EXPECT_FALSE(leftPanel->panel()->isVisible());

    // The display goes away.
    const auto bottomPanel = manager->controller(bottom);
    // The dock is still enabled in the settings, so only the empty display list can explain the
    // close, and the reason changes to `displayMissing`.
    manager->displays.set({});
    manager->rebuildPanels();
    EXPECT_EQ(manager->controllerCount(), 0U);
    EXPECT_EQ(bottomPanel->closeReason(), DockDiagnostics::Reason::displayMissing);
}

TEST_F(PanelRebuild, AWaitingDisplayKeepsItsDocksHiddenWithTheirReason) {
    reconcile();
    const Uuid dock = manager->settings->docks.front().id;
    const auto panel = manager->controller(dock);
    ASSERT_TRUE(panel);
    // Set after the panel is up, so the rebuild has to close an existing panel rather than just
    // not make one.
    catalog->waiting = manager->settings->docks.front().displayUUID;
    manager->rebuildPanels();
    EXPECT_FALSE(manager->controller(dock));
    EXPECT_EQ(panel->closeReason(), DockDiagnostics::Reason::waitingForPreset);
    // The flag and the set cover docks held back for a preset as well, not only those hidden
    // because of the macOS Dock itself.
    EXPECT_TRUE(manager->suppressedBySystemDock());
    EXPECT_TRUE(manager->hiddenForSystemDock().contains(dock));
    EXPECT_EQ(manager->rebuildPlan().reason(*manager->settings->dock(dock)),
              HiddenReason::waitingForPreset);

    // It comes back with a fade.
    catalog->waiting.reset();
    // No time passes between this rebuild and the alpha check, so the fade has only begun and the
    // panel is not yet opaque.
    manager->rebuildPanels();
    ASSERT_TRUE(manager->controller(dock));
    EXPECT_LT(manager->controller(dock)->panel()->alpha(), 1);
    EXPECT_TRUE(manager->hiddenForSystemDock().empty());
}

TEST_F(PanelRebuild, ABurstOfRequestsIsOneRebuildAndOneAnnouncement) {
    reconcile();
    // Lets work left from the reconciliation run out before the counter is read; otherwise a late
    // rebuild would be counted with the burst.
    app.time.advance(1);
    int announced = 0;
    const auto subscription = manager->barsDidRebuild.subscribe([&] { ++announced; });
    const int before = manager->counters().rebuilds;
    // Ten requests 5 ms apart: the last comes at 0.045 s and the loop ends at 0.050 s. Each
    // request restarts a wait of about 0.1 s. The check at 0.144 s still finds no rebuild, though
    // 0.1 s from the first request is long past; the one at 0.146 s, 0.101 s after the last
    // request, finds it.
    for (int i = 0; i < 10; ++i) {
        manager->scheduleRebuild();
        app.time.advance(0.005);
    }
    EXPECT_EQ(manager->counters().rebuilds, before);
    // The last request was 0.005 s ago.
    app.time.advance(0.094);
    EXPECT_EQ(manager->counters().rebuilds, before);
    app.time.advance(0.002);
    EXPECT_EQ(manager->counters().rebuilds, before + 1);
    EXPECT_EQ(announced, 1);
}

TEST_F(PanelRebuild, AFloatingDockNeverParksAndAnAutoHidingOneDoes) {
    reconcile();
    const Uuid dock = manager->settings->docks.front().id;
    ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.autohide = true; }));
    // `parks` says whether the dock may hide itself, `isParked` whether it is hidden now. Both are
    // true at once here, without time passing.
    EXPECT_TRUE(manager->controller(dock)->parks);
    EXPECT_TRUE(manager->controller(dock)->isParked);
    // Auto-hiding stays on, so the floating position alone has to switch parking off.
    ASSERT_TRUE(manager->edit([&](DockSettings &s) {
        s.updateDock(dock, [](DockConfig &config) { config.floating = DockFloat{0.5, 0.5}; });
    }));
    EXPECT_FALSE(manager->controller(dock)->parks);
}

TEST_F(PanelRebuild, PanelsMayTakeTheKeyboardOnlyWhileAHolderExists) {
    reconcile();
    const auto panel = manager->controllers().begin()->second;
    EXPECT_FALSE(panel->allowsKeyFocus());
    const Uuid menu = manager->keyFocus().push("menu");
    const Uuid popover = manager->keyFocus().push("popover");
    EXPECT_TRUE(panel->allowsKeyFocus());
    EXPECT_TRUE(panel->panel()->canBecomeKey());
    // Holders may leave in any order: the first one pushed goes first, and the other still keeps
    // the keyboard available.
    manager->keyFocus().pop(menu);
    EXPECT_TRUE(panel->allowsKeyFocus());
    manager->keyFocus().pop(popover);
    EXPECT_FALSE(panel->allowsKeyFocus());
    EXPECT_FALSE(panel->panel()->canBecomeKey());

    // A popover of the dock ends with the dock's bar.
    std::optional<PopoverDismissReason> dismissed;
    manager->popovers().onDismiss = [&](PopoverDismissReason reason) { dismissed = reason; };
    // Both earlier holders are gone, so the key focus seen next comes from the popover itself. The
    // rebuild has to dismiss it and give that focus back.
    manager->popovers().present(std::make_shared<Popover>(), {.dockID = panel->dockID()}, true);
    EXPECT_TRUE(panel->allowsKeyFocus());
    manager->rebuildPanels();
    EXPECT_FALSE(manager->popovers().anchor());
    EXPECT_EQ(dismissed, PopoverDismissReason::barChanged);
    EXPECT_FALSE(panel->allowsKeyFocus());
}

// The rebuild's log line counts each shown dock's tiles, "1 tile" and "2 tiles".
TEST_F(PanelRebuild, TheRebuildLineCountsTilesInTheSingularAndThePlural) {
    std::vector<std::string> lines;
    // Installed before the reconciliation, so the lines of the first rebuild are collected too.
    manager->seams.log = [&](const std::string &line) { lines.push_back(line); };
    reconcile();
    const Uuid dock = manager->settings->docks.front().id;
    // A separator counts as a tile, hence two in the second row. The third row repeats the first,
    // so the count also has to go back from plural to singular.
    const struct {
        std::vector<DockItem> items;
        std::size_t tiles;
        const char *ending;
    } cases[] = {{{DockItem::trash()}, 1, " shown with 1 tile"},
                 {{DockItem::separator(), DockItem::trash()}, 2, " shown with 2 tiles"},
                 {{DockItem::trash()}, 1, " shown with 1 tile"}};
    for (const auto &c : cases) {
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            // With running apps shown, the number of tiles would depend on the simulated desktop
            // and not on the items of the row alone.
            s.showRunningApps = false;
            s.sharedTabs.tabs.front().layout.items = c.items;
            s.setContentSource(DockContentSource::shared, dock, std::nullopt, "General");
        }));
        app.time.runUntilIdle();
        ASSERT_EQ(manager->controller(dock)->barView().tiles.size(), c.tiles);
        // Searched from the end, because lines of earlier rows stay in the list and only the
        // newest rebuild belongs to this row.
        const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const std::string &line) {
            return line.starts_with("rebuilt: dock ");
        });
        ASSERT_NE(last, lines.rend());
        EXPECT_TRUE(last->ends_with(c.ending)) << *last;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
