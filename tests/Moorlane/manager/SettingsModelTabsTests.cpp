// Tab commands through the settings model: applied once to the settings file, unchanged when
// they change nothing, asked first where the plan has a question, refused while read-only, and a
// command planned before another change reported as such.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/tabs/TabCommand.h"
#include "Moorlane/tiles/TabCopy.h"
#include "core/settings/SettingsEncoding.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;

// Starts each test with one dock on the shared tabs; the tests send commands for that dock and
// read the result back from the manager's settings.
class SettingsModelTabs : public ManagerFixture {
  protected:
    void SetUp() override {
        // The history starts empty: no first switch away from the macOS Dock's list.
        app.withoutSystemDockPreferences();
        dock = startOnSharedTabs();
        ASSERT_TRUE(manager->shownContent(dock));
        // model() dereferences this pointer without a check. A fatal failure in SetUp keeps the
        // test body from running, so the tests can rely on it.
        ASSERT_TRUE(manager->model());
    }
    SettingsModel &model() { return *manager->model(); }
    // Reads through the manager's settings at each call, so a check after a command sees what that
    // command left.
    const DockTabSet &shared() const { return manager->settings->sharedTabs; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const DockTab &tab : shared().tabs) {
            out.push_back(tab.name);
        }
        return out;
    }

    Uuid dock;
};

TEST_F(SettingsModelTabs, AppliedOnceUnchangedOrAskedFirst) {
    // Counts are compared with this baseline, so the test depends only on the steps its own
    // commands add.
    const std::size_t steps = model().undoStepCount();
    model().run(TabCommand::create(), manager->renderContext(dock));
    ASSERT_EQ(shared().tabs.size(), 2u);
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    // The name is looked for in the raw bytes with no time advanced after the command, so the save
    // must be done by the time run returns.
    const auto written = fileBytes();
    ASSERT_TRUE(written);
    EXPECT_NE(std::string(written->begin(), written->end()).find(shared().tabs[1].name),
              std::string::npos);

    // The name passed is the one tabs[1] already has, so there is nothing to change: the outcome
    // says so and no undo step is added. An empty step would make the next undo appear to do
    // nothing.
    const auto outcome = model().perform(TabCommand::rename(shared().tabs[1].name),
                                         manager->renderContext(dock), false);
    EXPECT_EQ(outcome.kind, TabCommandOutcome::Kind::unchanged);
    EXPECT_EQ(model().undoStepCount(), steps + 1);

    // Removing the tab with items asks; declined, nothing changes.
    model().run(TabCommand::select(shared().tabs[0].id), manager->renderContext(dock));
    int asked = 0;
    bool agree = false;
    // The handler captures agree by reference, so one handler declines the first removal and
    // accepts the second. This test does not touch windowIsVisible, and the question goes to the
    // manager's handler.
    manager->confirmationHandler = [&](const DockManager::Confirmation &) {
        ++asked;
        return agree;
    };
    model().run(TabCommand::remove(), manager->renderContext(dock));
    EXPECT_EQ(shared().tabs.size(), 2u);
    agree = true;
    model().run(TabCommand::remove(), manager->renderContext(dock));
    EXPECT_EQ(shared().tabs.size(), 1u);
    // Two runs give two questions: declining once is not remembered as an answer for the next
    // removal.
    EXPECT_EQ(asked, 2);
}

// The settings model's undo and redo of a selection: the patch taken back and made again, and
// refused while the settings are read-only.
TEST_F(SettingsModelTabs, ASelectionPatchIsTakenBackAndMadeAgain) {
    model().run(TabCommand::create(), manager->renderContext(dock));
    ASSERT_EQ(shared().tabs.size(), 2u);
    // Looks the dock up by id at each call. A dock that is missing and a dock without a selection
    // both give an empty optional.
    const auto selected = [&] {
        for (const DockConfig &config : manager->settings->docks) {
            if (config.id == dock) {
                return config.selectedSharedTabID;
            }
        }
        return std::optional<Uuid>();
    };
    // The patch carries both ends of the change, so it can be applied in either direction without
    // looking at the undo history. Here before is whatever creating the tab left selected, and
    // after is the first tab.
    const TabSelectionPatch patch{.dockID = dock,
                                  .own = false,
                                  .setID = shared().id,
                                  .before = selected(),
                                  .after = shared().tabs[0].id};
    // The flag gives the direction: false moves the selection to after, true puts before back.
    manager->applySelectionPatch(patch, false);
    EXPECT_EQ(selected(), shared().tabs[0].id);
    manager->applySelectionPatch(patch, true);
    EXPECT_EQ(selected(), patch.before);

    manager->enterReadOnly("Read-only for the test.");
    // The forward direction is tried because the selection now stands at before, so the check
    // below compares it with the value it had when the patch was refused. The refusal is thrown to
    // the caller here, not turned into an outcome.
    EXPECT_THROW(manager->applySelectionPatch(patch, false), TabCommandRefusal);
    EXPECT_EQ(selected(), patch.before);
}

// The question has two places to go: the model's own confirmation while its window is visible, and
// the manager's handler otherwise. The counter in the handler tells which of them was used.
TEST_F(SettingsModelTabs, AQuestionIsAskedInTheVisibleWindowAndConfirmedIsOneStep) {
    model().run(TabCommand::create(), manager->renderContext(dock));
    model().run(TabCommand::select(shared().tabs[0].id), manager->renderContext(dock));
    int askedByManager = 0;
    manager->confirmationHandler = [&](const DockManager::Confirmation &) {
        ++askedByManager;
        return true;
    };
    bool visible = true;
    // Captured by reference, so the test can close the window later by changing the variable.
    model().windowIsVisible = [&] { return visible; };
    const std::size_t steps = model().undoStepCount();
    // With the window visible, run returns with the question only stored in the model. Both tabs
    // are still there until the stored action is called.
    model().run(TabCommand::remove(), manager->renderContext(dock));
    EXPECT_EQ(askedByManager, 0);
    ASSERT_TRUE(model().confirmation());
    EXPECT_TRUE(model().confirmation()->isDestructive);
    EXPECT_EQ(shared().tabs.size(), 2u);
    model().confirmation()->action();
    EXPECT_EQ(shared().tabs.size(), 1u);
    // Asking adds no step of its own; the removal adds one, however it was confirmed.
    EXPECT_EQ(model().undoStepCount(), steps + 1);

    // With the window closed the manager asks.
    model().setConfirmation(std::nullopt);
    // Undo brings the removed tab back, so there is something to ask about again. The earlier
    // confirmation was cleared first, because a leftover one would make the later check that the
    // model holds none fail.
    ASSERT_TRUE(model().undo());
    visible = false;
    model().run(TabCommand::remove(), manager->renderContext(dock));
    EXPECT_EQ(askedByManager, 1);
    EXPECT_FALSE(model().confirmation());
    EXPECT_EQ(shared().tabs.size(), 1u);
}

TEST_F(SettingsModelTabs, AChosenTabIsUndoneAndOutlivesAnOutsideChange) {
    model().run(TabCommand::create(), manager->renderContext(dock));
    ASSERT_EQ(shared().tabs.size(), 2u);
    const auto selected = [&] { return manager->settings->dock(dock)->selectedSharedTabID; };
    const std::optional<Uuid> before = selected();
    // Takes whichever of the two tabs is not selected, so the command below is a real change no
    // matter which one creating a tab leaves selected.
    const Uuid other = shared().tabs[0].id == before ? shared().tabs[1].id : shared().tabs[0].id;
    model().run(TabCommand::select(other), manager->renderContext(dock));
    ASSERT_EQ(selected(), other);
    // One step for the created tab and one for the choice.
    ASSERT_EQ(model().undoStepCount(), 2U);

    // Another program writes the file: the whole step goes, the tab choice stays undoable.
    DockSettings outside = manager->settings.value();
    outside.iconSize = 70;
    const Bytes bytes = SettingsEncoding::encode(outside);
    writeFile(std::string(bytes.begin(), bytes.end()));
    // Gives the manager time to notice the changed file and reload it; the next line makes sure
    // that it did.
    app.time.advance(0.2);
    ASSERT_EQ(manager->settings->iconSize, 70);
    // Of the two steps only the choice is left. A whole step would put back settings from before
    // the outside change and lose it, while a choice touches nothing but the selection.
    EXPECT_EQ(model().undoStepCount(), 1U);
    ASSERT_TRUE(model().undo());
    // The undo goes back to the earlier tab and leaves the rest as the other program wrote it: the
    // icon size stays 70 and both tabs remain.
    EXPECT_EQ(selected(), before);
    EXPECT_EQ(manager->settings->iconSize, 70);
    EXPECT_EQ(shared().tabs.size(), 2u);
}

TEST_F(SettingsModelTabs, AStaleMenuIsReportedAsATabChangedMeanwhile) {
    model().run(TabCommand::create(), manager->renderContext(dock));
    model().run(TabCommand::create(), manager->renderContext(dock));
    ASSERT_EQ(shared().tabs.size(), 3u);
    // A menu built now offers a move to the last place (2); then a tab goes away.
    manager->confirmationHandler = [](const DockManager::Confirmation &) { return true; };
    model().run(TabCommand::remove(), manager->renderContext(dock));
    ASSERT_EQ(shared().tabs.size(), 2u);
    // Places count from 0. With three tabs the last place was 2; with two left it is 1, so this
    // move no longer fits. Run reports that as a notice instead of moving the tab to the nearest
    // place.
    model().run(TabCommand::move(2), manager->renderContext(dock));
    EXPECT_EQ(noticeTexts().back(), "This tab changed in the meantime, so nothing was changed. "
                                    "Look at the tab again, then try once more.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
