// Tab commands through the settings model: applied once to the settings file, unchanged when
// they change nothing, asked first where the plan has a question, refused while read-only, and a
// command planned before another change reported as such.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/tabs/TabCommand.h"
#include "Moorlane/tiles/TabCopy.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;

class SettingsModelTabs : public ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        ASSERT_TRUE(manager->shownContent(dock));
        ASSERT_TRUE(manager->model());
    }
    SettingsModel &model() { return *manager->model(); }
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
    const std::size_t steps = model().undoStepCount();
    model().run(TabCommand::create(), manager->renderContext(dock));
    ASSERT_EQ(shared().tabs.size(), 2u);
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    const auto written = fileBytes();
    ASSERT_TRUE(written);
    EXPECT_NE(std::string(written->begin(), written->end()).find(shared().tabs[1].name),
              std::string::npos);

    const auto outcome = model().perform(TabCommand::rename(shared().tabs[1].name),
                                         manager->renderContext(dock), false);
    EXPECT_EQ(outcome.kind, TabCommandOutcome::Kind::unchanged);
    EXPECT_EQ(model().undoStepCount(), steps + 1);

    // Removing the tab with items asks; declined, nothing changes.
    model().run(TabCommand::select(shared().tabs[0].id), manager->renderContext(dock));
    int asked = 0;
    bool agree = false;
    manager->confirmationHandler = [&](const DockManager::Confirmation &) {
        ++asked;
        return agree;
    };
    model().run(TabCommand::remove(), manager->renderContext(dock));
    EXPECT_EQ(shared().tabs.size(), 2u);
    agree = true;
    model().run(TabCommand::remove(), manager->renderContext(dock));
    EXPECT_EQ(shared().tabs.size(), 1u);
    EXPECT_EQ(asked, 2);
}

// The settings model's undo and redo of a selection: the patch taken back and made again, and
// refused while the settings are read-only.
TEST_F(SettingsModelTabs, ASelectionPatchIsTakenBackAndMadeAgain) {
    model().run(TabCommand::create(), manager->renderContext(dock));
    ASSERT_EQ(shared().tabs.size(), 2u);
    const auto selected = [&] {
        for (const DockConfig &config : manager->settings->docks) {
            if (config.id == dock) {
                return config.selectedSharedTabID;
            }
        }
        return std::optional<Uuid>();
    };
    const TabSelectionPatch patch{.dockID = dock,
                                  .own = false,
                                  .setID = shared().id,
                                  .before = selected(),
                                  .after = shared().tabs[0].id};
    manager->applySelectionPatch(patch, false);
    EXPECT_EQ(selected(), shared().tabs[0].id);
    manager->applySelectionPatch(patch, true);
    EXPECT_EQ(selected(), patch.before);

    manager->enterReadOnly("Read-only for the test.");
    EXPECT_THROW(manager->applySelectionPatch(patch, false), TabCommandRefusal);
    EXPECT_EQ(selected(), patch.before);
}

TEST_F(SettingsModelTabs, AStaleMenuIsReportedAsATabChangedMeanwhile) {
    model().run(TabCommand::create(), manager->renderContext(dock));
    model().run(TabCommand::create(), manager->renderContext(dock));
    ASSERT_EQ(shared().tabs.size(), 3u);
    // A menu built now offers a move to the last place (2); then a tab goes away.
    manager->confirmationHandler = [](const DockManager::Confirmation &) { return true; };
    model().run(TabCommand::remove(), manager->renderContext(dock));
    ASSERT_EQ(shared().tabs.size(), 2u);
    model().run(TabCommand::move(2), manager->renderContext(dock));
    EXPECT_EQ(noticeTexts().back(), "This tab changed in the meantime, so nothing was changed. "
                                    "Look at the tab again, then try once more.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
