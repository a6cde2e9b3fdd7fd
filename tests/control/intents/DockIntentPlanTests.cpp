/*
 * Runs the planning functions behind the dock intents on plain values and on settings built by
 * SettingsFixture. Most take a request or settings and return a value. Two reach further: applying
 * a focus plan calls a DockFocusTarget, here a recorder, and switching a dock edits the settings
 * passed in and is given a fake control environment. The tests compare results, the order of calls
 * and the settings left behind.
 */
#include "control/intents/DockIntentPlan.h"

#include "core/settings/DockSettings.h"
#include "tests/control/SettingsFixture.h"
#include "tests/control/store/FakeControlEnvironment.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsFixture;
using testing::tab;

const std::string studio = "11111111-2222-3333-4444-555555555555";
const std::string side = "66666666-7777-8888-9999-AAAAAAAAAAAA";

// Each tile gets a fresh random id, so a test that looks for one must keep the item and compare
// with its id.
DockItem actionTile(DockActionKind kind) {
    return DockItem{.id = Uuid::random(), .kind = DockItemKind::action, .action = DockAction(kind)};
}

TEST(DockIntentPlanRequests, VisibilityAndSwitchFollowTheirTablesAndRawValues) {
    struct Case {
        DockVisibilityRequest request;
        bool whenShown;
        bool whenHidden;
    };
    for (const Case &c : {Case{DockVisibilityRequest::show, false, false},
                          Case{DockVisibilityRequest::hide, true, true},
                          Case{DockVisibilityRequest::toggle, true, false}}) {
        // The second argument says whether the docks are hidden now, the answer whether they are
        // to be: toggle with false gives true.
        EXPECT_EQ(DockIntentPlan::visibility(c.request, false), c.whenShown) << rawValue(c.request);
        EXPECT_EQ(DockIntentPlan::visibility(c.request, true), c.whenHidden) << rawValue(c.request);
    }
    EXPECT_EQ(switchValue(DockSwitchRequest::on, true), true);
    EXPECT_EQ(switchValue(DockSwitchRequest::off, true), false);
    EXPECT_EQ(switchValue(DockSwitchRequest::toggle, true), false);
    EXPECT_EQ(switchValue(DockSwitchRequest::toggle, false), true);
    EXPECT_EQ(fromRaw<DockVisibilityRequest>("toggle"), DockVisibilityRequest::toggle);
    // Raw values match exactly, case included; unknown or empty text gives no value instead of a
    // default.
    EXPECT_EQ(fromRaw<DockVisibilityRequest>("Show"), std::nullopt);
    EXPECT_EQ(fromRaw<DockSwitchRequest>("off"), DockSwitchRequest::off);
    EXPECT_EQ(fromRaw<DockSwitchRequest>(""), std::nullopt);
}

// Records what it was asked, in order, and answers as set.
class RecordingTarget : public DockFocusTarget {
  public:
    bool accepts = true;
    bool loads = true;
    bool switches = true;
    std::vector<std::string> asked;

    // The interface declares this const, but the question has to be recorded too, since the tests
    // check that it comes first. Casting const away is defined here because the targets are
    // created as non-const objects.
    bool acceptsIntentChanges() const override {
        const_cast<RecordingTarget *>(this)->asked.push_back("accepts");
        return accepts;
    }
    bool loadPreset(int slot) override {
        asked.push_back("load " + std::to_string(slot));
        return loads;
    }
    bool setDocksHiddenByShortcut(bool hidden) override {
        asked.push_back(hidden ? "hide" : "show");
        return switches;
    }
};

// Slots 1 to 3 are kept. The others tried, 0, 4, -1 and no slot, give a plan without a preset that
// still carries the hidden flag.
TEST(DockIntentPlanFocus, PlansKeepOnlyTheThreePresetSlots) {
    EXPECT_EQ(DockIntentPlan::focus(true, 3), (FocusPlan{true, 3}));
    EXPECT_EQ(DockIntentPlan::focus(true, 1), (FocusPlan{true, 1}));
    for (const std::optional<std::int64_t> slot :
         {std::optional<std::int64_t>(0), std::optional<std::int64_t>(4),
          std::optional<std::int64_t>(-1), std::optional<std::int64_t>()}) {
        EXPECT_EQ(DockIntentPlan::focus(false, slot), (FocusPlan{false, std::nullopt}));
    }
}

TEST(DockIntentPlanFocus, ApplyingStopsAtTheFirstRefusal) {
    using Asked = std::vector<std::string>;
    struct Case {
        FocusPlan plan;
        bool accepts, loads, switches;
        FocusApplyOutcome outcome;
        Asked asked;
    };
    // The second row has loads set to false and is still applied: without a slot loadPreset is not
    // asked. In the fourth row the refused preset ends the run before "hide", so visibility is not
    // touched.
    const Case cases[] = {
        {{true, 2}, true, true, true, FocusApplyOutcome::applied, {"accepts", "load 2", "hide"}},
        {{false, std::nullopt}, true, false, true, FocusApplyOutcome::applied, {"accepts", "show"}},
        {{true, 2}, false, true, true, FocusApplyOutcome::notReady, {"accepts"}},
        {{true, 2}, true, false, true, FocusApplyOutcome::presetNotLoaded, {"accepts", "load 2"}},
        // The preset stays loaded: hiding is refused only after a shutdown between the two.
        {{true, 3}, true, true, false, FocusApplyOutcome::notReady, {"accepts", "load 3", "hide"}},
    };
    for (const Case &c : cases) {
        RecordingTarget target;
        target.accepts = c.accepts;
        target.loads = c.loads;
        target.switches = c.switches;
        EXPECT_EQ(DockIntentPlan::apply(c.plan, target), c.outcome);
        // Comparing the whole list also shows that nothing was called after a refusal.
        EXPECT_EQ(target.asked, c.asked);
    }
}

struct DockIntentPlanSwitch : ::testing::Test {
    std::shared_ptr<FakeControlEnvironment> environment =
        std::make_shared<FakeControlEnvironment>();
    SettingsFixture fixture;

    // The order of the dock calls fixes the indexes the tests use: docks.front() is the bottom
    // dock of studio, docks.at(1) the left dock of side.
    DockIntentPlanSwitch() {
        fixture.display(studio, "Studio")
            .display(side, "Side")
            .dock(studio, DockEdge::bottom)
            .dock(side, DockEdge::left);
    }
};

// The dock inherits true from the global value, so toggle works out false and stores it on that
// dock alone; the other dock keeps inheriting.
TEST_F(DockIntentPlanSwitch, TogglingAutohideWithoutAnOwnValueTurnsTheGlobalValueOff) {
    DockSettings settings = fixture.edit([](DockSettings &s) { s.autohide = true; }).settings();
    const Uuid id = settings.docks.front().id;
    ASSERT_FALSE(settings.docks.front().autohide.has_value());
    const DockSwitchOutcome outcome = DockIntentPlan::switchDock(
        id, DockSwitchSetting::autohide, DockSwitchRequest::toggle, settings, environment);
    // The streamed text is evaluated only on failure, so error() is not called on a success.
    ASSERT_TRUE(outcome.ok()) << outcome.error().message;
    EXPECT_FALSE(outcome.value());
    EXPECT_EQ(settings.dock(id)->autohide, false);
    EXPECT_TRUE(settings.autohide);
    EXPECT_EQ(settings.docks.at(1).autohide, std::nullopt);
}

TEST_F(DockIntentPlanSwitch, SwitchingOffKeepsAssistantAccessAsTheUserSetIt) {
    // Both starting values are tried, since with one alone a switch that forced access to that
    // value would pass. The switch edits a local copy, so the dock is enabled again in the second
    // round.
    for (const bool access : {false, true}) {
        DockSettings settings =
            fixture.edit([access](DockSettings &s) { s.assistantAccess = access; }).settings();
        const Uuid id = settings.docks.at(1).id;
        const DockSwitchOutcome outcome = DockIntentPlan::switchDock(
            id, DockSwitchSetting::enabled, DockSwitchRequest::off, settings, environment);
        ASSERT_TRUE(outcome.ok()) << outcome.error().message;
        EXPECT_FALSE(outcome.value());
        EXPECT_FALSE(settings.dock(id)->enabled);
        EXPECT_TRUE(settings.docks.front().enabled);
        EXPECT_EQ(settings.assistantAccess, access);
    }
}

TEST_F(DockIntentPlanSwitch, ARefusalOfTheEngineLeavesTheSettingsAsTheyWere) {
    const DockSettings before = fixture.settings();
    struct Case {
        Uuid dock;
        bool inheritedSandbox;
        ControlErrorCode code;
    };
    // The first id is random and matches no dock; the second is real, so the refusal there comes
    // from the inherited sandbox.
    for (const Case &c : {Case{Uuid::random(), false, ControlErrorCode::dockNotFound},
                          Case{before.docks.front().id, true, ControlErrorCode::foreignSandbox}}) {
        // Set for each row, because the rows share one environment.
        environment->facts.sandboxEvidence = c.inheritedSandbox
                                                 ? RuntimeFacts::SandboxEvidence::inherited
                                                 : RuntimeFacts::SandboxEvidence::none;
        DockSettings settings = before;
        const DockSwitchOutcome outcome = DockIntentPlan::switchDock(
            c.dock, DockSwitchSetting::autohide, DockSwitchRequest::on, settings, environment);
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().code, c.code) << outcome.error().message;
        EXPECT_FALSE(outcome.error().message.empty());
        EXPECT_EQ(settings, before);
    }
}

TEST(DockIntentPlanChoices, TabsAreOfferedPerDockThatShowsTwoOrMore) {
    SettingsFixture fixture;
    // Docks 0 and 1 show the three shared tabs, dock 2 a single own tab, dock 3 mirrors the system
    // dock, and dock 4 has two own tabs but is disabled. That gives 3 + 3 + 0 + 0 + 2 = 8 choices:
    // being disabled does not take a dock off the list.
    fixture.sharedTabs({tab("Mail"), tab("Web"), tab("Music")})
        .dock(studio, DockEdge::bottom)
        .dock(side, DockEdge::bottom)
        .dock(studio, DockEdge::left, {tab("Only")})
        .systemDockMirror(side, DockEdge::left)
        .dock(studio, DockEdge::right, {tab("Work"), tab("Play")})
        .edit([](DockSettings &s) { s.docks.at(4).enabled = false; });
    const DockSettings settings = fixture.settings();
    const std::vector<TabChoice> choices = DockIntentPlan::tabChoices(settings);
    ASSERT_EQ(choices.size(), 8u);
    const std::vector<std::string> names = {"Mail", "Web",   "Music", "Mail",
                                            "Web",  "Music", "Work",  "Play"};
    const std::vector<std::size_t> docks = {0, 0, 0, 1, 1, 1, 4, 4};
    for (std::size_t i = 0; i < choices.size(); ++i) {
        EXPECT_EQ(choices[i].name, names[i]);
        EXPECT_EQ(choices[i].dockID, fixture.dockID(docks[i]));
    }
    // A shared tab has the same id on both docks, so a choice is identified by dock and tab
    // together.
    EXPECT_EQ(choices[0].tabID, choices[3].tabID);
    EXPECT_EQ(choices[0].tabID, settings.sharedTabs.tabs.front().id);

    SettingsFixture single;
    single.shared({}).dock(studio, DockEdge::bottom);
    EXPECT_TRUE(DockIntentPlan::tabChoices(single.settings()).empty());
}

TEST(DockIntentPlanChoices, ActionTilesAreTheTopLevelActionsOfActionPads) {
    const DockItem volume = actionTile(DockActionKind::volumeUp);
    DockItem empty = actionTile(DockActionKind::copy);
    empty.action.reset();
    const DockItem grouped = DockItem::group("Sound", {actionTile(DockActionKind::toggleMute)});
    SettingsFixture fixture;
    // Of the pad's three items only volume passes: empty has no action, and the mute tile sits
    // inside a group. The same volume tile on the left dock is left out because that dock is no
    // action pad.
    fixture.display(studio, "Studio")
        .dock(studio, DockEdge::bottom, {tab("Pad", {volume, empty, grouped})})
        .dock(studio, DockEdge::left, {tab("Plain", {volume})})
        .edit([](DockSettings &s) { s.docks.at(0).actionPad = true; });
    const std::vector<ActionTileChoice> choices =
        DockIntentPlan::actionTileChoices(fixture.settings());
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].dockID, fixture.dockID(0));
    EXPECT_EQ(choices[0].item.id, volume.id);
    EXPECT_EQ(choices[0].action.kind, DockActionKind::volumeUp);
}

// Three kinds get a run kind of their own; the others sampled become perform, with the action
// handed through unchanged.
TEST(DockIntentPlanChoices, ActionsRunByTheirKind) {
    using Kind = ActionTileRun::Kind;
    EXPECT_EQ(DockIntentPlan::run(DockAction(DockActionKind::ejectVolumes)).kind,
              Kind::needsDriveChoice);
    EXPECT_EQ(DockIntentPlan::run(DockAction(DockActionKind::sequence)).kind, Kind::sequence);
    EXPECT_EQ(DockIntentPlan::run(DockAction(DockActionKind::launcher)).kind, Kind::launcher);
    for (const DockActionKind kind : {DockActionKind::volumeUp, DockActionKind::paste,
                                      DockActionKind::audioInput, DockActionKind::redo}) {
        const ActionTileRun run = DockIntentPlan::run(DockAction(kind));
        EXPECT_EQ(run.kind, Kind::perform);
        EXPECT_EQ(run.action, DockAction(kind));
    }
}

TEST(DockIntentPlanStatus, ReportsEveryDockWithItsEffectiveValuesAndShownTab) {
    SettingsFixture fixture;
    fixture.shared({})
        .dock(studio, DockEdge::bottom)
        .dock(studio, DockEdge::left, {tab("Work"), tab("Play")})
        .systemDockMirror(side, DockEdge::bottom)
        .edit([](DockSettings &s) {
            s.autohide = true;
            s.docks.at(1).autohide = false;
            s.docks.at(1).enabled = false;
            // The selection is stored as a tab id, so it is read from the dock's own set, where
            // index 1 is "Play".
            s.docks.at(1).selectedOwnTabID = s.docks.at(1).ownTabs.set()->tabs.at(1).id;
        });
    const std::vector<DockStatus> statuses = DockIntentPlan::status(fixture.settings());
    ASSERT_EQ(statuses.size(), 3u);
    // Docks 0 and 2 take autohide from the global value, while dock 1 has its own false. A
    // disabled dock is still reported.
    EXPECT_EQ(statuses[0], (DockStatus{fixture.dockID(0), true, true, std::nullopt}));
    EXPECT_EQ(statuses[1], (DockStatus{fixture.dockID(1), false, false, "Play"}));
    EXPECT_EQ(statuses[2], (DockStatus{fixture.dockID(2), true, true, std::nullopt}));
}

// A line without closing punctuation gets a full stop; one ending in a full stop, "?", "!" or
// U+3002, which is three bytes in UTF-8, stays as it is. One space joins the lines.
TEST(DockIntentPlanStatus, TextClosesEveryLineOnce) {
    EXPECT_EQ(DockIntentPlan::statusText({"Docks shown", "There is no dock."}),
              "Docks shown. There is no dock.");
    EXPECT_EQ(DockIntentPlan::statusText({"Where?", "Fertig\u3002", "Yes!", "Off"}),
              "Where? Fertig\u3002 Yes! Off.");
    EXPECT_EQ(DockIntentPlan::statusText({}), "");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
