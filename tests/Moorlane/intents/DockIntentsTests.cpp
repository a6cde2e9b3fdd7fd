/*
 * Runs the dock intents and the Focus filter against a manager from the fixture and checks three
 * things: the outcome returned, the message of a failure, and what changed in the manager or its
 * settings file. An intent answers with an `IntentOutcome` of an optional value and a dialog, or
 * throws `DockIntentFailure`, which the `failure` helper turns into text. Entities carry a name
 * and an identifier from the time they were made, so many tests change the settings in between to
 * see which of the two is used. The fixture aliases only group the tests under different suite
 * names.
 */
#include "Moorlane/intents/DockIntentRunner.h"
#include "Moorlane/intents/DockIntents.h"

#include "core/store/SettingsStore.h"
#include "core/store/SettingsStoreLoadReport.h"
#include "tests/Moorlane/intents/IntentsFixture.h"
#include "tests/control/store/FakeControlEnvironment.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::IntentDialog;
using platform::IntentOutcome;
using testing::IntentsFixture;
using DockIntentsRunner = IntentsFixture;
using DockIntentsReports = IntentsFixture;
using DockIntentsSwitches = IntentsFixture;
using DockIntentsPresetsTabsTiles = IntentsFixture;
using DockIntentsFocus = IntentsFixture;

// Identifier of a display that is not connected, for the second dock in the listing test.
const std::string office = "0FF1CE00-0000-4000-8000-000000000001";
const std::string bottomLabel = "Bottom dock on Simulated Display";

// The message the call fails with; empty when it did not.
template <class Call> std::string failure(Call call) {
    // Just `DockIntentFailure` is caught; another exception leaves the helper and fails the test.
    // A call that succeeds gives an empty string, so comparing with an expected message also
    // proves that the call threw.
    try {
        call();
    } catch (const DockIntentFailure &failed) {
        return failed.message();
    }
    return {};
}

TEST(DockIntentFailures, AControlErrorReadsAsItsMessageAndHint) {
    SimulatedApplication app;
    // Message and hint are joined by a single space. Without a hint the message stands alone, with
    // no space left at its end.
    EXPECT_EQ(DockIntentFailure(ControlError(ControlErrorCode::dockNotFound, "No dock.", "Look."))
                  .message(),
              "No dock. Look.");
    EXPECT_EQ(DockIntentFailure(ControlError(ControlErrorCode::dockNotFound, "No dock.")).message(),
              "No dock.");
    EXPECT_EQ(DockIntentFailure::notReady().message(),
              "Moorlane is still starting. Nothing was changed. Try again in a moment.");
    EXPECT_EQ(DockIntentFailure::notReady().kind(), DockIntentFailure::Kind::notReady);
}

// The toggle returns whether the docks are shown afterwards: false, then true. Hide and show
// return no value, and asking for the state that already holds succeeds with the same dialog
// instead of toggling back.
TEST_F(DockIntentsRunner, VisibilityFollowsTheRequestAndTheCurrentState) {
    EXPECT_EQ(DockIntents::toggleDocks(*manager),
              (IntentOutcome{false, IntentDialog::key("Docks hidden")}));
    EXPECT_TRUE(manager->docksHiddenByShortcut.value());
    EXPECT_EQ(manager->lastAnnouncement(), "Docks hidden");
    EXPECT_EQ(DockIntents::hideDocks(*manager),
              (IntentOutcome{{}, IntentDialog::key("Docks hidden")}));
    EXPECT_TRUE(manager->docksHiddenByShortcut.value());
    EXPECT_EQ(DockIntents::toggleDocks(*manager),
              (IntentOutcome{true, IntentDialog::key("Docks shown")}));
    EXPECT_FALSE(manager->docksHiddenByShortcut.value());
    EXPECT_EQ(DockIntents::showDocks(*manager),
              (IntentOutcome{{}, IntentDialog::key("Docks shown")}));
    EXPECT_FALSE(manager->docksHiddenByShortcut.value());
}

TEST_F(DockIntentsRunner, EveryActionAfterShutdownIsNotReady) {
    // Saved before the shutdown so that slot 1 exists. The load further down then fails because
    // the manager is not ready, not because the preset is missing.
    change([](DockSettings &s) { ASSERT_TRUE(s.savePreset(1, std::string("Desk"))); });
    const DockEntity bottom = entity(0);
    manager->shutdown();
    const std::string notReady = DockIntentRunner::notReady();
    EXPECT_EQ(failure([&] { DockIntents::showDocks(*manager); }), notReady);
    EXPECT_EQ(failure([&] { DockIntents::hideDocks(*manager); }), notReady);
    EXPECT_EQ(failure([&] { DockIntents::toggleDocks(*manager); }), notReady);
    EXPECT_EQ(failure([&] { DockIntents::switchDock(*manager, bottom, DockSwitchChoice::off); }),
              notReady);
    EXPECT_EQ(
        failure([&] { DockIntents::setDockAutohide(*manager, bottom, DockSwitchChoice::on); }),
        notReady);
    EXPECT_EQ(failure([&] { DockIntents::loadPreset(*manager, {1, "Desk"}); }), notReady);
    // The settings can still be read after the shutdown, which gives the next two calls
    // identifiers in the right form.
    const Uuid tab = manager->settings->sharedTabs.tabs.front().id;
    EXPECT_EQ(failure([&] {
                  DockIntents::switchTab(*manager, {pairedIdentifier(bottom.id, tab), "T", ""});
              }),
              notReady);
    // The pair names a tab and no tile, yet the answer is the one for a manager that is not ready:
    // readiness is checked before the tile is looked up.
    EXPECT_EQ(failure([&] {
                  DockIntents::triggerActionTile(*manager, {pairedIdentifier(bottom.id, tab), "T"});
              }),
              notReady);
    EXPECT_EQ(failure([&] { DockFocusFilter::perform(*manager, false, std::nullopt); }), notReady);
}

// With the docks cleared there is no label left to build, so the message falls back on the name
// stored in the entity.
TEST_F(DockIntentsRunner, ADockRemovedSinceItsEntityWasMadeIsNamedByTheEntity) {
    const DockEntity bottom = entity(0);
    change([](DockSettings &s) { s.docks.clear(); });
    EXPECT_EQ(failure([&] { DockIntents::switchDock(*manager, bottom, DockSwitchChoice::off); }),
              "The dock “the entity's name” no longer exists. Nothing was changed.");
}

TEST_F(DockIntentsRunner, ARefusalOfTheControlLayerShowsItsMessageAndHintAndChangesNothing) {
    // The facts of this environment say that the process inherited a sandbox, which makes the
    // control layer refuse the autohide change.
    const auto sandboxed = std::make_shared<FakeControlEnvironment>();
    sandboxed->facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::inherited;
    const DockSettings before = manager->settings.value();
    const std::string message = failure([&] {
        // Goes through the runner and not `DockIntents`, because the runner takes a function that
        // supplies the environment.
        DockIntentRunner::switchDock(*manager, entity(0), DockSwitchSetting::autohide,
                                     DockSwitchChoice::on, [sandboxed] { return sandboxed; });
    });
    // The same request is planned directly on a copy, to get the control layer's own error. The
    // expected text is then built from that error and not written out here, so rewording it does
    // not break the test.
    DockSettings planned = before;
    const DockSwitchOutcome refused =
        DockIntentPlan::switchDock(before.docks.front().id, DockSwitchSetting::autohide,
                                   DockSwitchRequest::on, planned, sandboxed);
    ASSERT_FALSE(refused.ok());
    // The text compared below is message, space and hint; with an empty hint that comparison would
    // expect a trailing space.
    ASSERT_FALSE(refused.error().hint.empty());
    EXPECT_EQ(message, refused.error().message + " " + refused.error().hint);
    EXPECT_EQ(manager->settings.value(), before);
}

TEST_F(DockIntentsRunner, AFailedSaveShowsTheManagersNoticeAndKeepsTheDock) {
    // The file is read before writes are refused, so the comparison at the end shows that its
    // bytes stayed the same.
    const auto fileBefore = fileBytes();
    refuseWrites();
    EXPECT_EQ(failure([&] { DockIntents::switchDock(*manager, entity(0), DockSwitchChoice::off); }),
              DockIntentRunner::notSaved());
    // The dock was on and the request was to turn it off. That it is still on shows that the
    // failed save did not leave the change behind in memory.
    EXPECT_TRUE(dock(0).enabled);
    EXPECT_FALSE(noticeTexts().empty());
    EXPECT_EQ(fileBytes(), fileBefore);
}

TEST_F(DockIntentsSwitches, SwitchesAnswerWithTheDockAsItIsAfterwards) {
    // What the settings file holds of the dock.
    const auto saved = [this] {
        // Decodes the file again on each call, so a switch is checked on disk as well as in the
        // manager's settings.
        return SettingsStore::decode(fileBytes().value()).settings.dock(dock(0).id).value();
    };
    EXPECT_EQ(DockIntents::switchDock(*manager, entity(0), DockSwitchChoice::off),
              (IntentOutcome{false, IntentDialog::ready(bottomLabel + " is off")}));
    EXPECT_FALSE(dock(0).enabled);
    EXPECT_FALSE(saved().enabled);
    // Without a state chosen, the default toggles.
    EXPECT_EQ(DockIntents::switchDock(*manager, entity(0), DockSwitchChoice::toggle),
              (IntentOutcome{true, IntentDialog::ready(bottomLabel + " is on")}));
    // On, toggle, then off: the toggle already turned hiding off, so the last request asks for the
    // state at hand and still answers with the value false.
    EXPECT_EQ(DockIntents::setDockAutohide(*manager, entity(0), DockSwitchChoice::on),
              (IntentOutcome{true, IntentDialog::ready(bottomLabel + " hides automatically")}));
    EXPECT_EQ(dock(0).autohide, true);
    EXPECT_EQ(saved().autohide, true);
    EXPECT_EQ(DockIntents::setDockAutohide(*manager, entity(0), DockSwitchChoice::toggle),
              (IntentOutcome{false, IntentDialog::ready(bottomLabel + " stays visible")}));
    // The state the dock has already: applied as no change.
    EXPECT_EQ(DockIntents::setDockAutohide(*manager, entity(0), DockSwitchChoice::off).value,
              platform::IntentValue(false));
}

TEST_F(DockIntentsReports, ListingMarksDocksThatAreOffAndSaysWhenDocksAreHidden) {
    addDisconnectedDock(office, "Office", DockEdge::left);
    change([](DockSettings &s) { s.docks.at(1).enabled = false; });
    // The returned value holds the plain labels. The mark "(off)" appears in the dialog and not in
    // the value.
    const std::vector<std::string> lines = {bottomLabel, "Left dock on Office"};
    EXPECT_EQ(
        DockIntents::listDocks(*manager),
        (IntentOutcome{lines, IntentDialog::ready(bottomLabel + ", Left dock on Office (off)")}));
    ASSERT_TRUE(manager->setDocksHiddenByShortcut(true));
    EXPECT_EQ(DockIntents::listDocks(*manager).dialog,
              IntentDialog::ready("Docks hidden. " + bottomLabel + ", Left dock on Office (off)"));
    // Clearing the docks does not reset their hidden state, so the sentence about hidden docks
    // still comes before the one about there being no dock.
    change([](DockSettings &s) { s.docks.clear(); });
    EXPECT_EQ(DockIntents::listDocks(*manager),
              (IntentOutcome{std::vector<std::string>{},
                             IntentDialog::ready("Docks hidden. There is no dock.")}));
    ASSERT_TRUE(manager->setDocksHiddenByShortcut(false));
    EXPECT_EQ(DockIntents::listDocks(*manager).dialog, IntentDialog::ready("There is no dock."));
    EXPECT_EQ(DockIntents::status(*manager).value,
              platform::IntentValue("Docks shown. There is no dock."));
}

TEST_F(DockIntentsReports, TheStatusNamesTheLoadedPresetAutomaticHidingAndTheTab) {
    change([](DockSettings &s) {
        DockTab added;
        added.id = Uuid::random();
        added.name = "Work";
        s.sharedTabs.tabs.push_back(added);
        // Set on the settings as a whole and not on the dock, yet the status reports it for the
        // dock.
        s.autohide = true;
    });
    // The added tab comes second, so the shown tab is still the first one, and its name is what
    // the status must give.
    const std::string shown = manager->settings->sharedTabs.tabs.front().name;
    EXPECT_EQ(DockIntents::status(*manager).dialog,
              IntentDialog::ready("Docks shown. " + bottomLabel +
                                  ": On, hides automatically, Tab “" + shown + "”."));
    // Saving is enough for the preset to be reported as loaded; no load is requested here. The
    // empty name reads as "Preset 2", from the slot number.
    change([](DockSettings &s) { ASSERT_TRUE(s.savePreset(2, std::string())); });
    const std::string text = "Docks shown. Preset “Preset 2” loaded. " + bottomLabel +
                             ": On, hides automatically, Tab “" + shown + "”.";
    EXPECT_EQ(DockIntents::status(*manager), (IntentOutcome{text, IntentDialog::ready(text)}));
}

TEST_F(DockIntentsPresetsTabsTiles, APresetLoadsBySlotAndIsNamedAsItIsNow) {
    change([](DockSettings &s) { ASSERT_TRUE(s.savePreset(2, std::string("Desk"))); });
    // The preset was saved while the dock was on. Turning the dock off afterwards makes the load
    // visible, since it has to turn it on again.
    change([](DockSettings &s) { s.docks.front().enabled = false; });
    // The slot decides what is loaded, and the dialog takes the name from the settings, "Desk",
    // not the entity's outdated one. For the empty slot 3 below, the entity's name is all there is
    // to show.
    EXPECT_EQ(DockIntents::loadPreset(*manager, {2, "Old name"}),
              (IntentOutcome{{}, IntentDialog::ready("Preset “Desk” loaded")}));
    EXPECT_TRUE(dock(0).enabled);
    EXPECT_EQ(failure([&] {
                  DockIntents::loadPreset(*manager, {3, "Gone"});
              }),
              "The preset “Gone” no longer exists. Nothing was changed.");
}

TEST_F(DockIntentsPresetsTabsTiles, TabsAreShownWhenOfferedAndRefusedWhileDragging) {
    const Uuid bottom = dock(0).id;
    const Uuid first = manager->settings->sharedTabs.tabs.front().id;
    const std::string gone = "The tab “Work” no longer exists in this dock. Nothing was changed.";
    const DockTabEntity work{pairedIdentifier(bottom, first), "Work", bottomLabel};
    // The dock shows a single tab: the plan offers none.
    EXPECT_EQ(failure([&] { DockIntents::switchTab(*manager, work); }), gone);
    // An identifier that cannot be read as a pair gets the same answer as a tab that is not
    // offered.
    EXPECT_EQ(failure([&] {
                  DockIntents::switchTab(*manager, {"no/identifier", "Work", ""});
              }),
              gone);
    const Uuid second = Uuid::random();
    change([&](DockSettings &s) {
        DockTab added;
        added.id = second;
        added.name = "Play";
        s.sharedTabs.tabs.push_back(added);
    });
    const DockTabEntity play{pairedIdentifier(bottom, second), "Play", bottomLabel};
    // Takes a change and not a state: +1 begins a drag and the -1 below ends it. The two have to
    // balance, or the later switch would still be refused.
    manager->changeInternalDrag(1);
    EXPECT_EQ(failure([&] { DockIntents::switchTab(*manager, play); }),
              "An item is being dragged right now. Nothing was changed. Try again when it is "
              "dropped.");
    manager->changeInternalDrag(-1);
    // The refused request is not kept for later: once the drag is over, the first tab is still
    // shown.
    EXPECT_EQ(manager->settings->shownTab(bottom)->tabID, first);
    // A menu is open: the tab comes when it closes.
    manager->changeMenuTracking(1);
    // Unlike a drag, an open menu does not refuse the switch. The intent answers at once that the
    // tab is shown, while the settings change when the menu tracking is back at zero.
    EXPECT_EQ(DockIntents::switchTab(*manager, play),
              (IntentOutcome{{}, IntentDialog::ready("Tab “Play” shown")}));
    EXPECT_EQ(manager->settings->shownTab(bottom)->tabID, first);
    manager->changeMenuTracking(-1);
    EXPECT_EQ(manager->settings->shownTab(bottom)->tabID, second);
}

TEST_F(DockIntentsPresetsTabsTiles, TilesRunByTheirCurrentPlaceAndPassOnTheirFailures) {
    std::vector<DockActionKind> performed;
    // Records the actions in place of performing them. The list is captured by reference, so it
    // has to outlive the calls that run tiles.
    manager->actionExecutor = [&performed](const DockAction &action, std::optional<std::int32_t>) {
        performed.push_back(action.kind);
    };
    const DockItem volume = actionTile(DockActionKind::volumeUp);
    const DockItem sequence = actionTile(DockActionKind::sequence, std::string("Morning"));
    const Uuid pad = addActionPad({volume, sequence});
    // The dialog uses the tile's current title, "Volume Up", and not the longer name in the
    // entity.
    EXPECT_EQ(DockIntents::triggerActionTile(*manager,
                                             {pairedIdentifier(pad, volume.id), "Volume Up – x"}),
              (IntentOutcome{{}, IntentDialog::ready("“Volume Up” done")}));
    EXPECT_EQ(performed, std::vector<DockActionKind>{DockActionKind::volumeUp});
    // A sequence without steps is an error and not a silent success, and the message names the
    // tile by its own name.
    EXPECT_EQ(failure([&] {
                  DockIntents::triggerActionTile(
                      *manager, {pairedIdentifier(pad, sequence.id), "Morning – x"});
              }),
              "“Morning” has no steps yet. Add steps in the settings of the Action Pad.");
    // Moved to another Action Pad: the old identifier names nothing.
    const Uuid other = addActionPad({});
    // Moves the volume tile with its ID unchanged. The old identifier still pairs it with the
    // first pad, where it no longer is, so it must fail instead of running the tile in its new
    // place.
    change([&](DockSettings &s) {
        for (DockConfig &config : s.docks) {
            if (config.id == pad) {
                config.ownTabs.set()->tabs.front().layout.items = {sequence};
            }
            if (config.id == other) {
                config.ownTabs.set()->tabs.front().layout.items = {volume};
            }
        }
    });
    EXPECT_EQ(failure([&] {
                  DockIntents::triggerActionTile(
                      *manager, {pairedIdentifier(pad, volume.id), "Volume Up – x"});
              }),
              "The tile “Volume Up – x” no longer exists. Nothing was changed.");
}

TEST_F(DockIntentsFocus, TheFilterLoadsThePresetFirstThenHidesOrShows) {
    change([](DockSettings &s) { ASSERT_TRUE(s.savePreset(2, std::string("Desk"))); });
    // The preset holds the dock as on, so from here `dock(0).enabled` tells whether the preset was
    // loaded: false means not loaded.
    change([](DockSettings &s) { s.docks.front().enabled = false; });
    ASSERT_TRUE(manager->setDocksHiddenByShortcut(true));
    // The defaults, as when the Focus ends: shown, nothing loaded.
    DockFocusFilter::perform(*manager, false, std::nullopt);
    EXPECT_FALSE(manager->docksHiddenByShortcut.value());
    EXPECT_FALSE(dock(0).enabled);
    // Slots outside 1 to 3 count as none.
    for (const std::int64_t slot : {0, 4}) {
        // An unusable slot does not stop the filter: the docks are hidden as asked, and no failure
        // is thrown.
        DockFocusFilter::perform(*manager, true, DockPresetEntity{slot, "Odd"});
        EXPECT_TRUE(manager->docksHiddenByShortcut.value());
        EXPECT_FALSE(dock(0).enabled);
        // Shows the docks again, so that the next round has to hide them itself to pass.
        DockFocusFilter::perform(*manager, false, std::nullopt);
    }
    DockFocusFilter::perform(*manager, true, DockPresetEntity{2, "Desk"});
    EXPECT_TRUE(dock(0).enabled);
    EXPECT_TRUE(manager->docksHiddenByShortcut.value());
    // A cleared slot: the preset's failure, and the docks keep their visibility.
    EXPECT_EQ(failure([&] {
                  // Slot 3 was never saved. The docks are hidden at this point and the filter asks
                  // to show them, so their staying hidden proves that the preset is tried first
                  // and its failure ends the call.
                  DockFocusFilter::perform(*manager, false, DockPresetEntity{3, "X"});
              }),
              DockIntentRunner::presetNotLoaded());
    EXPECT_TRUE(manager->docksHiddenByShortcut.value());
}

TEST(DockFocusFilterShape, RepresentationAndShortcuts) {
    // Without a preset the second part of the representation has no value, not an empty text.
    EXPECT_EQ(DockFocusFilter::representation(true, DockPresetEntity{1, "Work"}),
              (platform::FocusFilterRepresentation{"Docks hidden", "Work"}));
    EXPECT_EQ(DockFocusFilter::representation(false, std::nullopt),
              (platform::FocusFilterRepresentation{"Docks shown", std::nullopt}));
    // Compared as a whole array, so the order of the shortcuts is checked along with their texts
    // and symbols.
    const std::array<platform::AppShortcut, 4> expected = {{
        {"ToggleDocksIntent", "Toggle docks in ", "Toggle Docks", "dock.rectangle"},
        {"ShowDocksIntent", "Show docks in ", "Show Docks", "eye"},
        {"HideDocksIntent", "Hide docks in ", "Hide Docks", "eye.slash"},
        {"ListDocksIntent", "List docks in ", "List Docks", "list.bullet"},
    }};
    EXPECT_EQ(MoorlaneShortcuts::appShortcuts(), expected);
}

TEST(DockFocusFilterShape, BeforeStartTheFilterIsNotReady) {
    SimulatedApplication app;
    // Made but not started, which gives the same failure as a manager that was shut down, and the
    // request to hide leaves no trace.
    const auto manager = DockManager::make();
    EXPECT_EQ(failure([&] { DockFocusFilter::perform(*manager, true, std::nullopt); }),
              DockIntentRunner::notReady());
    EXPECT_FALSE(manager->docksHiddenByShortcut.value());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
