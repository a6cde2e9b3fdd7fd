// The dock manager driving window avoidance and make room on the simulated desktop: the zones of
// the shown docks, the notice and the sweep after each rebuild, the fallback poll, a trust
// change, and the full-screen window held beside a dock until the quit puts it back.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/placement/WindowAvoider.h"
#include "Moorlane/systemdock/SystemDock.h"
#include "Moorlane/systemdock/SystemDockControl.h"
#include "core/coexistence/FullScreenRoom.h"
#include "core/coexistence/ReservedAreaPayload.h"
#include "foundation/Coding.h"
#include "platform/sim/SimulatedAXClient.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::DesktopWorld;
using platform::sim::SimulatedWindow;
using testing::ManagerFixture;

// In full screen the macOS Dock keeps its bottom edge: the dock making room sits on the left.
void makeRoomOnTheLeft(DockSettings &settings) {
    // This setting applies to all docks, while the edge belongs to one; front() needs at least one
    // dock in the settings.
    settings.fullScreenBehavior = FullScreenBehavior::makeRoom;
    settings.docks.front().edge = DockEdge::left;
}

// Tests open windows on the simulated desktop, start the manager and then read two things: where
// the windows ended up, and which reserved-area notices were sent. Panel frames count from the
// bottom left, while windows and avoidance zones count from the top left, so a comparison between
// them needs a flip. The window avoider and the macOS Dock control are shared by the whole
// process, which is why setup and teardown switch them explicitly.
class ManagerPlacement : public ManagerFixture {
  protected:
    void SetUp() override {
        SystemDockControl::setEnabled(true);
        // Trust and the running applications are in place before any test starts the manager, so
        // its first look already finds them. macOS lets an application move the windows of others
        // only with this trust.
        app.desktop->change([](DesktopWorld &world) { world.accessibilityTrusted = true; });
        app.desktop->launch(platform::sim::ownApplication());
        app.desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
        hideSystemDock();
        // The macOS Dock's own hiding is not what these tests are about.
        manager->seams.setSystemDockHidden = [](bool) {};
        // Subscribed before the start, so the very first notice is caught and the counts in the
        // tests begin at zero.
        listening = app.desktop->observe(
            std::string(ReservedAreaPayload::changedName),
            [this](const platform::DistributedNote &note) { notices.push_back(note); });
    }
    void TearDown() override {
        // The manager stops before the shared parts are reset beneath it. Some tests have already
        // shut it down, so this may be the second call.
        manager->shutdown();
        WindowAvoider::stop();
        WindowAvoider::clearSweepSignature();
        SystemDockControl::setEnabled(false);
        SystemDock::reset();
        app.time.runUntilIdle();
    }
    void startDocks() {
        start();
        reconcile();
        // A fatal failure here leaves only this helper; the calling test goes on.
        ASSERT_GT(manager->controllerCount(), 0u);
    }
    std::shared_ptr<DockPanelController> firstPanel() const {
        // at() throws if the first dock has no panel, so the docks must have been started and
        // reconciled.
        return manager->controllers().at(manager->settings->docks.front().id);
    }
    Rect frameOf(std::uint32_t number) const {
        for (const SimulatedWindow &window : app.desktop->world()->windows) {
            if (window.number == number) {
                return window.bounds;
            }
        }
        // An unknown number gives an empty rectangle, so a window that has gone shows up as a
        // failed comparison.
        return {};
    }
    SimulatedWindow windowNumbered(std::uint32_t number) const {
        for (const SimulatedWindow &window : app.desktop->world()->windows) {
            if (window.number == number) {
                return window;
            }
        }
        return {};
    }
    // Rebuilt at once.
    void change(const std::function<void(DockSettings &)> &edit) {
        ASSERT_TRUE(manager->edit(edit));
        app.time.advance(0.5);
    }
    std::vector<platform::DistributedNote> notices;
    // Declared after notices and so destroyed before it: no note can arrive for a vector that is
    // already gone.
    platform::Subscription listening;
};

TEST_F(ManagerPlacement, ZonesComeOnlyFromShownDocksThatNeitherParkNorFloat) {
    startDocks();
    const auto panel = firstPanel();
    const double height = app.desktop->world()->firstScreenHeight();
    const std::vector<ReservedZone> zones = manager->avoidanceZones();
    ASSERT_EQ(zones.size(), 1u);
    // The flip turns bottom-left into top-left coordinates: at height 900, a bar from 10 to 70
    // above the bottom becomes 830 to 890 from the top.
    EXPECT_EQ(zones[0].bar, panel->barFrame.flippedIn(height));
    EXPECT_EQ(zones[0].zone, panel->baseFrame.flippedIn(height));
    EXPECT_EQ(zones[0].display, (Rect{{0, 0}, {1440, 900}}));
    EXPECT_EQ(zones[0].edge, manager->settings->docks.front().edge);

    change([](DockSettings &s) { s.docks.front().autohide = true; });
    EXPECT_TRUE(manager->avoidanceZones().empty()) << "parks";
    change([](DockSettings &s) {
        // Hiding is switched off again, so the empty result can come only from the floating.
        s.docks.front().autohide = false;
        s.docks.front().floating = DockFloat(0.5, 0.5);
    });
    EXPECT_TRUE(manager->avoidanceZones().empty()) << "floats";
    ASSERT_FALSE(notices.empty());
    const auto last = decodeValue<ReservedAreaPayload>(parseDocument(*notices.back().object));
    ASSERT_EQ(last.displays.size(), 1u);
    // The display stays listed with zero insets, which tells listeners that the space is free
    // again.
    EXPECT_EQ(last.displays[0].insets, ReservedAreaPayload::Insets{});
}

TEST_F(ManagerPlacement, EachRebuildPublishesWhatChangedAndSweepsWhenTheBarsMoved) {
    const std::uint32_t window = app.desktop->openWindow(
        {.pid = 42, .bounds = {{100, 24}, {1000, 876}}, .title = std::string("W")});
    startDocks();
    ASSERT_TRUE(WindowAvoider::isStarted());
    ASSERT_EQ(notices.size(), 1u);
    const auto first = decodeValue<ReservedAreaPayload>(parseDocument(*notices[0].object));
    EXPECT_TRUE(first.enabled);
    const Rect bar = manager->avoidanceZones().at(0).bar;
    // The inset is measured up from the bottom of the screen: a bar whose top is at 830 would give
    // 70 plus the gap.
    EXPECT_EQ(first.displays.at(0).insets.bottom, 900 - bar.minY() + WindowAvoider::noticeGap);
    EXPECT_EQ(frameOf(window).maxY(), bar.minY() - 4) << "swept clear of the bar";

    manager->rebuildPanels();
    EXPECT_EQ(notices.size(), 1u) << "nothing changed";
    // Put back by the user: no sweep until the bars change or the trust does.
    app.desktop->editWindow(window, [](DesktopWorld &world, std::size_t at) {
        world.windows[at].bounds = {{100, 24}, {1000, 876}};
    });
    manager->rebuildPanels();
    // The bars are where they were at the last sweep, so this rebuild leaves the window under the
    // bar.
    EXPECT_EQ(frameOf(window).maxY(), 900);
    // A trust change sweeps again even though no bar has moved.
    manager->trustDidChange();
    app.time.advance(0.5);
    EXPECT_EQ(frameOf(window).maxY(), bar.minY() - 4);

    change([](DockSettings &s) { s.keepWindowsClear = false; });
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_FALSE(decodeValue<ReservedAreaPayload>(parseDocument(*notices[1].object)).enabled);
    manager->shutdown();
    EXPECT_FALSE(WindowAvoider::isStarted());
    EXPECT_EQ(notices.size(), 2u) << "the last notice was not enabled";
}

TEST_F(ManagerPlacement, AFailedObserverIsReplacedByTheTwoSecondPoll) {
    const std::uint32_t window = app.desktop->openWindow({.pid = 42,
                                                          .bounds = {{100, 100}, {1000, 600}},
                                                          .title = std::string("W"),
                                                          .focused = true});
    // Scripted before the start, so the manager's attempt to watch this application for new
    // windows is refused. The window itself begins clear of the bar, ending at y 700.
    app.desktop->script().add({.seam = "ax", .name = "AXWindowCreated", .pid = 42, .refuse = true});
    startDocks();
    app.desktop->activate(42);
    app.time.advance(0.5);
    ASSERT_TRUE(WindowAvoider::observerMissing());
    // The application grows its window over the dock after the first look.
    app.desktop->editWindow(window, [](DesktopWorld &world, std::size_t at) {
        world.windows[at].bounds = {{100, 24}, {1000, 876}};
    });
    const double bottom = manager->avoidanceZones().at(0).bar.minY() - 4;
    // Longer than the two-second interval, so at least one poll falls within it.
    app.time.advance(2.6);
    EXPECT_EQ(frameOf(window).maxY(), bottom);
}

TEST_F(ManagerPlacement, AFullScreenWindowIsFittedBesideAMakeRoomDockAndPutBackAtTheQuit) {
    const std::uint32_t window =
        app.desktop->openWindow({.pid = 42,
                                 .bounds = {{0, 0}, {1440, 900}},
                                 .title = std::string("F"),
                                 .fullScreen = true,
                                 .windowedBounds = Rect{{300, 200}, {500, 400}}});
    start();
    // Edited before the displays are reconciled, so the first panels are already built on the left
    // edge.
    ASSERT_TRUE(manager->edit([](DockSettings &s) { makeRoomOnTheLeft(s); }));
    reconcile();
    ASSERT_EQ(manager->makeRoom().rooms().size(), 1u);
    EXPECT_FALSE(windowNumbered(window).fullScreen);
    // Making room takes two steps. By now the window has left full screen and is back at its
    // windowed bounds; it is fitted beside the dock only in the time that follows.
    EXPECT_EQ(windowNumbered(window).bounds, (Rect{{300, 200}, {500, 400}}));
    app.time.advance(1.5);
    const platform::ScreenRecord screen = app.record->screens->screens().at(0);
    const std::vector<DockGeometry::Footprint> bars{firstPanel()->footprint()};
    // The expected frame is worked out from the visible screen area and the panel's real
    // footprint, then flipped to window coordinates for the comparison.
    const auto target = FullScreenRoom::windowFrame(screen.visibleFrame, bars);
    ASSERT_TRUE(target);
    const Rect fitted = windowNumbered(window).bounds;
    EXPECT_EQ(fitted, FullScreenRoom::windowServerRect(*target, screen.frame.height()));
    EXPECT_EQ(manager->makeRoom().rooms().begin()->second.frame, fitted);

    manager->shutdown();
    // Full screen is back as soon as shutdown() returns, without any further time.
    EXPECT_TRUE(windowNumbered(window).fullScreen);
    EXPECT_TRUE(manager->makeRoom().rooms().empty());
}

TEST_F(ManagerPlacement, ARelaunchWithItsFallbackLeavesTheFittedWindowAlone) {
    const std::uint32_t window = app.desktop->openWindow({.pid = 42,
                                                          .bounds = {{0, 0}, {1440, 900}},
                                                          .title = std::string("F"),
                                                          .fullScreen = true});
    start();
    ASSERT_TRUE(manager->edit([](DockSettings &s) { makeRoomOnTheLeft(s); }));
    reconcile();
    // Lets the fitting finish, so the shutdown meets a window that is really being held.
    app.time.advance(1.5);
    ASSERT_EQ(manager->makeRoom().rooms().size(), 1u);
    manager->isRelaunching = true;
    // With a relaunch under way and this call answering true, the shutdown drops its rooms but
    // does not send the window back to full screen, as a plain quit does.
    manager->startRelaunchFallback = [] { return true; };
    manager->shutdown();
    EXPECT_FALSE(windowNumbered(window).fullScreen);
    EXPECT_TRUE(manager->makeRoom().rooms().empty());
}

TEST_F(ManagerPlacement, ADisplayThatGoesTakesItsRoomWithoutTouchingTheWindow) {
    app.desktop->change([](DesktopWorld &world) {
        world.displays.push_back({.id = 2,
                                  .uuid = std::string("D2"),
                                  .name = "Second",
                                  .frame = {{1440, 0}, {1280, 800}}});
    });
    const std::uint32_t window = app.desktop->openWindow({.pid = 42,
                                                          .bounds = {{1440, 0}, {1280, 800}},
                                                          .title = std::string("F"),
                                                          .fullScreen = true});
    start();
    ASSERT_TRUE(manager->edit([](DockSettings &s) {
        makeRoomOnTheLeft(s);
        // Copied after makeRoomOnTheLeft, so the second dock inherits the left edge. It needs an
        // ID of its own because panels are looked up by dock ID.
        DockConfig side = s.docks.front();
        side.id = Uuid::random();
        side.displayUUID = "D2";
        s.docks.push_back(side);
    }));
    reconcile();
    app.time.advance(1.5);
    // Rooms are keyed by the UUID of their display.
    ASSERT_TRUE(manager->makeRoom().rooms().contains("D2"));
    const Rect fitted = windowNumbered(window).bounds;

    // The second display was added last, so pop_back removes exactly that one.
    app.desktop->change([](DesktopWorld &world) { world.displays.pop_back(); });
    reconcile();
    EXPECT_TRUE(manager->makeRoom().rooms().empty());
    EXPECT_FALSE(windowNumbered(window).fullScreen);
    // The room is forgotten, but the window keeps its fitted frame and is not returned to full
    // screen.
    EXPECT_EQ(windowNumbered(window).bounds, fitted);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
