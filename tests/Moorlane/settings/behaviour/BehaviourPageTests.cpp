// The Behaviour page over a running manager: when the delays matter, the notes on docks with
// their own values (connected, remembered and unknown displays), the full-screen choices with
// "Make room" offered or withheld, the sandboxed form, the keyboard shortcut rows, the launcher
// section with its recorder, read-only settings and the preview form, and the section order.
#include "Moorlane/settings/behaviour/BehaviourPage.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/windows/SecondsText.h"
#include "Moorlane/support/DockTitles.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsForm.h"
#include "platform/input/KeyCodes.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Runs the page in a ui::Host over the fixture's manager and checks what can be found there. A
// change goes in through the manager's edit, the published environment or a click; settle then
// carries it to the model and lays the page out, and the test looks nodes up afresh by text, label
// or probe. Stored settings are read back beside the page, because what is shown can differ from
// what is stored. Two checks stand apart: slidesAtEdge is called directly over a table, and the
// preview form hosts the launcher section alone.
const char *const fullScreenHint = "This applies to every dock. To set it per display, select a "
                                   "dock under “Docks” and choose “Full screen”.";

// Starts from the unrestricted facts and changes only the Accessibility trust and the sandbox
// evidence, so two environments built here can differ in nothing else.
RuntimeEnvironment behaviourEnvironment(bool trusted, bool sandboxed) {
    RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
    facts.accessibilityTrusted = trusted;
    facts.sandboxEvidence = sandboxed ? RuntimeFacts::SandboxEvidence::entitlement
                                      : RuntimeFacts::SandboxEvidence::none;
    return RuntimeEnvironment(facts);
}

// Each row sets two global values and the same two on a single dock. One value that hides
// automatically or reveals at the edge is enough: in the fourth row both global values keep the
// dock still, yet its own autohide of true gives true.
TEST(BehaviourSlidesAtEdge, AnyOfTheFourConditionsMakesTheDelaysMatter) {
    const struct {
        bool autohide;
        FullScreenBehavior global;
        // Without a value the dock follows the global setting.
        std::optional<bool> dockAutohide;
        std::optional<FullScreenBehavior> dockFullScreen;
        bool slides;
    } cases[] = {
        {false, FullScreenBehavior::hide, std::nullopt, std::nullopt, false},
        {true, FullScreenBehavior::hide, std::nullopt, std::nullopt, true},
        {false, FullScreenBehavior::reveal, std::nullopt, std::nullopt, true},
        {false, FullScreenBehavior::show, true, std::nullopt, true},
        {false, FullScreenBehavior::show, false, FullScreenBehavior::reveal, true},
        // A dock's own values that keep it from sliding in do not count.
        {false, FullScreenBehavior::makeRoom, false, FullScreenBehavior::show, false},
    };
    for (const auto &row : cases) {
        // Built anew for each row, so that the dock pushed for one row cannot decide the next.
        DockSettings settings;
        settings.autohide = row.autohide;
        settings.fullScreenBehavior = row.global;
        // A disabled dock counts as well.
        DockConfig dock(DockConfig::Init{.id = Uuid::random(),
                                         .displayUUID = "display-1",
                                         .enabled = false,
                                         .fullScreenBehavior = row.dockFullScreen,
                                         .autohide = row.dockAutohide});
        settings.docks.push_back(dock);
        EXPECT_EQ(BehaviourPage::slidesAtEdge(settings), row.slides)
            << row.autohide << static_cast<int>(row.global);
    }
}

// Adds the hosted page and its extension registry to the manager, clock and fonts of
// ManagerFixture. The lookups answer for the tree as it is now, so the tests repeat them after
// each change instead of keeping a node.
class BehaviourPageTest : public ManagerFixture {
  protected:
    void SetUp() override {
        // Has to come first, because the page is built on the manager's settings model.
        startOnSharedTabs();
        page = std::make_unique<ui::Host>(BehaviourPage{manager->settingsModel(), &registry},
                                          app.time.mainLoop(), *app.record->fonts);
        settle();
    }
    SettingsModel &model() { return *manager->settingsModel(); }
    // Runs the pending work, refreshes the model, then runs the work which that refresh may have
    // queued. The layout comes last, so that the frames and nodes a test reads belong to the
    // refreshed state.
    void settle() {
        app.time.runUntilIdle();
        model().refresh();
        app.time.runUntilIdle();
        page->layout({700, 4000});
    }
    void environment(bool trusted, bool sandboxed) {
        manager->publishedEnvironment.set(behaviourEnvironment(trusted, sandboxed));
        settle();
    }
    // Goes through the manager, as opposed to writing the settings directly, so the change must be
    // accepted. ASSERT_TRUE returns from this helper only: after a refused edit the page is not
    // settled, and the calling test carries on.
    void edit(const std::function<void(DockSettings &)> &change) {
        ASSERT_TRUE(manager->edit(change));
        settle();
    }
    bool shows(const std::string &text) { return page->find(ui::Query::text(text)) != nullptr; }
    // Null when no node has the label, which is how the tests check that a control is absent.
    const ui::Node *labelled(const std::string &label) {
        return page->find(ui::Query::label(label));
    }
    // Needs at least one dock, since front() on an empty list is undefined.
    std::string display() const { return manager->settings->docks.front().displayUUID; }
    // The expected notes are built from this name, so they hold whatever the first dock's display
    // is called.
    std::string connectedName() { return model().displayName(display()); }

    // The page keeps a pointer to this registry. Members are destroyed in reverse order, so
    // declaring it before the page makes it outlive the page.
    SettingsExtensionRegistry registry;
    std::unique_ptr<ui::Host> page;
};

TEST_F(BehaviourPageTest, TheSectionsStandInOrderWithTheRegisteredOnesBeforeTheDefaults) {
    // The section is wrapped in a probe frame, so that it can be found by its own id like the
    // built-in ones.
    registry.add({"stacks.behaviour", SettingsPage::behaviour, [](SettingsModel &) {
                      return probeFrame(SettingsSection{"Folders and groups",
                                                        std::nullopt,
                                                        {ui::text("Folders")}},
                                        "stacks.behaviour");
                  }});
    // SetUp built its page while the registry was still empty; a new one is hosted now that the
    // section is registered.
    page = std::make_unique<ui::Host>(BehaviourPage{manager->settingsModel(), &registry},
                                      app.time.mainLoop(), *app.record->fonts);
    settle();
    // Filled in the order expected on the page, not in the order found, so the list is sorted only
    // if the sections stand that way from top to bottom.
    std::vector<double> tops;
    for (const char *probe :
         {"behaviour.autohide", "behaviour.fullscreen", "behaviour.cameraHousing", "behaviour.apps",
          "behaviour.shortcuts", "behaviour.launcher", "behaviour.displays", "stacks.behaviour",
          "behaviour.defaults"}) {
        const ui::Node *node = page->find(ui::Query::probe(probe));
        // Stops at a missing section and names it, before its frame is read through a null
        // pointer.
        ASSERT_NE(node, nullptr) << probe;
        tops.push_back(node->placedFrame.minY());
    }
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
    // Only its presence is checked; its position is not part of the order above.
    EXPECT_NE(page->find(ui::Query::probe("behaviour.tabStrip")), nullptr);
}

TEST_F(BehaviourPageTest, TheDelaysFollowWhetherAnyDockSlidesIn) {
    // Neither global value lets a dock slide in, which leaves the decision to the docks' own
    // values.
    edit([](DockSettings &s) {
        s.autohide = false;
        s.fullScreenBehavior = FullScreenBehavior::show;
    });
    EXPECT_FALSE(labelled("Delay before a dock appears")->enabled);
    EXPECT_FALSE(labelled("Delay before a dock hides")->enabled);
    // A disabled delay still shows its value.
    EXPECT_TRUE(shows("0.2 s"));
    // One dock hiding by itself is enough.
    edit([](DockSettings &s) { s.docks.front().autohide = true; });
    EXPECT_TRUE(labelled("Delay before a dock appears")->enabled);
    EXPECT_TRUE(labelled("Delay before a dock hides")->enabled);
}

// The first dock has both values of its own, the second only autohide and the third only full
// screen. The autohide note must therefore name the first and second, and the full-screen note the
// first and third.
TEST_F(BehaviourPageTest, TheNotesNameTheDocksWithTheirOwnValues) {
    const std::string known = "00000009-0000-4000-8000-000000000000";
    const std::string unknown = "00000008-0000-4000-8000-000000000000";
    edit([&](DockSettings &s) {
        // Only this id gets a remembered name. The other one is left out, so its dock has to be
        // called "Unknown display".
        s.knownDisplays[known] = "Studio Display";
        // Used only before the addDock calls: adding docks can move the stored ones and leave this
        // reference dangling.
        DockConfig &first = s.docks.front();
        first.autohide = false;
        first.fullScreenBehavior = FullScreenBehavior::hide;
        s.addDock(known, DockEdge::left);
        s.addDock(unknown, DockEdge::right);
        s.docks[1].autohide = true;
        s.docks[2].fullScreenBehavior = FullScreenBehavior::show;
    });
    // The first dock's edge comes from the fixture, so its title is looked up instead of written
    // out.
    const std::string edge = title(manager->settings->docks.front().edge);
    // The autohide note gives each dock's value in brackets: false reads "Always visible" and true
    // "Hide automatically". The full-screen note below lists the docks without their values.
    EXPECT_TRUE(
        shows(formatText("This applies to every dock without its own setting. Own "
                         "setting: %@.",
                         {connectedName() + ", " + edge +
                          " (Always visible); Studio Display, Left (Hide automatically)"})));
    EXPECT_TRUE(shows(formatText("This applies to every dock without its own setting. Own "
                                 "setting: %@.",
                                 {connectedName() + ", " + edge + "; Unknown display, Right"})));

    // A dock that follows the global values is not named; with none left there is no note.
    edit([](DockSettings &s) {
        for (DockConfig &dock : s.docks) {
            dock.autohide.reset();
            dock.fullScreenBehavior.reset();
        }
    });
    // No value, as opposed to an empty text. The full-screen choices fall back to their general
    // hint instead.
    EXPECT_EQ(BehaviourPage::ownAutohideNote(model()), std::nullopt);
    EXPECT_TRUE(shows(fullScreenHint));
}

// The same stored makeRoom is viewed first without Accessibility trust and then in the sandbox, so
// the changes on the page come from the environment alone.
TEST_F(BehaviourPageTest, MakeRoomIsOfferedOrWithheldByItsAvailability) {
    edit([](DockSettings &s) { s.fullScreenBehavior = FullScreenBehavior::makeRoom; });
    // Needing Accessibility, it stays, chosen, with the hint.
    environment(false, false);
    ASSERT_NE(labelled("Make room"), nullptr);
    EXPECT_EQ(labelled("Make room")->accessibility("trait.selected"), "true");
    EXPECT_NE(labelled("Open System Settings"), nullptr);

    // Withheld in the sandbox: "Always show the docks" reads chosen, the stored value stays.
    environment(false, true);
    EXPECT_EQ(labelled("Make room"), nullptr);
    EXPECT_EQ(labelled("Always show the docks")->accessibility("trait.selected"), "true");
    EXPECT_TRUE(shows("Make room: Not available in this edition from the Mac App Store: the App "
                      "Sandbox does not allow it."));
    // Only the display falls back. Writing the fallback to the settings would lose the choice,
    // which could then not return outside the sandbox.
    EXPECT_EQ(manager->settings->fullScreenBehavior, FullScreenBehavior::makeRoom);
    EXPECT_EQ(labelled("Open System Settings"), nullptr);

    // Not chosen, it gives no hint.
    environment(false, false);
    edit([](DockSettings &s) { s.fullScreenBehavior = FullScreenBehavior::hide; });
    EXPECT_NE(labelled("Make room"), nullptr);
    EXPECT_EQ(labelled("Open System Settings"), nullptr);
}

TEST_F(BehaviourPageTest, PickingTheChosenFullScreenChoiceAddsNoStep) {
    edit([](DockSettings &s) { s.fullScreenBehavior = FullScreenBehavior::reveal; });
    // Counted after the edit above, so that the step made by the edit itself is not mistaken for
    // one made by a click.
    const std::size_t steps = model().undoStepCount();
    ASSERT_TRUE(page->click(ui::Query::label("Show when the pointer touches the edge")));
    settle();
    EXPECT_EQ(model().undoStepCount(), steps);
    ASSERT_TRUE(page->click(ui::Query::label("Hide the docks")));
    settle();
    EXPECT_EQ(manager->settings->fullScreenBehavior, FullScreenBehavior::hide);
    // A real change adds exactly one step, which also shows that the unchanged count before it was
    // not caused by clicks going unnoticed.
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    // This label belongs to the camera housing choice, as the value stored by the click shows.
    ASSERT_TRUE(page->click(ui::Query::label("Hidden")));
    settle();
    EXPECT_EQ(manager->settings->cameraHousingMode, CameraHousingMode::hide);
}

TEST_F(BehaviourPageTest, TheSandboxDropsTheHideDelayTheLauncherAndKeyboardControl) {
    // Everything is present at first, so the absences checked later are due to the change of
    // environment.
    environment(true, false);
    ASSERT_NE(labelled("Control docks with ⌃⇧⌘F"), nullptr);
    EXPECT_NE(page->find(ui::Query::probe("behaviour.launcher")), nullptr);
    // Trust stays granted, which leaves the sandbox as the only reason for what disappears.
    environment(true, true);
    EXPECT_EQ(labelled("Delay before a dock hides"), nullptr);
    EXPECT_EQ(page->find(ui::Query::probe("behaviour.launcher")), nullptr);
    EXPECT_FALSE(shows("Open Launcher"));
    // Keyboard control is only its availability row: the reason, no switch.
    EXPECT_TRUE(shows("Control docks with ⌃⇧⌘F"));
    EXPECT_TRUE(shows("Not yet available in this edition from the Mac App Store: it has not been "
                      "verified there."));
    // The sandbox withholds only one of the two shortcut rows; this one keeps its label.
    EXPECT_NE(labelled("Show or hide all docks with ⌃⇧⌘D"), nullptr);
}

TEST_F(BehaviourPageTest, TheLauncherRecorderRefusesTheSwitchersShortcut) {
    const WindowSwitcherShortcut switcher{
        40, ShortcutModifiers{ShortcutModifiers::control, ShortcutModifiers::command}};
    // The shortcut must be stored for the switcher first, because the refusal depends on its being
    // taken.
    edit([&](DockSettings &s) { s.windowSwitcherShortcut = switcher; });
    // Nothing stored for the launcher: no status line.
    EXPECT_FALSE(shows("Saved, inactive"));
    EXPECT_FALSE(shows("Active"));
    ASSERT_TRUE(page->click(ui::Query::label("Record Shortcut…")));
    settle();
    // The same key code and modifiers as the switcher's shortcut, this time as a key press while
    // the recorder is listening. The press counts as handled although the combination is refused.
    EXPECT_TRUE(
        page->key(ui::KeyPress{40, {}, platform::Modifier::control | platform::Modifier::command}));
    settle();
    EXPECT_TRUE(shows("This shortcut is reserved for Moorlane."));
    EXPECT_FALSE(labelled("Apply")->enabled);
    // The model refuses it too.
    EXPECT_FALSE(model().state().setLauncherShortcut(switcher));
    EXPECT_EQ(manager->settings->launcherShortcut, std::nullopt);
}

TEST_F(BehaviourPageTest, ReadOnlySettingsDisableTheRecorderButNotTheLauncher) {
    // Both controls have to react to the read-only state alone, so the launcher button is known to
    // work before it begins.
    ASSERT_TRUE(labelled("Open Launcher")->enabled);
    manager->enterReadOnly("Read-only for the test.");
    settle();
    EXPECT_FALSE(labelled("Record Shortcut…")->enabled);
    // Opening the launcher stores no setting, so it stays possible.
    EXPECT_TRUE(labelled("Open Launcher")->enabled);
}

// The null second argument stands for the absent services. The settings are still writable here,
// so read-only mode is not what disables the two controls.
TEST_F(BehaviourPageTest, APreviewWithoutTheLauncherServicesDisablesBothAndSaysSo) {
    ui::Host preview(ui::component("Preview",
                                   [model = manager->settingsModel()](ui::Context &) {
                                       return ui::vstack(
                                           {}, BehaviourPage::launcherSection(model, nullptr));
                                   }),
                     app.time.mainLoop(), *app.record->fonts);
    preview.layout({700, 900});
    // On the full page with nothing stored this line is absent; without the services it appears.
    EXPECT_NE(preview.find(ui::Query::text("Saved, inactive")), nullptr);
    EXPECT_NE(
        preview.find(ui::Query::text("The launcher is unavailable in this settings preview.")),
        nullptr);
    EXPECT_FALSE(preview.find(ui::Query::label("Open Launcher"))->enabled);
    EXPECT_FALSE(preview.find(ui::Query::label("Record Shortcut…"))->enabled);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
