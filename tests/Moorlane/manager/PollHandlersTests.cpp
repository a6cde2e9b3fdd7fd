// The poll handlers of the running manager on the simulated desktop: badge answers, the overlap
// fade, the hover reconciliation, and the polls that reach collaborators through hooks.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/PollScheduler.h"
#include "platform/desktop/Screens.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopWorld.h"
#include "tests/Moorlane/docks/FixedTabStrip.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;
using Poll = PollPlan::Poll;

class PollHandlers : public ManagerFixture {
  protected:
    void SetUp() override {
        // The first dock shows the shared list.
        app.withoutSystemDockPreferences();
        hideSystemDock();
        manager->seams.log = [](const std::string &) {};
    }
    void startShown() {
        start();
        reconcile();
        ASSERT_GT(manager->controllerCount(), 0U);
        panel = manager->controllers().begin()->second;
    }
    void fire(Poll poll) {
        // The scheduler is only read here: firing a poll is what its timer does.
        const_cast<PollScheduler *>(manager->pollScheduler())->fire(poll);
        app.time.runUntilIdle();
    }

    std::shared_ptr<DockPanelController> panel;
};

TEST_F(PollHandlers, ABadgeAnswerRebuildsOnlyWhenItChangesAndNotAfterShutdown) {
    std::vector<std::function<void(std::optional<DockManager::Badges>)>> pending;
    manager->pollHooks.readBadges = [&](auto done) { pending.push_back(std::move(done)); };
    startShown();
    const struct {
        std::optional<DockManager::Badges> answer;
        int newRebuilds;
    } cases[] = {
        {DockManager::Badges{{"org.example.mail", "3"}}, 1},
        {DockManager::Badges{{"org.example.mail", "3"}}, 0},
        {std::nullopt, 0},
        {DockManager::Badges{}, 1},
    };
    for (const auto &c : cases) {
        const int reads = manager->counters().badgeReads;
        fire(Poll::badges);
        EXPECT_EQ(manager->counters().badgeReads, reads + 1);
        ASSERT_FALSE(pending.empty());
        const int rebuilds = manager->counters().rebuilds;
        pending.back()(c.answer);
        app.time.runUntilIdle();
        EXPECT_EQ(manager->counters().rebuilds - rebuilds, c.newRebuilds);
        if (c.answer) {
            EXPECT_EQ(manager->badges(), *c.answer);
        }
    }
    fire(Poll::badges);
    manager->shutdown();
    pending.back()(DockManager::Badges{{"late", "1"}});
    app.time.runUntilIdle();
    EXPECT_TRUE(manager->badges().empty());
}

TEST_F(PollHandlers, ADockThatFadesWhenOverlappedFollowsTheWindowsAboveIt) {
    std::vector<WindowInfo> windows;
    int reads = 0;
    manager->seams.overlapWindowsProvider = [&] {
        ++reads;
        return windows;
    };
    startShown();
    // Without the setting the windows are not even read.
    manager->checkWindowOverlap();
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(panel->overlapsWindow);

    ASSERT_TRUE(manager->edit([](DockSettings &settings) { settings.fadeWhenOverlapped = true; }));
    const double height = app.record->screens->screens().front().frame.size.height;
    const Rect overBar = platform::toListSpace(panel->barFrame, height);
    const struct {
        WindowInfo window;
        bool overlaps;
    } cases[] = {
        {{.layer = 0, .bounds = overBar, .alpha = 1, .ownerPID = 4242}, true},
        // Its own windows, other layers and windows elsewhere never count.
        {{.layer = 0,
          .bounds = overBar,
          .alpha = 1,
          .ownerPID = app.record->processes->currentProcessID()},
         false},
        {{.layer = 25, .bounds = overBar, .alpha = 1, .ownerPID = 4242}, false},
        {{.layer = 0,
          .bounds = {{overBar.maxX() + 10, overBar.minY()}, overBar.size},
          .alpha = 1,
          .ownerPID = 4242},
         false},
    };
    for (const auto &c : cases) {
        windows = {c.window};
        manager->checkWindowOverlap();
        EXPECT_EQ(panel->overlapsWindow, c.overlaps) << ::testing::Message() << c.window.layer;
    }
    // Held back while the screens sleep.
    windows = {cases[0].window};
    const int before = reads;
    manager->handleDisplayLifecycle(DisplayLifecycle::Event::screensSleep);
    manager->checkWindowOverlap();
    EXPECT_EQ(reads, before);
}

TEST_F(PollHandlers, TheHoverReconciliationEndsAMissedExitAndThenStops) {
    startShown();
    ASSERT_TRUE(panel->panel());
    const auto check = [&](Point pointer, bool stillHovered) {
        panel->pointerInside = true;
        manager->updatePollConditions();
        ASSERT_TRUE(manager->pollScheduler()->cadences().contains(Poll::hoverReconcile));
        movePointer(pointer);
        fire(Poll::hoverReconcile);
        EXPECT_EQ(panel->pointerInside, stillHovered)
            << ::testing::Message() << pointer.x << "," << pointer.y;
        // Once nothing is hovered the poll turns itself off.
        const auto &cadences = manager->pollScheduler()->cadences();
        const bool polling =
            cadences.contains(Poll::hoverReconcile) &&
            !std::holds_alternative<PollPlan::Off>(cadences.at(Poll::hoverReconcile));
        EXPECT_EQ(polling, stillHovered);
    };
    // Without pointer regions the whole panel is the dock's.
    const Rect frame = panel->panel()->frame();
    check({frame.midX(), frame.midY()}, true);
    check({frame.maxX() + 50, frame.maxY() + 50}, false);

    // With a permanent tab strip the panel takes the pointer over the bar and the strip only.
    std::optional<testing::FixedTabStrip> strip(std::in_place);
    ASSERT_TRUE(manager->edit([](DockSettings &s) {
        DockTab work;
        work.id = Uuid::random();
        work.name = "Work";
        s.sharedTabs.tabs.push_back(work);
        s.tabStripVisibility = TabStripVisibility::always;
    }));
    strip.reset();
    ASSERT_TRUE(panel->pointerRegions());
    check({panel->barFrame.midX(), panel->barFrame.midY()}, true);
    // Inside the window but outside every region it takes the pointer in.
    const std::optional<Point> through = testing::passThroughPoint(*panel);
    ASSERT_TRUE(through);
    check(*through, false);
}

TEST_F(PollHandlers, AMissedExitFromAMagnifiedBarShrinksThePanelOnlyOnceTheTilesHaveCollapsed) {
    startShown();
    ASSERT_TRUE(panel->panel());
    DockBarView &bar = panel->barView();
    const Point over{panel->barFrame.midX(), panel->barFrame.midY()};
    movePointer(over);
    bar.pointerMoved(over);
    bar.stepAnimations(1);
    ASSERT_GT(bar.magnifyProgress, 0);
    ASSERT_TRUE(panel->isExpanded);
    manager->updatePollConditions();

    // The pointer leaves without the bar hearing it.
    const Rect frame = panel->panel()->frame();
    movePointer({frame.maxX() + 50, frame.maxY() + 50});
    fire(Poll::hoverReconcile);
    EXPECT_FALSE(panel->pointerInside);
    EXPECT_EQ(bar.magnifyTarget, 0);
    // The tiles are still drawn magnified, so the panel keeps the room they take.
    ASSERT_GT(bar.magnifyProgress, 0);
    EXPECT_TRUE(panel->isExpanded);
    bar.stepAnimations(1);
    EXPECT_EQ(bar.magnifyProgress, 0);
    EXPECT_FALSE(panel->isExpanded);
}

TEST_F(PollHandlers, TheAvoidersPollsRunThroughTheirHooks) {
    int frontmostPasses = 0;
    manager->pollHooks.avoiderObserverMissing = [] { return true; };
    manager->pollHooks.pollFrontmostWindow = [&] { ++frontmostPasses; };
    startShown();
    EXPECT_TRUE(manager->pollFacts().avoiderObserverMissing);
    fire(Poll::avoiderFallback);
    EXPECT_EQ(frontmostPasses, 1);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
