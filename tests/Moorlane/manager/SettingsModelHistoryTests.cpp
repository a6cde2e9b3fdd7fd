// The settings model's shared history of whole settings: edits recorded as the manager applies
// them, a run of steps taken back and made again only when it leads exactly from one state to the
// other, continuing gestures merged until sealed, a new edit dropping what could be redone, and
// at most 60 entries kept.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;

class SettingsHistory : public ManagerFixture {
  protected:
    void SetUp() override {
        start();
        reconcile();
        ASSERT_TRUE(manager->model());
        states.push_back(manager->settings.value());
    }
    SettingsModel &model() { return *manager->model(); }
    // An edit by the user to the icon size, and the settings it reached.
    void resize(double size) {
        ASSERT_TRUE(manager->edit([size](DockSettings &s) { s.iconSize = size; }));
        states.push_back(manager->settings.value());
    }
    double size() const { return manager->settings->iconSize; }

    std::vector<DockSettings> states;
};

TEST_F(SettingsHistory, StepsAreTakenBackAndMadeAgainThroughTheManager) {
    const double original = size();
    resize(40);
    resize(50);
    resize(60);
    ASSERT_EQ(model().undoStepCount(), 3U);

    // Two steps back, as one request, reach the file too.
    EXPECT_TRUE(model().undoSteps(states[1], states[3]));
    EXPECT_EQ(size(), 40);
    EXPECT_EQ(model().undoStepCount(), 1U);
    EXPECT_EQ(model().redoStepCount(), 2U);
    const auto written = fileBytes();
    ASSERT_TRUE(written);
    EXPECT_EQ(manager->lastSavedData(), written);

    EXPECT_TRUE(model().redoSteps(states[1], states[2]));
    EXPECT_EQ(size(), 50);
    EXPECT_TRUE(model().undoSteps(states[0], states[2]));
    EXPECT_EQ(size(), original);
    EXPECT_EQ(model().undoStepCount(), 0U);
    EXPECT_EQ(model().redoStepCount(), 3U);

    // A new edit leaves nothing to redo.
    resize(70);
    EXPECT_EQ(model().redoStepCount(), 0U);
    EXPECT_FALSE(model().redoSteps(states[0], states[1]));
    EXPECT_EQ(size(), 70);
}

// Each refusal leaves the settings and both histories as they were.
TEST_F(SettingsHistory, ARunThatDoesNotLeadExactlyThereIsRefused) {
    resize(40);
    resize(50);
    struct Case {
        const char *name;
        std::size_t from;
        std::size_t to;
    };
    // The current settings are not `to`; `from` is not on the way back (a state never reached,
    // and the current one itself).
    DockSettings elsewhere = states[2];
    elsewhere.iconSize = 99;
    for (const Case &c :
         {Case{"not current", 0, 1}, Case{"not reached", 3, 2}, Case{"no step", 2, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.name);
        const DockSettings &from = c.from < states.size() ? states[c.from] : elsewhere;
        EXPECT_FALSE(model().undoSteps(from, states[c.to]));
        EXPECT_EQ(size(), 50);
        EXPECT_EQ(model().undoStepCount(), 2U);
        EXPECT_EQ(model().redoStepCount(), 0U);
    }
    EXPECT_FALSE(model().redoSteps(states[2], states[1]));

    // A change the user did not make breaks the chain: the newest entry no longer ends at the
    // current settings.
    DockSettings automatic = manager->settings.value();
    automatic.iconSize = 55;
    manager->applyChecked(automatic, true, SettingsChange::automatic);
    EXPECT_FALSE(model().undoSteps(states[1], manager->settings.value()));
    EXPECT_FALSE(model().undoSteps(states[1], states[2]));
    EXPECT_EQ(size(), 55);
}

TEST_F(SettingsHistory, AContinuingGestureIsOneEntryUntilSealed) {
    DockSettings a = manager->settings.value();
    DockSettings b = a;
    b.iconSize = 40;
    DockSettings c = a;
    c.iconSize = 50;
    model().managerApplied(a, b, SettingsChange::edit, true);
    model().managerApplied(b, c, SettingsChange::edit, true);
    EXPECT_EQ(model().undoStepCount(), 1U);
    model().sealLastStep();
    model().managerApplied(c, b, SettingsChange::edit, true);
    EXPECT_EQ(model().undoStepCount(), 2U);
    // Automatic changes are not steps and drop the whole-settings steps before them; plain
    // edits never merge.
    model().managerApplied(b, c, SettingsChange::automatic, true);
    EXPECT_EQ(model().undoStepCount(), 0U);
    model().managerApplied(c, b, SettingsChange::edit, true);
    model().managerApplied(b, a, SettingsChange::edit, false);
    model().managerApplied(a, b, SettingsChange::edit, false);
    EXPECT_EQ(model().undoStepCount(), 3U);
    model().endInteractionsForReadOnly();
    EXPECT_EQ(model().undoStepCount(), 0U);
    // Sealing an empty history does nothing.
    model().sealLastStep();
    EXPECT_EQ(model().undoStepCount(), 0U);
}

TEST_F(SettingsHistory, AtMostSixtyEntriesAreKept) {
    // 64 recorded edits that end at the current settings.
    std::vector<DockSettings> chain(65, manager->settings.value());
    for (std::size_t i = 0; i < 64; ++i) {
        chain[i].iconSize = 60 + static_cast<double>(i);
    }
    for (std::size_t i = 0; i < 64; ++i) {
        model().managerApplied(chain[i], chain[i + 1], SettingsChange::edit, false);
    }
    EXPECT_EQ(model().undoStepCount(), SettingsModel::historyLimit);
    // The oldest four are forgotten: their before-states can no longer be reached.
    EXPECT_FALSE(model().undoSteps(chain[0], chain[64]));
    EXPECT_FALSE(model().undoSteps(chain[3], chain[64]));
    EXPECT_TRUE(model().undoSteps(chain[62], chain[64]));
    EXPECT_EQ(size(), 122);
    EXPECT_EQ(model().undoStepCount(), SettingsModel::historyLimit - 2);
}

// The model's own funnel reaches the manager through its backend: one merged step, undone and
// made again with the spoken toast, a replacement under the raised depth, and an outside change
// that drops the whole steps.
TEST_F(SettingsHistory, TheModelsFunnelChangesTheManagersSettings) {
    const double start = size();
    const MergeKey key = MergeKey::text(SettingsFieldKeys::iconSize);
    model().mutate(key, [](DockSettings &s) { s.iconSize = 60; });
    model().mutate(key, [](DockSettings &s) { s.iconSize = 70; });
    EXPECT_EQ(size(), 70);
    EXPECT_EQ(model().undoStepCount(), 1U);
    ASSERT_TRUE(model().undo());
    EXPECT_EQ(size(), start);
    EXPECT_EQ(manager->lastAnnouncement(), "Change undone Press Shift-Command-Z to redo.");
    ASSERT_TRUE(model().redo());
    EXPECT_EQ(size(), 70);

    EXPECT_TRUE(model().replaceSettings("Loaded", [this] {
        EXPECT_EQ(manager->replacementDepth(), 1);
        EXPECT_TRUE(manager->edit([](DockSettings &s) { s.iconSize = 44; }));
    }));
    EXPECT_EQ(manager->replacementDepth(), 0);
    EXPECT_EQ(model().applied().back().change, SettingsChange::replacement);
    EXPECT_EQ(model().undoStepCount(), 2U);
    ASSERT_TRUE(model().toast());
    EXPECT_EQ(model().toast()->text, "Loaded");

    DockSettings outside = manager->settings.value();
    outside.iconSize = 55;
    manager->applyChecked(outside, false, SettingsChange::external);
    EXPECT_EQ(model().undoStepCount(), 0U);
    EXPECT_FALSE(model().undo());
    EXPECT_EQ(size(), 55);
    model().endInteractionsForReadOnly();
    EXPECT_FALSE(model().toast());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
