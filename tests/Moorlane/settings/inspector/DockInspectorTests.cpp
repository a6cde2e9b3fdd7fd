// The dock inspector on the Docks page over a started manager: the per-dock binding and its undo
// steps, which entries each kind of dock shows, the header's status and switch, the recovery of
// a dock that cannot show, the "More Options" groups, and the removal row.
#include "Moorlane/settings/inspector/DockInspector.h"

#include "Moorlane/manager/SettingsModel.h"
#include "core/coexistence/SystemDockLocator.h"
#include "tests/Moorlane/settings/inspector/InspectorFixture.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using DockInspectorTest = testing::InspectorFixture;

// Checks that what the inspector shows and what its controls write agree with the dock's
// configuration and the undo history. The fixture's `dock` names the dock that open() shows, so a
// test turns to another one by assigning its id and opening again. edit() changes the settings
// directly, as if from elsewhere, while bindings and clicks go through the model. Undo steps are
// compared with a count taken just before the action, so earlier steps do not matter. This first
// test works on the bindings alone and never opens the page.
TEST_F(DockInspectorTest, DockBindingReadsTheLiveDockAndMergesQuickWritesOfOneField) {
    ui::Binding<bool> shown = model().dockBinding(dock, DockFields::enabled, true);
    ui::Binding<bool> desktops =
        model().dockBinding(dock, DockFields::runningAppsOnCurrentDesktops, true);
    EXPECT_TRUE(shown.get());
    EXPECT_FALSE(desktops.get()) << "the live value, not the fallback";

    const std::size_t steps = model().undoStepCount();
    shown.set(false);
    // The three writes fall at 0, 0.5 and 1.0 s, so they lie within 1.2 s whether counted from the
    // first write or from the previous one.
    app.time.advance(0.5);
    shown.set(true);
    app.time.advance(0.5);
    shown.set(false);
    EXPECT_FALSE(config().enabled);
    EXPECT_EQ(model().undoStepCount(), steps + 1) << "one field, within 1.2 s: one step";
    // No time passes before this write, so the new step comes from the change of field and not
    // from the clock.
    desktops.set(true);
    EXPECT_TRUE(config().runningAppsOnCurrentDesktops);
    EXPECT_EQ(model().undoStepCount(), steps + 2) << "another field: a step of its own";
    app.time.advance(1.5);
    shown.set(true);
    EXPECT_EQ(model().undoStepCount(), steps + 3) << "after the merge window";

    // The tab switcher writes start as no stored value.
    ui::Binding<TabSwitcherPlacement> switcher =
        model().dockBinding(dock, DockFields::effectiveTabSwitcher, TabSwitcherPlacement::start);
    // Off is written first, so that writing start afterwards is a real change that has to remove
    // the stored value.
    switcher.set(TabSwitcherPlacement::off);
    EXPECT_EQ(config().tabSwitcher, TabSwitcherPlacement::off);
    switcher.set(TabSwitcherPlacement::start);
    EXPECT_EQ(config().tabSwitcher, std::nullopt);

    // A dock removed elsewhere: the fallback, and a write changes nothing.
    edit([&](DockSettings &s) { s.removeDock(dock); });
    // A copy of the whole settings, so the comparison also notices a write that lands on another
    // dock.
    const DockSettings before = *manager->settings;
    const std::size_t afterRemoval = model().undoStepCount();
    EXPECT_TRUE(shown.get());
    EXPECT_TRUE(desktops.get());
    // False differs from the fallback just read, so this is a true attempt to write. It must leave
    // neither a change nor an empty undo step.
    shown.set(false);
    EXPECT_EQ(*manager->settings, before);
    EXPECT_EQ(model().undoStepCount(), afterRemoval);
}

TEST_F(DockInspectorTest, EachKindOfDockShowsItsEntries) {
    Uuid pad, mirror;
    edit([&](DockSettings &s) {
        pad = *s.addFreeDock(displayUUID(), DockZone(Rect{{0.2, 0.2}, {0.3, 0.3}}), true);
        mirror = *s.addDock(displayUUID(), DockEdge::top);
        // A mirror is an ordinary dock with this flag set, so it is added first and changed
        // afterwards.
        s.updateDock(mirror, [](DockConfig &d) { d.mirrorsSystemDock = true; });
    });
    struct Case {
        const char *name;
        // A pointer, because `dock` is a fixture member that the loop below overwrites; the other
        // two point at locals.
        Uuid *id;
        bool sandboxed;
        bool content, layout, picker;
    };
    // The order matters: the two edge cases read `dock` and must come before the loop assigns
    // another id to it.
    const Case cases[] = {
        {"edge dock", &dock, false, true, true, false},
        {"edge dock, sandboxed", &dock, true, true, true, false},
        {"Action Pad", &pad, false, false, true, true},
        {"mirror", &mirror, false, true, true, false},
        // Sandboxed, a mirror without grid values has nothing to lay out.
        {"mirror, sandboxed", &mirror, true, true, false, false},
    };
    for (const Case &c : cases) {
        // Each case sets its environment either way, since the published one lasts into the next
        // case. The Action Pad, for example, follows a sandboxed case.
        if (c.sandboxed) {
            sandbox();
        } else {
            manager->publishedEnvironment.set(RuntimeEnvironment::unrestricted());
        }
        // Copied before the assignment, because c.id may point at `dock` itself.
        const Uuid id = *c.id;
        dock = id;
        open();
        for (const char *always : {"inspector.header", "inspector.position", "inspector.preview",
                                   "inspector.options", "inspector.remove"}) {
            EXPECT_TRUE(has(always)) << c.name << ": " << always;
        }
        EXPECT_EQ(has("inspector.content"), c.content) << c.name;
        EXPECT_EQ(has("inspector.layout"), c.layout) << c.name;
        EXPECT_EQ(has("inspector.picker"), c.picker) << c.name;
        // Tabs depend on the kind of dock alone: both mirror cases go without them, sandboxed or
        // not.
        EXPECT_EQ(has("inspector.tabsSection"), id != mirror) << c.name;
    }
    // The Action Pad's header and tile section.
    dock = pad;
    open();
    EXPECT_TRUE(hasText("Action Pad"));
    EXPECT_TRUE(host->find(ui::Query::label("Add App")));
    ASSERT_TRUE(host->click(ui::Query::label("Add App")));
    settle();
    ASSERT_TRUE(model().actionPadEditor());
    // "Add App" opens the editor on this existing pad instead of starting a new one.
    EXPECT_EQ(model().actionPadEditor()->dockID, pad);
    EXPECT_FALSE(model().actionPadEditor()->isNew);
}

TEST_F(DockInspectorTest, TheHeaderSaysWhetherTheDockShowsAndSwitchesItThroughTheModel) {
    open();
    EXPECT_TRUE(hasText(model().displayName(displayUUID())));
    EXPECT_TRUE(hasText("Visible"));
    // Counted before the switch is used, to show that one press gives one undo step.
    const std::size_t steps = model().undoStepCount();
    ASSERT_TRUE(host->set(ui::Query::label("Show this dock"), ui::Value(false)));
    settle();
    EXPECT_FALSE(config().enabled);
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    // The label joins the state and its reason, in the form that statusText() builds below.
    EXPECT_TRUE(host->find(ui::Query::label("Not visible: Switched off")));
    EXPECT_FALSE(hasText("Visible"));
    // Switched off on a connected display: nothing to recover.
    EXPECT_FALSE(host->find(ui::Query::label("Move to a Free Edge")));

    EXPECT_EQ(DockInspector::statusText("Switched off"), "Not visible: Switched off");
    // The extra parentheses keep the macro from splitting the colour at its commas.
    EXPECT_EQ(DockInspector::warningColor(platform::Appearance::dark),
              (platform::Color{1.0, 0.7, 0.36, 1}));
    EXPECT_EQ(DockInspector::warningColor(platform::Appearance::light),
              (platform::Color{0.62, 0.28, 0, 1}));
}

TEST_F(DockInspectorTest, ADockOnAMissingDisplayMovesToAFreeEdgeInOneStep) {
    Uuid gone;
    edit([&](DockSettings &s) {
        // No connected display has this identifier, so the dock exists in the settings but has
        // nowhere to show.
        gone = *s.addDock("0000AAAA-0000-4000-8000-00000000DEAD", DockEdge::bottom);
    });
    dock = gone;
    open();
    const ui::Node *button = host->find(ui::Query::label("Move to a Free Edge"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->enabled);
    // The dock is hidden for another reason here, so the explanation about the macOS Dock must not
    // appear.
    EXPECT_FALSE(hasText("The macOS Dock sits at this edge, so this dock makes room for it. Move "
                         "it to a free edge, or change this under “macOS Dock”."));
    const std::string main = state().displays().front().uuid;
    const std::size_t steps = model().undoStepCount();
    ASSERT_TRUE(host->click(ui::Query::label("Move to a Free Edge")));
    settle();
    EXPECT_EQ(config(gone).displayUUID, main);
    EXPECT_EQ(config(gone).edge, DockEdge::top) << "the first free edge";
    // Display and edge change together, so a single undo takes the whole move back.
    EXPECT_EQ(model().undoStepCount(), steps + 1);

    // With every edge of the connected display taken, the button has nowhere to go.
    edit([&](DockSettings &s) {
        // Sending the dock back to the absent display frees the top edge for the first addDock()
        // below. Bottom is not added because the fixture's own dock already holds it, which is
        // also why the move above ended at the top.
        s.updateDock(gone,
                     [](DockConfig &d) { d.displayUUID = "0000AAAA-0000-4000-8000-00000000DEAD"; });
        s.addDock(main, DockEdge::top);
        s.addDock(main, DockEdge::left);
        s.addDock(main, DockEdge::right);
    });
    ASSERT_NE(host->find(ui::Query::label("Move to a Free Edge")), nullptr);
    // The button stays in place but is disabled. It is looked up again because a redraw may have
    // replaced the node found earlier.
    EXPECT_FALSE(host->find(ui::Query::label("Move to a Free Edge"))->enabled);
}

TEST_F(DockInspectorTest, ADockTheMacOSDockPushesAsideExplainsWhyBesideTheButton) {
    // Both providers are replaced before recheckSystemDock(), so that the recheck works with a
    // macOS Dock at the bottom, the edge this dock uses too.
    manager->seams.systemDockSightingProvider = [] { return SystemDockLocator::Sighting{}; };
    manager->seams.systemDockEdgeProvider = [](const DisplayInfo &) {
        return std::optional(DockEdge::bottom);
    };
    manager->recheckSystemDock();
    app.time.runUntilIdle();
    // The plan must already hold a reason for keeping the dock back; without one, the page would
    // have nothing to explain.
    ASSERT_TRUE(manager->rebuildPlan().reason(config()));
    open();
    EXPECT_TRUE(hasText("The macOS Dock sits at this edge, so this dock makes room for it. Move "
                        "it to a free edge, or change this under “macOS Dock”."));
    ASSERT_NE(host->find(ui::Query::label("Move to a Free Edge")), nullptr);
    EXPECT_TRUE(host->find(ui::Query::label("Move to a Free Edge"))->enabled);
    ASSERT_TRUE(host->click(ui::Query::label("Move to a Free Edge")));
    settle();
    // The dock leaves the edge it shared with the macOS Dock for the first free one.
    EXPECT_EQ(config().edge, DockEdge::top);
}

TEST_F(DockInspectorTest, MoreOptionsHoldTheGroupsInOrderAndTheRemovalRowSaysWhatGoes) {
    open();
    ASSERT_TRUE(openMoreOptions());
    const ui::Node *free = host->find(ui::Query::label("Free-floating"));
    const ui::Node *running = host->find(ui::Query::anchor("Running apps"));
    const ui::Node *full = host->find(ui::Query::anchor("Full screen"));
    const ui::Node *hiding = host->find(ui::Query::anchor("Automatic hiding"));
    // All four are checked together, since the comparisons below read their frames through these
    // pointers.
    ASSERT_TRUE(free && running && full && hiding);
    // The order is read from the placed positions, top to bottom, and not from the order of the
    // nodes.
    EXPECT_LT(free->placedFrame.minY(), running->placedFrame.minY());
    EXPECT_LT(running->placedFrame.minY(), full->placedFrame.minY());
    EXPECT_LT(full->placedFrame.minY(), hiding->placedFrame.minY());
    // This dock uses the shared list, so removing it loses no entries. The pad below has a list of
    // its own and gets the warning instead.
    EXPECT_TRUE(hasText("The shared list stays as it is. “Undo” brings the dock back."));

    // An Action Pad has no running-apps group; a dock with its own list warns before it goes.
    Uuid pad;
    edit([&](DockSettings &s) {
        pad = *s.addFreeDock(displayUUID(), DockZone(Rect{{0.2, 0.2}, {0.3, 0.3}}), true);
    });
    dock = pad;
    open();
    // The groups are opened again because open() has just built the inspector for another dock.
    ASSERT_TRUE(openMoreOptions());
    EXPECT_FALSE(host->find(ui::Query::anchor("Running apps")));
    // Finding this group shows that the options are open, so the absent running-apps group is
    // really left out and not just folded away.
    EXPECT_TRUE(host->find(ui::Query::anchor("Full screen")));
    EXPECT_TRUE(hasText("Its own list goes with it; you are asked first."));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
