// Reports and read-only mode: the notice log's limit, where a notice flashes, the beep and the
// announcement, the first read-only reason winning, and refusals that repeat quietly only while
// the same notice still shows.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;

class Reports : public ManagerFixture {
  protected:
    void SetUp() override {
        manager->seams.beep = [this] { ++beeps; };
        manager->seams.postAnnouncement = [this](const std::string &text) {
            spoken.push_back(text);
        };
    }
    int beeps = 0;
    std::vector<std::string> spoken;
};

TEST_F(Reports, TheLogKeepsTheLastTwentyAndEachReportBeepsOnlyWhenAsked) {
    start();
    const std::size_t before = manager->noticeLog->size();
    for (int index = 0; index < 21; ++index) {
        manager->report("notice " + std::to_string(index), std::nullopt, index % 2 == 0);
    }
    EXPECT_EQ(manager->noticeLog->size(), DockManager::noticeLogLimit);
    EXPECT_EQ(manager->noticeLog->back().text, "notice 20");
    EXPECT_EQ(manager->noticeLog->front().text,
              "notice " + std::to_string(21 - DockManager::noticeLogLimit));
    EXPECT_EQ(manager->notice.value(), "notice 20");
    EXPECT_EQ(beeps, 11);
    EXPECT_EQ(spoken.size(), 21 + before);
    // Without a dock on screen it is still kept, beeped and spoken.
    EXPECT_EQ(manager->controllerCount(), 0U);
}

TEST_F(Reports, ANoticeForADockNotShownFlashesOnTheFirstShownDock) {
    hideSystemDock();
    start();
    reconcile();
    ASSERT_GT(manager->controllerCount(), 0U);
    const Uuid first = manager->settings->docks.front().id;
    manager->report("Could not open “Atlas”.", Uuid(), false);
    EXPECT_TRUE(manager->controller(first)->flashing);
    EXPECT_EQ(beeps, 0);
    manager->announce("Docks hidden");
    manager->announce("Docks hidden");
    EXPECT_EQ(manager->lastAnnouncement(), "Docks hidden");
    EXPECT_EQ(std::count(spoken.begin(), spoken.end(), "Docks hidden"), 2);
    EXPECT_NE(manager->notice.value(), "Docks hidden");
}

TEST_F(Reports, TheFirstReadOnlyReasonWinsAndAlreadyEndsKeyFocus) {
    start();
    manager->keyFocus().push("edit");
    manager->enterReadOnly("first reason");
    EXPECT_FALSE(manager->keyFocus().isHeld());
    EXPECT_EQ(beeps, 1);
    manager->enterReadOnly("second reason");
    EXPECT_EQ(manager->readOnlyReason(), "first reason");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(manager->model()->readOnlyEndings(), 1);
}

TEST_F(Reports, ARepeatedRefusalIsQuietOnlyWhileTheSameNoticeShows) {
    start();
    manager->enterReadOnly("The file is from a later version.");
    const int afterEntering = beeps;
    const double iconSize = manager->settings->iconSize;
    const auto refuse = [this] {
        return manager->edit([](DockSettings &settings) { settings.iconSize += 1; });
    };
    EXPECT_FALSE(refuse());
    const std::string shown = manager->notice.value().value_or("");
    EXPECT_EQ(shown, "Nothing was changed: the settings can only be read right now. The file is "
                     "from a later version.");
    EXPECT_EQ(beeps, afterEntering + 1);
    EXPECT_FALSE(refuse());
    EXPECT_EQ(beeps, afterEntering + 1);

    // Once the notice has gone, the next refusal is told again.
    app.time.advance(DockPanelController::flashDuration(shown) + 0.1);
    EXPECT_FALSE(refuse());
    EXPECT_EQ(beeps, afterEntering + 2);
    EXPECT_EQ(manager->settings->iconSize, iconSize);
}

TEST_F(Reports, TheOverflowReasonIsShownAlone) {
    start();
    manager->refuseWhileReadOnly(DockManager::overflowReason());
    EXPECT_EQ(manager->notice.value(), DockManager::overflowReason());
}

TEST(ReportTexts, EveryCoexistenceReasonHasItsOwnExplanation) {
    // The texts are looked up in the application's text bundle.
    const SimulatedApplication app;
    std::set<std::string> texts;
    for (const Coexistence::Reason reason : Coexistence::allReasons) {
        const std::string text = DockManager::text(reason);
        EXPECT_FALSE(text.empty());
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), Coexistence::allReasons.size());
    EXPECT_EQ(DockManager::text(Coexistence::Reason::userKeepsSystemDock),
              "The macOS Dock keeps its place. Moorlane shows no dock where the macOS Dock is or "
              "slides in.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
