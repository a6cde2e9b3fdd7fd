// Presets through the manager: saving into a slot (asking before one is replaced), loading with
// the items it opens, taking a load back, and the switch that follows the connected displays.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/PresetsFeature.h"
#include "Moorlane/support/MachineState.h"
#include "core/transfer/SettingsExport.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopWorld.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;
using Confirmation = DockManager::Confirmation;
using Origin = DockManager::PresetLoadOrigin;

class Presets : public ManagerFixture {
  protected:
    void SetUp() override {
        MachineState::forgetMemory();
        hideSystemDock();
        start();
        reconcile();
        manager->presetTargetOpener = [this](const std::vector<DockItem> &targets) {
            opened.push_back(targets.size());
            return failures;
        };
    }
    void TearDown() override { MachineState::forgetMemory(); }
    void setIconSize(double size) {
        ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.iconSize = size; }));
    }
    void setTargets(std::int64_t slot, const std::vector<DockItem> &items) {
        ASSERT_TRUE(
            manager->edit([&](DockSettings &s) { ASSERT_TRUE(s.setOpenOnLoad(items, slot)); }));
        ASSERT_EQ(manager->settings->preset(slot)->openOnLoad.size(), items.size());
    }
    std::vector<std::string> alerts() const {
        std::vector<std::string> messages;
        for (const auto &call : app.desktop->log().calls("dialogs")) {
            if (call.name == "runModal") {
                messages.push_back(call.arguments.front());
            }
        }
        return messages;
    }
    std::optional<std::int64_t> lastSlot() const { return manager->model()->lastPresetSlot; }

    PresetTargets::Failures failures;
    std::vector<std::size_t> opened;
};

TEST_F(Presets, SavingNeedsASlotOfOneToThreeAndAsksBeforeReplacing) {
    const DockSettings before = manager->settings.value();
    EXPECT_FALSE(manager->savePreset(0, "Zero", true));
    EXPECT_FALSE(manager->savePreset(4, "Four", true));
    EXPECT_EQ(manager->settings.value(), before);

    EXPECT_TRUE(manager->savePreset(2, "Desk", true));
    EXPECT_EQ(lastSlot(), 2);
    EXPECT_TRUE(alerts().empty());
    setIconSize(60);
    // Declined by the handler, then by Return in the alert.
    manager->confirmationHandler = [](const Confirmation &) { return false; };
    EXPECT_FALSE(manager->savePreset(2, std::nullopt, true));
    manager->confirmationHandler = nullptr;
    app.desktop->queueAlert({.answer = {.response = platform::Alert::firstButton}});
    EXPECT_FALSE(manager->savePreset(2, std::nullopt, true));
    EXPECT_EQ(alerts(), std::vector<std::string>{"Replace preset “Desk”?"});
    EXPECT_NE(manager->settings->preset(2)->content.iconSize, 60);

    app.desktop->queueAlert({.answer = {.response = platform::Alert::firstButton + 1}});
    EXPECT_TRUE(manager->savePreset(2, std::nullopt, true));
    EXPECT_EQ(manager->settings->preset(2)->content.iconSize, 60);
    EXPECT_EQ(manager->settings->preset(2)->name, "Desk");
    EXPECT_EQ(fileBytes(), manager->lastSavedData());
}

TEST_F(Presets, LoadsAreUndoneToTheStateBeforeTheLastOneKeepingOtherChanges) {
    setIconSize(40);
    ASSERT_TRUE(manager->savePreset(1, "Small", false));
    setIconSize(70);
    ASSERT_TRUE(manager->savePreset(2, "Large", false));
    setIconSize(55);
    EXPECT_FALSE(manager->loadPreset(3, Origin::user));
    EXPECT_FALSE(manager->canUndoPresetLoad());

    EXPECT_TRUE(manager->loadPreset(1, Origin::user));
    EXPECT_EQ(manager->settings->iconSize, 40);
    EXPECT_TRUE(manager->loadPreset(2, Origin::user));
    EXPECT_EQ(manager->settings->iconSize, 70);
    // The arrangement already on screen: loaded again, the earlier backup stays.
    EXPECT_TRUE(manager->loadPreset(2, Origin::user));
    ASSERT_TRUE(manager->canUndoPresetLoad());
    // A setting no preset holds, changed between the load and the undo, stays.
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.presetSwitching = PresetSwitching::ask; }));

    manager->undoPresetLoad();
    EXPECT_EQ(manager->settings->iconSize, 40);
    EXPECT_EQ(manager->settings->presetSwitching, PresetSwitching::ask);
    EXPECT_EQ(lastSlot(), 1);
    EXPECT_FALSE(manager->canUndoPresetLoad());
    EXPECT_EQ(fileBytes(), manager->lastSavedData());
}

TEST_F(Presets, ItemsOpenAfterALoadAndWhatFailedIsToldOnceEach) {
    ASSERT_TRUE(manager->savePreset(1, "", false));
    setTargets(
        1, {DockItem::app("/Applications/Atlas.app"), DockItem::app("/Applications/Globe.app")});
    failures = {.missing = {"Atlas"}, .refused = {"build", "run"}};
    ASSERT_TRUE(manager->loadPreset(1, Origin::user));
    EXPECT_EQ(opened, std::vector<std::size_t>{2});
    const auto texts = noticeTexts();
    ASSERT_GE(texts.size(), 2U);
    EXPECT_EQ(texts[texts.size() - 2],
              "Preset “Preset 1” could not open Atlas: not found. It may have been moved or "
              "deleted – change what opens with this preset on the page “Presets”.");
    EXPECT_EQ(texts.back(), "Preset “Preset 1” did not open build, run: opening would run a "
                            "program. Open it yourself in Finder if you trust it.");

    // An interceptor that takes the action: nothing opens, nothing is told.
    std::vector<std::string> actions;
    manager->actionInterceptor = [&](const std::string &action) {
        actions.push_back(action);
        return true;
    };
    const std::size_t told = noticeTexts().size();
    ASSERT_TRUE(manager->loadPreset(1, Origin::user));
    EXPECT_EQ(actions, std::vector<std::string>{"open-preset-targets:1:2"});
    EXPECT_EQ(opened.size(), 1U);
    EXPECT_EQ(noticeTexts().size(), told);
}

TEST_F(Presets, ALoadTheUserDidNotAskForOpensItemsOnlyAfterConfirmation) {
    ASSERT_TRUE(manager->savePreset(1, "Desk", false));
    setTargets(
        1, {DockItem::app("/Applications/Atlas.app"), DockItem::app("/Applications/Globe.app")});
    ASSERT_TRUE(manager->loadPreset(1, Origin::displaysChanged));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(alerts(), std::vector<std::string>{"Open 2 apps?"});
    app.desktop->queueAlert({.answer = {.response = platform::Alert::firstButton + 1}});
    ASSERT_TRUE(manager->loadPreset(1, Origin::displaysChanged));
    EXPECT_EQ(opened, std::vector<std::size_t>{2});
}

TEST_F(Presets, TheSystemOpenerNeverStartsAProgramOfAPreset) {
    const Path home = app.temp.path() / "home";
    const Path notes = app.temp.write("home/notes.txt", "n");
    const Path script = app.temp.write("home/run.sh", "#!/bin/sh\n", 0755);
    const Path launcher = app.temp.write("home/editor.desktop", "[Desktop Entry]\n");
    ASSERT_TRUE(manager->savePreset(1, "Desk", false));
    setTargets(1, {DockItem{.kind = DockItemKind::file, .path = notes.native()},
                   DockItem{.kind = DockItemKind::file, .path = script.native()},
                   DockItem{.kind = DockItemKind::file, .path = launcher.native()},
                   DockItem::app((home / "Gone.app").native())});
    manager->presetTargetOpener = nullptr;
    manager->confirmationHandler = [](const Confirmation &) { return true; };
    ASSERT_TRUE(manager->loadPreset(1, Origin::displaysChanged));
    std::vector<std::string> calls;
    for (const auto &call : app.desktop->log().calls("workspace")) {
        if (call.name == "open" || call.name == "openApplication") {
            calls.push_back(call.name + " " + call.arguments.front());
        }
    }
    EXPECT_EQ(calls,
              std::vector<std::string>{"open " + Url::fileURL(notes.native()).absoluteString()});
    const auto texts = noticeTexts();
    ASSERT_GE(texts.size(), 2U);
    EXPECT_EQ(texts[texts.size() - 2].rfind("Preset “Desk” could not open Gone: not found.", 0),
              0U);
    EXPECT_EQ(texts.back().rfind("Preset “Desk” did not open run, editor: opening would run", 0),
              0U);
}

TEST_F(Presets, WhatRunsWhenOpened) {
    const Path command = app.temp.write("x/build.COMMAND", "");
    const Path program = app.temp.write("x/program", "#!/bin/sh\n", 0755);
    const Path text = app.temp.write("x/notes.txt", "n");
    ASSERT_TRUE(app.record->files->makeFolder(app.temp.path() / "x/folder.sh", 0700, false));
    const std::pair<Path, bool> cases[] = {
        {command, true},
        {program, true},
        {app.temp.path() / "x/folder.sh", true},
        {text, false},
        {app.temp.path() / "x/nothing", false},
    };
    for (const auto &[path, runs] : cases) {
        EXPECT_EQ(DockManager::runsWhenOpened(path), runs) << path.native();
    }
}

TEST_F(Presets, ATitleIsTheNameOrTheSlot) {
    ASSERT_TRUE(manager->savePreset(3, "Desk", false));
    DockPreset preset = *manager->settings->preset(3);
    EXPECT_EQ(DockManager::presetTitle(preset), "Desk");
    preset.name.clear();
    EXPECT_EQ(DockManager::presetTitle(preset), "Preset 3");
}

TEST_F(Presets, AMirroredDisplayIsNoDisplayOfTheSetAndOneWithoutIdentityIsNothing) {
    const auto before = PresetsFeature::onlineDisplayUUIDs();
    ASSERT_FALSE(before.empty());
    app.desktop->change([](platform::sim::DesktopWorld &world) {
        const std::uint32_t first = world.displays.front().id;
        world.displays.push_back({.id = 77,
                                  .uuid = "MIRROR-UUID",
                                  .name = "Mirror",
                                  .frame = world.displays.front().frame,
                                  .mirrorOf = first});
        world.displays.push_back({.id = 78, .name = "Unknown", .frame = {{5000, 0}, {800, 600}}});
    });
    auto after = PresetsFeature::onlineDisplayUUIDs();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), std::nullopt);
    after.pop_back();
    EXPECT_EQ(after, before);
    EXPECT_FALSE(DisplaySet::fingerprint(PresetsFeature::onlineDisplayUUIDs()).stable);
}

// ---- The switch that follows the connected displays ----

class PresetSwitchingTest : public Presets {
  protected:
    void SetUp() override {
        Presets::SetUp();
        feature = manager->presetSwitcher();
        ASSERT_TRUE(feature);
        feature->displaySetProvider = [this] { return connected; };
        // The simulated display stands for A, so that its docks stay shown.
        ASSERT_FALSE(manager->displays->empty());
        A = manager->displays->front().uuid;
        connect({A});
        // Slot 1 belongs to displays A and B; the arrangement on screen is saved as slot 2.
        setIconSize(40);
        ASSERT_TRUE(manager->savePreset(1, "Desk", false));
        const auto both = DisplaySet::fingerprint({A, std::string("B")});
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            EXPECT_TRUE(s.claimDisplaySet(both, 1));
            s.presetSwitching = PresetSwitching::ask;
        }));
        setIconSize(64);
        ASSERT_TRUE(manager->savePreset(2, "Travel", false));
        settle();
        feature->questionHandler = [this](const PresetsFeature::Question &question) {
            questions.push_back(question);
            if (onQuestion) {
                onQuestion();
            }
            return answer;
        };
    }
    void connect(std::vector<std::optional<std::string>> displays) {
        connected = std::move(displays);
        feature->displaysChanged({});
    }
    void settle() { app.time.advance(10); }
    int evaluations() const { return feature->counters().evaluations; }

    std::shared_ptr<PresetsFeature> feature;
    std::string A;
    std::vector<std::optional<std::string>> connected;
    std::vector<PresetsFeature::Question> questions;
    std::function<void()> onQuestion;
    bool answer = false;
};

TEST_F(PresetSwitchingTest, ChangesSettleForTheQuietPeriodAndAWakeForLonger) {
    const int before = evaluations();
    connect({A, "B"});
    app.time.advance(1);
    connect({A, "B"});
    app.time.advance(1.9);
    EXPECT_EQ(evaluations(), before);
    app.time.advance(0.2);
    EXPECT_EQ(evaluations(), before + 1);

    app.record->systemEvents->post(platform::SystemEvent::didWake);
    app.time.advance(0.01);
    connect({A});
    app.time.advance(4.8);
    EXPECT_EQ(evaluations(), before + 1);
    // The displays settle after the wake too; then the change is evaluated.
    settle();
    EXPECT_EQ(evaluations(), before + 2);
}

TEST_F(PresetSwitchingTest, ADeclinedQuestionIsNotAskedAgainForTheSameDisplays) {
    connect({A, "B"});
    settle();
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_EQ(questions[0],
              (PresetsFeature::Question{.slot = 1, .title = "Desk", .unsaved = false}));
    EXPECT_EQ(manager->settings->iconSize, 64);
    EXPECT_EQ(MachineState::strings(MachineState::Key::lastEvaluatedDisplaySet),
              DisplaySet::canonical({A, "B"}));
    connect({A, "B"});
    settle();
    EXPECT_EQ(questions.size(), 1U);

    // Gone for longer than the quiet period and back: asked again, and this time loaded.
    connect({A});
    settle();
    answer = true;
    connect({A, "B"});
    settle();
    EXPECT_EQ(questions.size(), 2U);
    EXPECT_EQ(manager->settings->iconSize, 40);
    EXPECT_EQ(feature->counters().loads, 1);
    EXPECT_TRUE(manager->canUndoPresetLoad());
    EXPECT_EQ(noticeTexts().back(),
              "Preset “Desk” was loaded because the connected displays changed. To take it back: "
              "menu bar icon › Presets › “Undo Preset Load”.");
}

TEST_F(PresetSwitchingTest, DisplaysThatChangeDuringTheQuestionVoidTheAnswer) {
    answer = true;
    onQuestion = [this] { connected = {A, "C"}; };
    connect({A, "B"});
    app.time.advance(2.1);
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_EQ(manager->settings->iconSize, 64);
    const int before = evaluations();
    onQuestion = nullptr;
    app.time.advance(1.8);
    EXPECT_EQ(evaluations(), before);
    app.time.advance(0.2);
    EXPECT_EQ(evaluations(), before + 1);
}

TEST_F(PresetSwitchingTest, AutomaticLoadsASavedArrangementAndAsksForAnUnsavedOne) {
    ASSERT_TRUE(
        manager->edit([](DockSettings &s) { s.presetSwitching = PresetSwitching::automatic; }));
    connect({A, "B"});
    settle();
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(manager->settings->iconSize, 40);
    EXPECT_EQ(feature->counters().loads, 1);

    // Unsaved now: asked, even in automatic.
    connect({A});
    settle();
    setIconSize(50);
    connect({A, "B"});
    settle();
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_TRUE(questions[0].unsaved);
    EXPECT_EQ(manager->settings->iconSize, 50);
}

TEST_F(PresetSwitchingTest, AnImportTakesTheDisplaysConnectedThenAsAnswered) {
    ASSERT_TRUE(
        manager->edit([](DockSettings &s) { s.presetSwitching = PresetSwitching::automatic; }));
    settle();
    // Displays A and B, which slot 1 belongs to, came while the import was chosen.
    connect({A, "B"});
    ASSERT_TRUE(feature->isPending());
    DockSettings imported = manager->settings.value();
    imported.iconSize = 70;
    const Bytes bytes = SettingsExport::make(imported, manager->exportedDisplays(),
                                             manager->importFacts().homeDirectory, std::nullopt, {},
                                             "1.0", "direct")
                            .encoded();
    const auto opened = manager->importSession(
        app.temp.write("exports/Setup.json", std::string(bytes.begin(), bytes.end())));
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<ImportSession>>(opened));
    ASSERT_TRUE(std::holds_alternative<ImportReport>(
        manager->applyImport(*std::get<std::shared_ptr<ImportSession>>(opened), {})));
    EXPECT_FALSE(feature->isPending());
    settle();
    EXPECT_EQ(manager->settings->iconSize, 70);
    EXPECT_EQ(feature->counters().loads, 0);
    EXPECT_FALSE(manager->canUndoPresetLoad());
}

TEST_F(PresetSwitchingTest, TurningSwitchingOnRecordsTheDisplaysAndLoadsNothing) {
    ASSERT_TRUE(
        manager->edit([](DockSettings &s) { s.presetSwitching = PresetSwitching::manual; }));
    connected = {A, "B"};
    ASSERT_TRUE(
        manager->edit([](DockSettings &s) { s.presetSwitching = PresetSwitching::automatic; }));
    EXPECT_EQ(MachineState::strings(MachineState::Key::lastEvaluatedDisplaySet),
              DisplaySet::canonical({A, "B"}));
    feature->displaysChanged({});
    settle();
    EXPECT_EQ(manager->settings->iconSize, 64);
    EXPECT_EQ(feature->counters().loads, 0);
}

TEST_F(PresetSwitchingTest, ABusyDockPostponesAndAnEqualArrangementLoadsNothing) {
    ASSERT_FALSE(manager->controllers().empty());
    const auto panel = manager->controllers().begin()->second;
    panel->menuOpen = true;
    answer = true;
    connect({A, "B"});
    app.time.advance(2.1);
    EXPECT_EQ(feature->counters().postponements, 1);
    app.time.advance(1);
    EXPECT_EQ(feature->counters().postponements, 2);
    EXPECT_TRUE(questions.empty());
    panel->menuOpen = false;
    app.time.advance(1);
    EXPECT_EQ(questions.size(), 1U);
    EXPECT_EQ(manager->settings->iconSize, 40);

    // Back to A alone, then the arrangement of slot 1 on screen: nothing to load or ask.
    connect({A});
    settle();
    const std::size_t asked = questions.size();
    connect({A, "B"});
    settle();
    EXPECT_EQ(questions.size(), asked);
}

TEST_F(PresetSwitchingTest, AnAutomatedRunDeclinesAndANewDisplayWaitsForTheDecision) {
    feature->questionHandler = nullptr;
    manager->confirmationHandler = [](const Confirmation &) { return true; };
    connect({A, "B"});
    RebuildPlan plan;
    feature->contribute(plan, {DisplayInfo{.uuid = A}, DisplayInfo{.uuid = "B"}},
                        manager->settings.value());
    EXPECT_EQ(plan.waitingDisplays(),
              (std::map<std::string, HiddenReason>{{"B", HiddenReason::waitingForPreset}}));
    settle();
    EXPECT_EQ(manager->settings->iconSize, 64);
    EXPECT_EQ(feature->counters().questions, 1);
    RebuildPlan after;
    feature->contribute(after, {DisplayInfo{.uuid = A}, DisplayInfo{.uuid = "B"}},
                        manager->settings.value());
    EXPECT_TRUE(after.waitingDisplays().empty());
}

TEST_F(PresetSwitchingTest, AFreshlySavedPresetTakesTheConnectedDisplaysWhenNoneHasThem) {
    connected = {A, "C"};
    ASSERT_TRUE(manager->savePreset(3, "Cafe", true));
    manager->adoptConnectedDisplays(3);
    EXPECT_EQ(manager->settings->preset(3)->displaySets,
              std::vector<std::vector<std::string>>{DisplaySet::canonical({A, "C"})});
    // A set that a preset claims already stays with it.
    connected = {A, "B"};
    ASSERT_TRUE(manager->savePreset(3, "Cafe", false));
    manager->adoptConnectedDisplays(3);
    EXPECT_EQ(manager->settings->preset(3)->displaySets.size(), 1U);
    EXPECT_EQ(manager->settings->presetSlot({A, "B"}), 1);
}

TEST_F(PresetSwitchingTest, AnAutomaticLoadOpensTheItemsOnlyAfterConfirmation) {
    setTargets(1, {DockItem::app("/Applications/Atlas.app")});
    ASSERT_TRUE(
        manager->edit([](DockSettings &s) { s.presetSwitching = PresetSwitching::automatic; }));
    connect({A});
    settle();
    connect({A, "B"});
    settle();
    EXPECT_EQ(manager->settings->iconSize, 40);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(alerts(), std::vector<std::string>{"Open 1 apps?"});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
