// Placing a launched application's new windows on the simulated desktop with virtual time: the
// geometry that keeps a window's relative place, which windows count and which are new, the
// timer's life, the runtime switch that ends all of it, and waiting for a window to show.
#include "Moorlane/placement/WindowPlacement.h"

#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/Displays.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/SimulatedAXClient.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/catalog/WindowTestFacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::AXElement;
using platform::sim::DesktopWorld;
using platform::sim::SimulatedAXClient;
using platform::sim::SimulatedWindow;
namespace placement = WindowPlacement;

// A window's place is its share of the free room on each axis. Far right: (1040 - 0) / (1440 -
// 400) = 1, so x = 1440 + 1 × (1280 - 400) = 2320. Its y share is 75 / 575 of the new 475, which
// gives 86.96 and rounds to 87. Shares are held between 0 and 1, and a size is cut to the new area
// but never enlarged.
TEST(PlacedFrame, KeepsTheSharesOfFreeRoomAndNeverGrows) {
    struct Case {
        const char *what;
        Rect frame, source, into, expected;
    };
    const Rect oldArea{{0, 25}, {1440, 875}};
    const Rect newArea{{1440, 25}, {1280, 775}};
    const Case cases[] = {
        {"larger than the new area",
         {{0, 25}, {1600, 900}},
         oldArea,
         newArea,
         {{1440, 25}, {1280, 775}}},
        {"far right stays far right",
         {{1040, 100}, {400, 300}},
         oldArea,
         newArea,
         {{2320, 25 + 475.0 * 75 / 575}, {400, 300}}},
        {"left edge stays at the left edge",
         {{0, 25}, {400, 300}},
         oldArea,
         newArea,
         {{1440, 25}, {400, 300}}},
        {"beyond the source's edge counts as the edge",
         {{-50, -10}, {400, 300}},
         oldArea,
         newArea,
         {{1440, 25}, {400, 300}}},
        {"centred stays centred",
         {{520, 312.5}, {400, 300}},
         oldArea,
         newArea,
         {{1440 + 440, 25 + 238}, {400, 300}}},
        // Halves round away from zero, also below zero.
        {"half above zero",
         {{0, 0}, {100, 100}},
         {{0, 0}, {100, 100}},
         {{0, 0}, {101, 101}},
         {{1, 1}, {100, 100}}},
        {"half below zero",
         {{0, 0}, {100, 100}},
         {{0, 0}, {100, 100}},
         {{-101, -101}, {101, 101}},
         {{-101, -101}, {100, 100}}},
    };
    for (const Case &c : cases) {
        const Rect placed = placement::placedFrame(c.frame, c.source, c.into);
        // Only the origin is rounded. In the last two cases the source has no free room and the
        // window is centred in the single spare point: 0.5 becomes 1, and -101 + 0.5 = -100.5
        // becomes -101.
        const Rect expected{{std::round(c.expected.origin.x), std::round(c.expected.origin.y)},
                            c.expected.size};
        EXPECT_EQ(placed, expected) << c.what;
    }
}

// A reference is text with the prefix ax, the process and the window number. Reading it back has
// to use up the whole text, so a missing number, a trailing letter or another prefix yields no
// element instead of a wrong window.
TEST(PlacedFrame, ReferencesCarryAnElementAndRefuseAnythingElse) {
    const AXElement window{42, 7};
    EXPECT_EQ(placement::element(placement::reference(window)), window);
    for (const std::string bad :
         {"", "ax:", "ax:42", "ax:42:", "ax:42:7x", "helper:42:7", "ax:x:7"}) {
        EXPECT_FALSE(placement::element(bad)) << bad;
    }
}

// The second display lies directly right of the first, so a window whose left edge is at 1440 or
// beyond is on it. Both visible areas start at y 25, and placements are measured against these,
// not against the full frames.
DesktopWorld twoDisplays() {
    DesktopWorld world = DesktopWorld::standard();
    world.displays.front().frame = {{0, 0}, {1440, 900}};
    world.displays.front().visibleFrame = Rect{{0, 25}, {1440, 875}};
    world.displays.push_back({.id = 2,
                              .uuid = std::string("D2"),
                              .name = "Second",
                              .frame = {{1440, 0}, {1280, 800}},
                              .visibleFrame = Rect{{1440, 25}, {1280, 775}}});
    world.accessibilityTrusted = true;
    return world;
}

// Placements, the runtime switch and the misfit handler live outside the fixture, so SetUp turns
// them on for one test and TearDown must end them all.
struct Placement : ::testing::Test {
    SimulatedApplication sim{twoDisplays()};
    SimulatedAXClient &ax = static_cast<SimulatedAXClient &>(*sim.record->ax);
    RuntimeEnvironment savedEnvironment = AppEnvironment::current();
    std::shared_ptr<platform::RunningApplication> app;
    DisplayInfo second;
    std::vector<std::int32_t> misfits;

    void SetUp() override {
        sim.desktop->launch(platform::sim::ownApplication());
        app = sim.desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
        AppEnvironment::setCurrent(RuntimeEnvironment(windowsInProcess()));
        const auto screens = sim.record->screens->screens();
        // Stops here when a display is missing, since the next line reads the second entry. A
        // fatal failure in SetUp also keeps the test body from running.
        ASSERT_EQ(screens.size(), 2u);
        second = {.uuid = "D2", .name = "Second", .screen = screens[1], .displayID = 2};
        // The handler captures the fixture. It has to be cleared in TearDown, or a later call
        // would reach an object that is gone.
        placement::misfitHandler() = [this](const placement::Application &application) {
            misfits.push_back(application->pid());
        };
        placement::setRuntimeAccess(true);
    }
    void TearDown() override {
        // Turning access off first ends the running placements and waits, so the queue that is run
        // out afterwards moves no more windows and calls no test's callback.
        placement::setRuntimeAccess(false);
        placement::misfitHandler() = nullptr;
        sim.time.runUntilIdle();
        AppEnvironment::setCurrent(savedEnvironment);
    }
    // Passing no subrole opens a window that has none, which is different from leaving the
    // argument out: that gives a standard window.
    std::uint32_t open(Rect bounds, std::optional<std::string> subrole = "AXStandardWindow",
                       bool minimized = false) {
        return sim.desktop->openWindow({.pid = 42,
                                        .bounds = bounds,
                                        .title = std::string("W"),
                                        .minimized = minimized,
                                        .subrole = std::move(subrole)});
    }
    AXElement element(std::uint32_t number) const {
        return SimulatedAXClient::windowElement(42, number);
    }
    Rect bounds(std::uint32_t number) const {
        for (const SimulatedWindow &window : sim.desktop->world()->windows) {
            if (window.number == number) {
                return window.bounds;
            }
        }
        // A missing window is reported as a failure of its own, so an empty frame cannot pass for
        // a real position.
        ADD_FAILURE() << "no window " << number;
        return {};
    }
};

TEST_F(Placement, CountsStandardWindowsAndDialogsAndSortsTheSnapshot) {
    const auto plain = open({{100, 100}, {400, 300}});
    const auto dialog = open({{100, 100}, {400, 300}}, "AXDialog");
    open({{100, 100}, {400, 300}}, "AXFloatingWindow");
    open({{100, 100}, {400, 300}}, std::nullopt);
    const auto minimized = open({{100, 100}, {400, 300}}, "AXStandardWindow", true);
    const auto counted = placement::axWindows(42);
    // Five windows are open and three count: the plain one, the dialog and the minimised one. The
    // floating window and the one without a subrole are left out.
    EXPECT_EQ(counted.size(), 3u);
    const auto snapshot = placement::windowSnapshot(app);
    EXPECT_FALSE(snapshot.unknown);
    EXPECT_EQ(snapshot.minimized, std::vector<AXElement>{element(minimized)});
    ASSERT_EQ(snapshot.visible.size(), 2u);
    // The order among visible windows is not promised, so each one is looked for in both places.
    EXPECT_TRUE(snapshot.visible[0] == element(plain) || snapshot.visible[1] == element(plain));
    EXPECT_TRUE(snapshot.visible[0] == element(dialog) || snapshot.visible[1] == element(dialog));

    // No application, or access off: nothing, and nothing unknown either.
    EXPECT_EQ(placement::windowSnapshot(nullptr).existing().size(), 0u);
    placement::setRuntimeAccess(false);
    EXPECT_TRUE(placement::axWindows(42).empty());
    EXPECT_FALSE(placement::windowSnapshot(app).unknown);
    EXPECT_TRUE(placement::windowSnapshot(app).existing().empty());
}

TEST_F(Placement, AnUnreadableListMakesTheSnapshotUnknownNotEmpty) {
    open({{100, 100}, {400, 300}});
    // Refuses the window list itself. Taking this for an empty list would make every window look
    // new and move all of them, so the snapshot says that it does not know.
    sim.desktop->script().add({.seam = "ax", .name = "AXWindows", .pid = 42, .refuse = true});
    const auto snapshot = placement::windowSnapshot(app);
    EXPECT_TRUE(snapshot.unknown);
    EXPECT_TRUE(snapshot.existing().empty());
}

TEST_F(Placement, MovesOnlyNewWindowsOnceKeepingTheirRelativePlace) {
    const auto before = open({{1040, 100}, {400, 300}});
    const auto snapshot = placement::windowSnapshot(app);
    // The second argument holds the windows to leave alone and the third tells whether that list
    // is unknown. The window opened before the snapshot is therefore never touched, although it
    // lies on the wrong display.
    placement::placeNewWindows(app, snapshot.existing(), false, second);
    sim.time.advance(0.5);
    const auto fresh = open({{1040, 100}, {400, 300}});
    // New as well, but already on the target display at x 1500, so it keeps its place there.
    const auto alreadyThere = open({{1500, 100}, {400, 300}});
    sim.time.advance(0.2);
    EXPECT_EQ(bounds(before), (Rect{{1040, 100}, {400, 300}}));
    EXPECT_EQ(bounds(fresh),
              placement::placedFrame({{1040, 100}, {400, 300}}, {{0, 25}, {1440, 875}},
                                     {{1440, 25}, {1280, 775}}));
    // Checked with a plain number too, because the comparison above gets its expected value from
    // placedFrame itself: 1440 + (1280 - 400) = 2320.
    EXPECT_EQ(bounds(fresh).minX(), 2320);
    EXPECT_EQ(bounds(alreadyThere), (Rect{{1500, 100}, {400, 300}}));
    // A moved window is tried once: put back by hand, it stays.
    sim.desktop->editWindow(fresh, [](DesktopWorld &world, std::size_t at) {
        // The window is back on the first display while the timer still runs. Each window is moved
        // only once, so the user's own choice is not undone.
        world.windows[at].bounds.origin = {10, 100};
    });
    sim.time.advance(0.5);
    EXPECT_EQ(bounds(fresh).origin, (Point{10, 100}));
    // The timer ends 1.5 s after the last move; a window already on the display does not count.
    // Moved at the tick of 0.6 s: still looking at 2.0 s, done by 2.3 s.
    sim.time.advance(0.8);
    EXPECT_EQ(placement::runningPlacements(), 1u);
    sim.time.advance(0.3);
    EXPECT_EQ(placement::runningPlacements(), 0u);
    // Opened after the timer ended, so it stays where its application put it.
    const auto late = open({{100, 100}, {400, 300}});
    sim.time.advance(0.5);
    EXPECT_EQ(bounds(late).origin, (Point{100, 100}));
    EXPECT_TRUE(misfits.empty());
}

TEST_F(Placement, TheTimerEndsAfterEightSecondsWithoutAMoveAndWithAccessOrTheApplication) {
    placement::placeNewWindows(app, {}, false, second);
    // Nothing new ever shows here, so the longer limit of eight seconds applies instead of the 1.5
    // s that follow a move.
    sim.time.advance(8.0);
    EXPECT_EQ(placement::runningPlacements(), 1u);
    sim.time.advance(0.2);
    EXPECT_EQ(placement::runningPlacements(), 0u);

    placement::placeNewWindows(app, {}, false, second);
    // A second call for the same application does not replace the first; both timers run side by
    // side.
    placement::placeNewWindows(app, {}, false, second);
    EXPECT_EQ(placement::runningPlacements(), 2u);
    const auto generation = placement::runtimeGeneration();
    // Ends both placements within the call, before any time passes, and raises the generation so
    // that work begun earlier can be told from work begun after a restart.
    placement::setRuntimeAccess(false);
    EXPECT_EQ(placement::runningPlacements(), 0u);
    EXPECT_GT(placement::runtimeGeneration(), generation);
    // With access off the call is ignored and not remembered for later.
    placement::placeNewWindows(app, {}, false, second);
    EXPECT_EQ(placement::runningPlacements(), 0u);
    const auto fresh = open({{100, 100}, {400, 300}});
    sim.time.advance(0.5);
    EXPECT_EQ(bounds(fresh).origin, (Point{100, 100}));

    placement::setRuntimeAccess(true);
    // The window is passed as an existing one, so the placement has nothing to move and only the
    // application's end can stop it this early.
    placement::placeNewWindows(app, {element(fresh)}, false, second);
    sim.desktop->quit(42);
    sim.time.advance(0.5);
    EXPECT_EQ(placement::runningPlacements(), 0u);
}

TEST_F(Placement, AnUnknownSnapshotTakesTheFirstListReadAsTheExistingWindows) {
    const auto running = open({{100, 100}, {400, 300}});
    placement::placeNewWindows(app, {}, true, second);
    // Time for the first reading of the list, which becomes the set of existing windows. A window
    // opened before that reading would count as existing and stay.
    sim.time.advance(0.2);
    const auto fresh = open({{100, 100}, {400, 300}});
    sim.time.advance(0.2);
    EXPECT_EQ(bounds(running).origin, (Point{100, 100}));
    EXPECT_GE(bounds(fresh).minX(), 1440);
}

TEST_F(Placement, WaitingAnswersOnceAWindowShowsOrAfterTheTimeOut) {
    std::vector<std::pair<std::size_t, bool>> answers;
    const auto record = [&answers](std::vector<AXElement> windows, bool found) {
        answers.emplace_back(windows.size(), found);
    };
    // A minimised window is listed but does not count as showing. The wait runs to its end and
    // answers with one window and false, so a caller must look at the flag and not at the length
    // of the list.
    open({{100, 100}, {400, 300}}, "AXStandardWindow", true);
    placement::waitForWindows(42, 1.5, record);
    sim.time.advance(1.0);
    EXPECT_TRUE(answers.empty());
    sim.time.advance(0.7);
    EXPECT_EQ(answers, (std::vector<std::pair<std::size_t, bool>>{{1, false}}));

    placement::waitForWindows(42, 1.5, record);
    sim.time.advance(0.3);
    // Opened 0.3 s into the wait. The answer comes within the next 0.3 s, well before the
    // time-out, and lists both windows.
    open({{100, 100}, {400, 300}});
    sim.time.advance(0.3);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], (std::pair<std::size_t, bool>{2, true}));

    // A runtime that stopped (or restarted) drops the wait; with access off none starts.
    placement::waitForWindows(42, 1.5, record);
    // A dropped wait gives no answer at all, not even false, so a caller cannot count on its
    // callback after the runtime stops.
    placement::setRuntimeAccess(false);
    placement::setRuntimeAccess(true);
    placement::setRuntimeAccess(false);
    placement::waitForWindows(42, 1.5, record);
    sim.time.advance(3);
    EXPECT_EQ(answers.size(), 2u);

    // Without the capability the answer comes at once, empty.
    placement::setRuntimeAccess(true);
    AppEnvironment::setCurrent(RuntimeEnvironment(RuntimeFacts{}));
    placement::waitForWindows(42, 1.5, record);
    sim.time.advance(0.01);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2], (std::pair<std::size_t, bool>{0, false}));
}

// Goes through the record of functions that the rest of the application uses. There windows are
// text references, not elements, and waiting reports only whether one appeared.
TEST_F(Placement, TheRecordCarriesElementsAndTheUnknownFlag) {
    const auto before = open({{100, 100}, {400, 300}});
    WindowPlacer placer = placement::place(WindowPlacer::standIn());
    EXPECT_TRUE(placer.runtimeActive());
    const auto snapshot = placer.windowSnapshot(app);
    ASSERT_EQ(snapshot.visible.size(), 1u);
    // The second entry is no reference. It is passed over without harm to the first, which still
    // protects its window, and the new window is still moved.
    placer.placeNewWindows(app, {snapshot.visible[0], "not a window"}, false, second);
    const auto fresh = open({{100, 100}, {400, 300}});
    // Starts empty so that a wait that never answered can be told from one that answered false.
    std::optional<bool> appeared;
    placer.waitForWindows(42, 1.5, [&appeared](bool found) { appeared = found; });
    sim.time.advance(0.3);
    EXPECT_EQ(appeared, true);
    EXPECT_EQ(bounds(before).origin, (Point{100, 100}));
    EXPECT_GE(bounds(fresh).minX(), 1440);
}

TEST_F(Placement, BringsTheMainWindowOverOnlyWhenNothingShowsOnTheDisplay) {
    const auto minimized = open({{100, 100}, {400, 300}}, "AXStandardWindow", true);
    EXPECT_FALSE(placement::bringMainWindow(app, second)) << "only a minimised window";
    const auto first = open({{100, 100}, {400, 300}});
    const auto main = open({{0, 25}, {400, 300}});
    sim.desktop->editWindow(
        main, [](DesktopWorld &world, std::size_t at) { world.windows[at].main = true; });
    // The result is the frame the window had before the move, not its new one; restoreFullScreen
    // takes such a frame to judge where the window came from.
    EXPECT_EQ(placement::bringMainWindow(app, second), (Rect{{0, 25}, {400, 300}}));
    // The main window is chosen over the one opened before it. Its shares are 0 on both axes, so
    // it lands in the corner of the visible area at (1440, 25).
    EXPECT_EQ(bounds(main).origin, (Point{1440, 25}));
    EXPECT_EQ(bounds(first).origin, (Point{100, 100}));
    EXPECT_EQ(bounds(minimized).origin, (Point{100, 100}));
    // The main window shows there now: nothing more is moved.
    EXPECT_FALSE(placement::bringMainWindow(app, second));
    EXPECT_EQ(bounds(first).origin, (Point{100, 100}));
}

TEST_F(Placement, RestoresOneMinimisedWindowPreferredOnesFirst) {
    const auto shown = open({{100, 100}, {400, 300}});
    const auto older = open({{100, 100}, {400, 300}}, "AXStandardWindow", true);
    const auto preferred = open({{100, 100}, {400, 300}}, "AXStandardWindow", true);
    const auto minimizedIn = [this](std::uint32_t number) {
        for (const SimulatedWindow &window : sim.desktop->world()->windows) {
            if (window.number == number) {
                return window.minimized;
            }
        }
        return false;
    };
    // The first preferred window is not minimised and is passed over. The second is restored
    // although an older minimised window precedes it.
    EXPECT_EQ(placement::restoreMinimizedWindow(app, {element(shown), element(preferred)}),
              element(preferred));
    EXPECT_FALSE(minimizedIn(preferred));
    EXPECT_TRUE(minimizedIn(older));
    // With no preference the remaining minimised window is taken. Each call restores one, and when
    // none is left the result is empty.
    EXPECT_EQ(placement::restoreMinimizedWindow(app, {}), element(older));
    EXPECT_FALSE(placement::restoreMinimizedWindow(app, {}));
}

// Adds a second application whose window covers the whole first display in full screen, the state
// a launch may disturb and should give back afterwards.
struct FullScreenReturn : Placement {
    std::shared_ptr<platform::RunningApplication> viewer;
    std::uint32_t fullScreen = 0;
    DisplayInfo first;

    void SetUp() override {
        // The base SetUp comes first because it creates the desktop's applications and turns
        // access on.
        Placement::SetUp();
        viewer = sim.desktop->launch({.pid = 43, .bundleID = "org.example.viewer"});
        fullScreen = sim.desktop->openWindow(
            {.pid = 43, .bounds = {{0, 0}, {1440, 900}}, .title = std::string("Film")});
        sim.desktop->editWindow(fullScreen, [](DesktopWorld &world, std::size_t at) {
            world.windows[at].fullScreen = true;
        });
        first = {.uuid = sim.record->screens->screens()[0].displayUUID,
                 .screen = sim.record->screens->screens()[0],
                 .displayID = 1};
        // Prefers the entry the application itself builds for this display; the value put together
        // above stays only when the list does not hold it.
        for (const DisplayInfo &display : Displays::all()) {
            if (display.displayID == 1) {
                first = display;
            }
        }
    }
    std::int32_t frontmost() const {
        const auto front = sim.record->workspace->frontmost();
        // No front application gives 0, which none of the simulated applications uses.
        return front ? front->pid() : 0;
    }
};

TEST_F(FullScreenReturn, PointsNeedTheExactFrameAndLeaveOutTheLaunchedApplication) {
    // Both displays are offered but only the first holds a full-screen window, hence one point. It
    // records the application, the display and the window's bounds, which is what
    // restoreFullScreen gets to work with.
    const auto points = placement::fullScreenReturnPoints(app, {first, second});
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].application->pid(), 43);
    EXPECT_EQ(points[0].displayUUID, first.uuid);
    EXPECT_EQ(points[0].windowBounds, (Rect{{0, 0}, {1440, 900}}));
    // With the viewer as the launched application its own full-screen window gives no point: there
    // would be nobody to give the display back to.
    EXPECT_TRUE(placement::fullScreenReturnPoints(viewer, {first, second}).empty());
    // Accessibility's frame one point off the list's bounds: not the full-screen window.
    ax.putAttribute(SimulatedAXClient::windowElement(43, fullScreen), "AXSize", Size{1440, 899});
    EXPECT_TRUE(placement::fullScreenReturnPoints(app, {first, second}).empty());
    ax.putAttribute(SimulatedAXClient::windowElement(43, fullScreen), "AXSize", Size{1440, 900});
    // The size is right again and the point returns, so it was the one point of height that
    // removed it. Then only the full-screen state is cleared: covering the display exactly is not
    // enough.
    ASSERT_EQ(placement::fullScreenReturnPoints(app, {first, second}).size(), 1u);
    sim.desktop->editWindow(fullScreen, [](DesktopWorld &world, std::size_t at) {
        world.windows[at].fullScreen = false;
    });
    EXPECT_TRUE(placement::fullScreenReturnPoints(app, {first, second}).empty());
}

TEST_F(FullScreenReturn, GivesTheDisplayBackThenTheFocusToTheLaunchedApplication) {
    const auto points = placement::fullScreenReturnPoints(app, {first, second});
    ASSERT_EQ(points.size(), 1u);
    ASSERT_TRUE(sim.desktop->activate(42));
    sim.time.advance(0.01);
    ASSERT_EQ(frontmost(), 42);
    // Asked through a callback so that the return can find out that its launch has been replaced.
    bool current = true;
    const Rect movedFrom{{100, 100}, {400, 300}};

    // A button held: nothing.
    sim.desktop->movePointer({5, 5}, 1);
    placement::restoreFullScreen(points, app, movedFrom, [&current] { return current; });
    sim.time.advance(0.5);
    EXPECT_EQ(frontmost(), 42);
    sim.desktop->movePointer({5, 5}, 0);

    // A window that came from the other display: nothing either.
    placement::restoreFullScreen(points, app, {{1500, 100}, {400, 300}},
                                 [&current] { return current; });
    sim.time.advance(0.5);
    EXPECT_EQ(frontmost(), 42);

    // The return has two steps: the full-screen application comes forward first, which brings its
    // space back, and then the launched one gets the focus again. At 0.05 s process 43 is in
    // front, at 0.15 s process 42.
    placement::restoreFullScreen(points, app, movedFrom, [&current] { return current; });
    sim.time.advance(0.05);
    EXPECT_EQ(frontmost(), 43) << "the full-screen application comes back";
    sim.time.advance(0.1);
    EXPECT_EQ(frontmost(), 42) << "its window is on screen at the first check";

    // A full-screen window that does not show again: the focus comes back after 1.5 s.
    sim.desktop->editWindow(fullScreen, [](DesktopWorld &world, std::size_t at) {
        // The recorded bounds are 900 high, so a window of 880 never matches them. Process 43 is
        // still in front at 1.4 s, and the time-out hands the focus back by 1.7 s.
        world.windows[at].bounds.size.height = 880;
    });
    placement::restoreFullScreen(points, app, movedFrom, [&current] { return current; });
    sim.time.advance(1.4);
    EXPECT_EQ(frontmost(), 43);
    sim.time.advance(0.3);
    EXPECT_EQ(frontmost(), 42);

    // A launch no longer current ends the return before any activation.
    current = false;
    placement::restoreFullScreen(points, app, movedFrom, [&current] { return current; });
    sim.time.advance(0.5);
    EXPECT_EQ(frontmost(), 42);
}

// Runs the same fixture with window work done by a helper process. A double takes the helper's
// place, records what it is asked and answers from a list the test controls, without moving any
// simulated window.
struct HelperPlacement : Placement {
    std::vector<HelperRequest> requests;
    // What the helper double answers a window list with; nothing: it holds the reply.
    std::optional<std::vector<HelperWindow>> listed = std::vector<HelperWindow>{};
    std::vector<std::function<void(HelperReply)>> held;
    // Copied during construction, before SetUp installs the double.
    placement::HelperPerform saved = placement::helper();

    void SetUp() override {
        Placement::SetUp();
        RuntimeFacts facts = windowsThroughHelper();
        facts.helperOperations = {HelperOperation::windowList, HelperOperation::windowPlace,
                                  HelperOperation::windowAction};
        // Replaces the in-process environment that the base SetUp has just set, so it must come
        // after it.
        AppEnvironment::setCurrent(RuntimeEnvironment(facts));
        placement::helper() = [this](const HelperRequest &request,
                                     std::function<void(HelperReply)> reply) {
            requests.push_back(request);
            // Placing and window actions succeed at once. The list stays as the test wrote it, so
            // a window that was moved is still reported at its old place.
            if (request.operation() != HelperOperation::windowList) {
                reply(HelperReply::done());
            } else if (listed) {
                reply(HelperReply::windows(*listed));
            } else {
                held.push_back(std::move(reply));
            }
        };
    }
    void TearDown() override {
        // The double captures this fixture and is taken out before the base ends the placements
        // and runs the queue.
        placement::helper() = saved;
        Placement::TearDown();
    }
    // Turns the orders into short text in the order they were sent. List requests are left out
    // because their number depends on the timer; listRequests counts those.
    std::vector<std::string> sent() const {
        std::vector<std::string> lines;
        for (const HelperRequest &request : requests) {
            if (const auto *place = request.as<HelperRequest::PlaceWindow>()) {
                lines.push_back("place " + std::to_string(place->window) + " at " +
                                std::to_string(int(place->frame.minX())));
            } else if (const auto *action = request.as<HelperRequest::WindowAction>()) {
                lines.push_back(std::string(action->action == HelperWindowAction::raise
                                                ? "raise "
                                                : "unminimize ") +
                                std::to_string(action->window));
            }
        }
        return lines;
    }
    std::size_t listRequests() const {
        return static_cast<std::size_t>(
            std::count_if(requests.begin(), requests.end(), [](const HelperRequest &request) {
                return request.operation() == HelperOperation::windowList;
            }));
    }
};

TEST_F(HelperPlacement, MovesOnlyWindowsTheSnapshotDidNotHoldAndAsksOneListAtATime) {
    listed = std::vector<HelperWindow>{{.id = 1, .frame = {{100, 100}, {400, 300}}}};
    placement::helperPlaceNewWindows(app, {1}, false, second);
    sim.time.advance(0.2);
    // Window 2 is new and on the first display, so it is sent to 1440. Window 3 is new but already
    // on the second. The double keeps listing window 2 at its old place for another 0.5 s, and
    // still it is ordered only once.
    listed->push_back({.id = 2, .frame = {{0, 25}, {400, 300}}});
    listed->push_back({.id = 3, .frame = {{1500, 100}, {400, 300}}});
    sim.time.advance(0.2);
    sim.time.advance(0.5);
    EXPECT_EQ(sent(), (std::vector<std::string>{"place 2 at 1440"}));

    // A list request the helper holds: later ticks send no second one.
    requests.clear();
    listed.reset();
    // Ends the first placement, which would otherwise go on asking for lists and spoil the count
    // below.
    placement::setRuntimeAccess(false);
    placement::setRuntimeAccess(true);
    placement::helperPlaceNewWindows(app, {}, false, second);
    sim.time.advance(1.0);
    EXPECT_EQ(listRequests(), 1u);
    EXPECT_EQ(held.size(), 1u);
    // The late reply is still used, and the order goes out within this call. Window 4 counts as
    // new because the existing list was empty and not marked unknown.
    held.front()(HelperReply::windows({{.id = 4, .frame = {{0, 25}, {400, 300}}}}));
    EXPECT_EQ(sent(), (std::vector<std::string>{"place 4 at 1440"}));
}

TEST_F(HelperPlacement, ASnapshotThatTimesOutIsUnknownAndAnswersOnce) {
    listed.reset();
    std::vector<std::pair<std::size_t, bool>> answers;
    placement::helperSnapshot(app, [&answers](std::vector<HelperWindow> windows, bool unknown) {
        answers.emplace_back(windows.size(), unknown);
    });
    sim.time.advance(0.35);
    ASSERT_EQ(held.size(), 1u);
    // By now the snapshot has given up. This reply would have meant one window and a known list,
    // so the single answer of none and unknown shows that it was ignored.
    held.front()(HelperReply::windows({{.id = 1}}));
    sim.time.advance(0.1);
    EXPECT_EQ(answers, (std::vector<std::pair<std::size_t, bool>>{{0, true}}));

    listed = std::vector<HelperWindow>{{.id = 1}, {.id = 2}};
    placement::helperSnapshot(app, [&answers](std::vector<HelperWindow> windows, bool unknown) {
        answers.emplace_back(windows.size(), unknown);
    });
    // Runs past the time-out as well, so a time-out that was not called off after the good reply
    // would show up as a third answer.
    sim.time.advance(0.5);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], (std::pair<std::size_t, bool>{2, false}));
}

TEST_F(HelperPlacement, BringsTheMainWindowAndRestoresPreferredMinimisedOnes) {
    listed = std::vector<HelperWindow>{{.id = 1, .frame = {{0, 25}, {400, 300}}},
                                       {.id = 2, .frame = {{0, 25}, {400, 300}}, .main = true},
                                       {.id = 3, .minimized = true},
                                       {.id = 4, .minimized = true}};
    placement::helperBringMainWindow(app, second);
    sim.time.advance(0.1);
    // The main window wins over the one listed before it. It is placed first and raised
    // afterwards.
    EXPECT_EQ(sent(), (std::vector<std::string>{"place 2 at 1440", "raise 2"}));

    requests.clear();
    // Without a main window the first one that is not minimised is taken.
    listed->at(1).main = false;
    placement::helperBringMainWindow(app, second);
    sim.time.advance(0.1);
    EXPECT_EQ(sent(), (std::vector<std::string>{"place 1 at 1440", "raise 1"}));

    requests.clear();
    // One window on the target display is enough to leave the rest alone: not even a raise is
    // sent.
    listed->at(0).frame.origin.x = 1500;
    placement::helperBringMainWindow(app, second);
    sim.time.advance(0.1);
    EXPECT_TRUE(sent().empty()) << "a window already shows on the display";

    std::vector<std::optional<std::uint32_t>> restored;
    const auto note = [&restored](std::optional<HelperWindow> window) {
        restored.push_back(window ? std::optional<std::uint32_t>(window->id) : std::nullopt);
    };
    // Window 1 is preferred but not minimised, so window 4 is restored. The call without
    // preferences takes the first minimised one in the list, number 3.
    placement::helperRestoreMinimizedWindow(app, {1, 4}, note);
    placement::helperRestoreMinimizedWindow(app, {}, note);
    sim.time.advance(0.1);
    EXPECT_EQ(restored, (std::vector<std::optional<std::uint32_t>>{4u, 3u}));
}

TEST_F(HelperPlacement, WaitingAsksAgainUntilAWindowShowsOrTheTimeOut) {
    listed = std::vector<HelperWindow>{{.id = 1, .minimized = true}};
    std::vector<std::pair<std::size_t, bool>> answers;
    const auto record = [&answers](std::vector<HelperWindow> windows, bool found) {
        answers.emplace_back(windows.size(), found);
    };
    placement::helperWaitForWindows(42, 1.5, record);
    // By now several lists have shown only the minimised window. The one added next is found by a
    // later request, with no notification to announce it.
    sim.time.advance(0.45);
    listed->push_back({.id = 2});
    sim.time.advance(0.2);
    EXPECT_EQ(answers, (std::vector<std::pair<std::size_t, bool>>{{2, true}}));
    // Leaves only the minimised window again, so this wait runs to its time-out and reports one
    // window and false.
    listed->pop_back();
    placement::helperWaitForWindows(42, 1.5, record);
    sim.time.advance(2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], (std::pair<std::size_t, bool>{1, false}));
    // With access off the wait does not start, and its callback is never called, not even with
    // false.
    placement::setRuntimeAccess(false);
    placement::helperWaitForWindows(42, 1.5, record);
    sim.time.advance(2);
    EXPECT_EQ(answers.size(), 2u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
