// Making room for the docks beside a full-screen window, with a scripted performer on virtual
// time: searching, the first sizing and its postponements, refits, withdrawal, displays that
// go, and putting windows back; then the live performer on the simulated desktop.
#include "Moorlane/placement/MakeRoomController.h"

#include "Moorlane/support/AppEnvironment.h"
#include "core/settings/DockSettings.h"
#include "platform/desktop/Screens.h"
#include "platform/sim/SimulatedAXClient.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/catalog/WindowTestFacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Footprint = DockGeometry::Footprint;
using platform::AXElement;
using platform::sim::DesktopWorld;
using platform::sim::SimulatedAXClient;
using platform::sim::SimulatedWindow;

// Windows are numbers; each display shows at most one in full screen.
struct FakeDesktop {
    // Keyed by the display's uuid; the value is the window's number. Tests set it by hand, since
    // entering full screen through the performer does not put a window back here.
    std::map<std::string, int> fullScreenOn;
    std::map<int, Rect> frames;
    std::set<int> gone;
    std::uint32_t buttons = 0;
    bool refuseLeave = false;
    bool refuseSize = false;
    // Seconds of virtual time each isGone costs (an application that hangs).
    double isGoneCost = 0;
    std::function<void(double)> spend;
    // Holds one text per find, leave, enter and size, such as "leave 1", also when the call is
    // refused. Reading a frame, isGone and the buttons leave no trace.
    std::vector<std::string> calls;

    static int number(const MakeRoomController::Window &window) {
        return std::any_cast<int>(window);
    }
    std::size_t count(const std::string &call) const {
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
    }
    // The functions hold a pointer to this object and read its fields when they are called. Tests
    // can therefore change the buttons or refusals between calls, but the FakeDesktop must outlive
    // the controller using them.
    MakeRoomController::Performer performer() {
        MakeRoomController::Performer p;
        p.fullScreenWindow =
            [this](const DisplayInfo &display) -> std::optional<MakeRoomController::Window> {
            calls.push_back("find " + display.uuid);
            const auto shown = fullScreenOn.find(display.uuid);
            if (shown == fullScreenOn.end()) {
                return std::nullopt;
            }
            return MakeRoomController::Window(shown->second);
        };
        p.leaveFullScreen = [this](const MakeRoomController::Window &window) {
            calls.push_back("leave " + std::to_string(number(window)));
            if (refuseLeave) {
                return false;
            }
            // Leaving takes the window off whichever display shows it and gives it a windowed
            // frame of 600 by 400. That differs from the frames the tests expect from sizing, so
            // an unsized window cannot pass for a sized one.
            std::erase_if(fullScreenOn,
                          [&](const auto &entry) { return entry.second == number(window); });
            frames[number(window)] = {{200, 200}, {600, 400}};
            return true;
        };
        p.enterFullScreen = [this](const MakeRoomController::Window &window) {
            calls.push_back("enter " + std::to_string(number(window)));
            return true;
        };
        p.setFrame = [this](const MakeRoomController::Window &window, const Rect &rect) {
            calls.push_back("size " + std::to_string(number(window)));
            if (refuseSize) {
                return false;
            }
            frames[number(window)] = rect;
            return true;
        };
        p.readFrame = [this](const MakeRoomController::Window &window) -> std::optional<Rect> {
            const auto frame = frames.find(number(window));
            if (frame == frames.end()) {
                return std::nullopt;
            }
            return frame->second;
        };
        p.isGone = [this](const MakeRoomController::Window &window) {
            if (isGoneCost > 0 && spend) {
                spend(isGoneCost);
            }
            return gone.contains(number(window));
        };
        p.pressedMouseButtons = [this] { return buttons; };
        p.isSameWindow = [](const MakeRoomController::Window &a,
                            const MakeRoomController::Window &b) { return number(a) == number(b); };
        return p;
    }
};

DisplayInfo display(const std::string &uuid, std::uint32_t id, double x) {
    platform::ScreenRecord screen;
    screen.displayID = id;
    screen.frame = {{x, 0}, {1440, 900}};
    // With the origin at the bottom, 876 of 900 points leave 24 free at the top. A bottom bar of
    // 70 reduces the height to 806, and counted from the top the rest begins at 900 - 876 = 24:
    // the besideBottomBar the tests expect.
    screen.visibleFrame = {{x, 0}, {1440, 876}};
    return {.uuid = uuid, .name = uuid, .screen = screen, .displayID = id};
}

DockSettings makeRoomDocks(const std::vector<std::string> &on) {
    DockSettings settings;
    for (const std::string &uuid : on) {
        settings.docks.emplace_back(
            DockConfig::Init{.id = Uuid::random(),
                             .displayUUID = uuid,
                             .edge = DockEdge::bottom,
                             .fullScreenBehavior = FullScreenBehavior::makeRoom});
    }
    return settings;
}

// The visible frame above a 70-point bottom bar, in window-server coordinates (900 high).
const Rect besideBottomBar{{0, 24}, {1440, 806}};

// The performer is shared static state: its old value is kept when the fixture is built, replaced
// in SetUp and put back in TearDown. The displays, docks, bars and environment are plain fields
// that a test changes before it calls reconcile, which hands them to the controller.
struct MakeRoom : ::testing::Test {
    SimulatedApplication sim;
    RuntimeEnvironment environment{windowsInProcess()};
    FakeDesktop fake;
    MakeRoomController::Performer saved = MakeRoomController::performer();
    std::unique_ptr<MakeRoomController> controller = std::make_unique<MakeRoomController>();
    std::vector<DisplayInfo> displays{display("D1", 1, 0)};
    DockSettings settings = makeRoomDocks({"D1"});
    MakeRoomController::Footprints bars{{"D1", {Footprint{DockEdge::bottom, 70}}}};

    void SetUp() override {
        MakeRoomController::performer() = fake.performer();
        fake.spend = [this](double seconds) { sim.time.advance(seconds); };
    }
    void TearDown() override {
        // The controller goes first, so that no work item can reach it once the fake performer is
        // replaced; running until idle then uses up what is still queued while the fixture is
        // alive.
        controller.reset();
        MakeRoomController::performer() = saved;
        sim.time.runUntilIdle();
    }
    // The set says which displays are in full screen, while fake.fullScreenOn says which window
    // the performer finds there. The two are independent, so a test can let them disagree.
    void reconcile(const std::set<std::string> &fullScreen) {
        controller->reconcile(displays, fullScreen, settings, bars, environment);
    }
    // Full screen on D1 shows window 1; it is taken out and sized a second later.
    void holdSized() {
        fake.fullScreenOn["D1"] = 1;
        reconcile({"D1"});
        sim.time.advance(MakeRoomController::sizingDelay);
        ASSERT_EQ(controller->rooms().at("D1").frame, besideBottomBar);
    }
};

TEST_F(MakeRoom, TakesTheWindowOutSizesItASecondLaterAndPutsItBackWhenTheDocksGo) {
    fake.fullScreenOn["D1"] = 1;
    reconcile({"D1"});
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"find D1", "leave 1"}));
    ASSERT_TRUE(controller->rooms().contains("D1"));
    // A room exists as soon as the window has left full screen; its frame stays empty until the
    // first sizing.
    EXPECT_FALSE(controller->rooms().at("D1").frame);
    sim.time.advance(0.99);
    EXPECT_EQ(fake.count("size 1"), 0u);
    sim.time.advance(0.01);
    EXPECT_EQ(fake.count("size 1"), 1u);
    EXPECT_EQ(controller->rooms().at("D1").frame, besideBottomBar);
    EXPECT_FALSE(controller->pending());

    // No longer in full screen, the same bars: nothing to do.
    reconcile({});
    EXPECT_EQ(fake.count("size 1"), 1u);

    bars.clear();
    reconcile({});
    EXPECT_EQ(fake.count("enter 1"), 1u);
    EXPECT_TRUE(controller->rooms().empty());

    // Back in full screen, and still served: no room until the display left full screen once.
    bars = {{"D1", {Footprint{DockEdge::bottom, 70}}}};
    fake.fullScreenOn["D1"] = 1;
    reconcile({"D1"});
    EXPECT_EQ(fake.count("leave 1"), 1u);
    reconcile({});
    reconcile({"D1"});
    EXPECT_EQ(fake.count("leave 1"), 2u);
}

TEST_F(MakeRoom, ASearchMakesElevenAttemptsAndThenOnlyFollowsTheTarget) {
    reconcile({"D1"});
    // The first attempt is made within reconcile and ten follow on the timer, so ten seconds are
    // more than enough for all eleven.
    sim.time.advance(10);
    EXPECT_EQ(fake.count("find D1"), 11u);
    EXPECT_FALSE(controller->pending());
    fake.fullScreenOn["D1"] = 1;
    reconcile({"D1"});
    sim.time.advance(1);
    EXPECT_EQ(fake.count("find D1"), 11u) << "exhausted until the display leaves full screen";
    reconcile({});
    reconcile({"D1"});
    EXPECT_EQ(fake.count("find D1"), 12u);
    EXPECT_TRUE(controller->rooms().contains("D1"));
}

TEST_F(MakeRoom, NoSearchWithoutShownBarsOrWhenTheDocksDoNotAskForRoom) {
    fake.fullScreenOn["D1"] = 1;
    // Each of the three calls takes away one condition and keeps the other two: the bars, then the
    // docks asking for room, then the environment's capability. The empty log shows that not even
    // a search begins.
    bars.clear();
    reconcile({"D1"});
    settings = makeRoomDocks({});
    bars = {{"D1", {Footprint{DockEdge::bottom, 70}}}};
    reconcile({"D1"});
    const RuntimeEnvironment untrusted{RuntimeFacts{}};
    settings = makeRoomDocks({"D1"});
    controller->reconcile(displays, {"D1"}, settings, bars, untrusted);
    EXPECT_TRUE(fake.calls.empty());
    // A bar shows again while the display is still in full screen and not served.
    reconcile({"D1"});
    EXPECT_EQ(fake.count("leave 1"), 1u);
}

TEST_F(MakeRoom, AHeldButtonDelaysTheSearchAndPostponesTheSizingAtMostTenTimes) {
    fake.fullScreenOn["D1"] = 1;
    fake.buttons = 1;
    reconcile({"D1"});
    sim.time.advance(0.5);
    EXPECT_EQ(fake.count("leave 1"), 0u);
    fake.buttons = 0;
    sim.time.advance(0.25);
    EXPECT_EQ(fake.count("leave 1"), 1u) << "the first attempt after the release";

    fake.buttons = 1;
    // Sizing was due one second after the window left. With the button down it runs at 1, 2 and 3
    // s and is postponed each time; released at 3 s, it succeeds at 4 s, not at 3.5.
    sim.time.advance(3);
    fake.buttons = 0;
    sim.time.advance(0.5);
    EXPECT_EQ(fake.count("size 1"), 0u);
    sim.time.advance(0.5);
    EXPECT_EQ(fake.count("size 1"), 1u) << "1 s per postponement";

    // A room whose button is never released stays unsized after eleven runs.
    fake.fullScreenOn["D2"] = 2;
    displays.push_back(display("D2", 2, 1440));
    settings = makeRoomDocks({"D1", "D2"});
    bars["D2"] = {Footprint{DockEdge::bottom, 70}};
    reconcile({"D2"});
    // Pressed after the search has already taken window 2 out, so it is the sizing that suffers.
    // Its first run and ten postponements are over after 11 s, well within the 20.
    fake.buttons = 1;
    sim.time.advance(20);
    fake.buttons = 0;
    sim.time.advance(5);
    EXPECT_EQ(fake.count("size 2"), 0u);
    EXPECT_FALSE(controller->rooms().at("D2").frame);
    EXPECT_FALSE(controller->pending());
}

TEST_F(MakeRoom, ChangedDocksReplaceAPendingSizingAndRefitASizedWindowAtOnce) {
    fake.fullScreenOn["D1"] = 1;
    reconcile({"D1"});
    sim.time.advance(0.5);
    // The sizing due at 1 s is replaced by one due at 1.5 s. At 1.4 s nothing has been sized,
    // which shows that the first one was withdrawn.
    bars["D1"].push_back(Footprint{DockEdge::left, 100});
    reconcile({});
    sim.time.advance(0.9);
    EXPECT_EQ(fake.count("size 1"), 0u) << "replaced by one a second after the reconcile";
    sim.time.advance(0.1);
    // The left bar takes 100 of the 1440 points, so x begins at 100 and 1340 remain; the height is
    // still 876 - 70 = 806.
    const Rect besideBoth{{100, 24}, {1340, 806}};
    EXPECT_EQ(controller->rooms().at("D1").frame, besideBoth);

    bars["D1"].pop_back();
    // A sized window is refitted inside reconcile, without the one-second delay. While a button is
    // held the refit is skipped, and the next reconcile makes up for it.
    fake.buttons = 1;
    reconcile({});
    EXPECT_EQ(fake.count("size 1"), 1u) << "not while a button is held";
    fake.buttons = 0;
    reconcile({});
    EXPECT_EQ(fake.count("size 1"), 2u);
    EXPECT_EQ(controller->rooms().at("D1").frame, besideBottomBar);
    reconcile({});
    EXPECT_EQ(fake.count("size 1"), 2u) << "the same target";
}

TEST_F(MakeRoom, AWindowMovedByTheUserIsForgottenAndLeftWhereItIs) {
    holdSized();
    // The frame no longer matches the one recorded in the room, which is how the controller sees
    // that somebody else moved the window. It gives up the room and neither resizes the window nor
    // puts it back in full screen.
    fake.frames[1] = {{300, 300}, {500, 500}};
    reconcile({});
    EXPECT_TRUE(controller->rooms().empty());
    EXPECT_EQ(fake.count("enter 1"), 0u);
    EXPECT_EQ(fake.frames[1], (Rect{{300, 300}, {500, 500}}));
    // Left full screen: served no more, so the next full-screen window gets room.
    reconcile({});
    fake.fullScreenOn["D1"] = 3;
    reconcile({"D1"});
    EXPECT_EQ(fake.count("leave 3"), 1u);
}

TEST_F(MakeRoom, AWithdrawalBeforeTheFirstSizingKeepsItsRetriesForWhenTheDocksReturn) {
    fake.fullScreenOn["D1"] = 1;
    reconcile({"D1"});
    sim.time.advance(0.5);
    // Hides the fixture's saved performer in this test; here it is the bars.
    const auto saved = bars;
    bars.clear();
    fake.buttons = 1;
    reconcile({});
    EXPECT_EQ(fake.count("enter 1"), 0u);
    // The sizing had not run yet, so all ten postponements are still there. They are kept in the
    // room while no work item is pending, and the field is emptied when the docks return and the
    // sizing is scheduled anew.
    EXPECT_EQ(controller->rooms().at("D1").pausedFrameRetries, 10);
    EXPECT_FALSE(controller->pending());
    fake.buttons = 0;
    bars = saved;
    reconcile({});
    EXPECT_FALSE(controller->rooms().at("D1").pausedFrameRetries);
    sim.time.advance(1);
    EXPECT_EQ(controller->rooms().at("D1").frame, besideBottomBar);
}

TEST_F(MakeRoom, AnotherFullScreenWindowEndsTheRoomAndIsSearchedForAtOnce) {
    holdSized();
    // D1 stays in the full-screen set, yet the performer now finds window 2 there. Window 1 is let
    // go without being put back, and the same reconcile takes window 2 out.
    fake.fullScreenOn["D1"] = 2;
    reconcile({"D1"});
    EXPECT_EQ(fake.count("enter 1"), 0u);
    EXPECT_EQ(fake.count("leave 2"), 1u);
    EXPECT_EQ(FakeDesktop::number(controller->rooms().at("D1").window), 2);
}

TEST_F(MakeRoom, DisplaysThatGoAndEmptyListsForgetWithoutTouchingWindows) {
    holdSized();
    // D1 is missing from the displays to retain, so its room goes and with it the mark that it was
    // served. That is why holdSized works again below without a reconcile that leaves D1 out.
    controller->retainDisplays({"D9"});
    EXPECT_TRUE(controller->rooms().empty());
    holdSized();
    controller->reconcile({}, {"D1"}, settings, bars, environment);
    EXPECT_TRUE(controller->rooms().empty());
    EXPECT_EQ(fake.count("enter 1"), 0u);
    // Served went with the display: full screen there is given room again.
    fake.fullScreenOn["D1"] = 1;
    reconcile({"D1"});
    EXPECT_TRUE(controller->rooms().contains("D1"));

    // Forgetting all keeps served.
    controller->discardAll();
    EXPECT_TRUE(controller->rooms().empty());
    fake.fullScreenOn["D1"] = 1;
    reconcile({"D1"});
    EXPECT_FALSE(controller->rooms().contains("D1"));
    EXPECT_EQ(fake.count("enter 1"), 0u);
}

TEST_F(MakeRoom, RestoringPutsBackOnlyWindowsNobodyElseMovedAndNoneWhileAButtonIsHeld) {
    displays = {display("D1", 1, 0), display("D2", 2, 1440), display("D3", 3, 2880)};
    settings = makeRoomDocks({"D1", "D2", "D3"});
    for (const std::string uuid : {"D1", "D2", "D3"}) {
        bars[uuid] = {Footprint{DockEdge::bottom, 70}};
    }
    fake.fullScreenOn = {{"D1", 1}, {"D2", 2}, {"D3", 3}};
    reconcile({"D1", "D2", "D3"});
    sim.time.advance(1);
    // Three windows in three states: 1 is where the controller put it, 2 has another frame and 3
    // is reported gone. Just the first may be put back, but all three rooms end.
    fake.frames[2] = {{1, 1}, {2, 2}};
    fake.gone.insert(3);
    controller->restoreAll();
    EXPECT_EQ(fake.count("enter 1"), 1u);
    EXPECT_EQ(fake.count("enter 2"), 0u) << "moved by somebody else";
    EXPECT_EQ(fake.count("enter 3"), 0u) << "gone";
    EXPECT_TRUE(controller->rooms().empty());

    reconcile({});
    holdSized();
    // With a button held restoring does not wait: the room is forgotten and the window stays as it
    // is, so the count remains at one.
    fake.buttons = 1;
    controller->restoreAll();
    EXPECT_EQ(fake.count("enter 1"), 1u);
    EXPECT_TRUE(controller->rooms().empty());
}

TEST_F(MakeRoom, RestoringSpendsAtMostASecondOnHungWindows) {
    displays = {display("D1", 1, 0), display("D2", 2, 1440), display("D3", 3, 2880)};
    settings = makeRoomDocks({"D1", "D2", "D3"});
    for (const std::string uuid : {"D1", "D2", "D3"}) {
        bars[uuid] = {Footprint{DockEdge::bottom, 70}};
    }
    fake.fullScreenOn = {{"D1", 1}, {"D2", 2}, {"D3", 3}};
    reconcile({"D1", "D2", "D3"});
    // Set once the rooms exist. The first check ends at 0.6 s, still within the budget, the second
    // at 1.2 s, past it, so two windows are put back and the third is not. The limit allows the
    // extra 0.6 because a check already begun is not cut short.
    fake.isGoneCost = 0.6;
    const double began = sim.time.now();
    controller->restoreAll();
    EXPECT_LE(sim.time.now() - began, MakeRoomController::restoreBudget + 0.6);
    EXPECT_EQ(fake.count("enter 1") + fake.count("enter 2") + fake.count("enter 3"), 2u);
    EXPECT_TRUE(controller->rooms().empty());
}

TEST_F(MakeRoom, WorkItemsOfAGoneControllerDoNothing) {
    // With leaving refused the search does not end with its first attempt, so work is still queued
    // when the controller is destroyed. That work must notice that the controller is gone, or it
    // would call find again through a dead object.
    fake.refuseLeave = true;
    fake.fullScreenOn["D1"] = 1;
    reconcile({"D1"});
    controller.reset();
    sim.time.advance(5);
    EXPECT_EQ(fake.count("find D1"), 1u);
}

// ---- The live performer on the simulated desktop ----

DesktopWorld twoFullScreenDisplays() {
    DesktopWorld world = DesktopWorld::standard();
    world.accessibilityTrusted = true;
    world.displays.push_back(
        {.id = 2, .uuid = std::string("D2"), .name = "Second", .frame = {{1440, 0}, {1280, 800}}});
    return world;
}

// Here nothing is faked between the performer and the simulated accessibility client, so the tests
// check what the calls do to the desktop. The performer is used directly and no controller takes
// part; it goes by the current AppEnvironment, which is therefore saved and put back.
struct LivePerformer : ::testing::Test {
    SimulatedApplication sim{twoFullScreenDisplays()};
    SimulatedAXClient &ax = static_cast<SimulatedAXClient &>(*sim.record->ax);
    RuntimeEnvironment savedEnvironment = AppEnvironment::current();
    MakeRoomController::Performer performer = MakeRoomController::Performer::system();
    std::vector<DisplayInfo> displays;

    void SetUp() override {
        sim.desktop->launch(platform::sim::ownApplication());
        sim.desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
        sim.desktop->launch({.pid = 43, .bundleID = "org.example.board"});
        AppEnvironment::setCurrent(RuntimeEnvironment(windowsInProcess()));
        const auto screens = sim.record->screens->screens();
        ASSERT_EQ(screens.size(), 2u);
        displays = {{.uuid = "D1", .screen = screens[0], .displayID = 1},
                    {.uuid = "D2", .screen = screens[1], .displayID = 2}};
    }
    void TearDown() override { AppEnvironment::setCurrent(savedEnvironment); }
    std::uint32_t fullScreen(std::int32_t pid, Rect bounds) {
        return sim.desktop->openWindow({.pid = pid,
                                        .bounds = bounds,
                                        .title = std::string("F"),
                                        .fullScreen = true,
                                        .windowedBounds = Rect{{300, 200}, {500, 400}}});
    }
    std::optional<AXElement> found(std::size_t display) {
        const auto window = performer.fullScreenWindow(displays[display]);
        if (!window) {
            return std::nullopt;
        }
        return std::any_cast<AXElement>(*window);
    }
    // Returns a copy, so ask again after every change. For an unknown number it is a default
    // window, and the checks would then compare against defaults rather than stop the test.
    SimulatedWindow windowNumbered(std::uint32_t number) const {
        for (const SimulatedWindow &window : sim.desktop->world()->windows) {
            if (window.number == number) {
                return window;
            }
        }
        return {};
    }
};

TEST_F(LivePerformer, FindsEachDisplaysFullScreenWindowByItsCentre) {
    const std::uint32_t first = fullScreen(42, {{0, 0}, {1440, 900}});
    const std::uint32_t second = fullScreen(42, {{1440, 0}, {1280, 800}});
    // Both windows belong to process 42, so their places tell them apart: the centres are (720,
    // 450) and (2080, 400), one on each display.
    EXPECT_EQ(found(0), SimulatedAXClient::windowElement(42, first));
    EXPECT_EQ(found(1), SimulatedAXClient::windowElement(42, second));

    // This process's own window never qualifies; nor does anything without the capability.
    sim.desktop->quit(42);
    sim.desktop->openWindow({.pid = platform::sim::simulatedProcessID,
                             .bounds = {{0, 0}, {1440, 900}},
                             .fullScreen = true});
    EXPECT_FALSE(found(0));
    // A window of another application is opened first, so that there is something to find and the
    // missing capability is what hides it. The unchanged size of the log shows that accessibility
    // is not even asked.
    fullScreen(43, {{0, 0}, {1440, 900}});
    AppEnvironment::setCurrent(RuntimeEnvironment(RuntimeFacts{}));
    const std::size_t asked = sim.desktop->log().calls("ax").size();
    EXPECT_FALSE(found(0));
    EXPECT_EQ(sim.desktop->log().calls("ax").size(), asked);
}

TEST_F(LivePerformer, LeavingAndEnteringFullScreenChangeTheDesktopAndFramesAreWrittenInThree) {
    const std::uint32_t number = fullScreen(42, {{0, 0}, {1440, 900}});
    const MakeRoomController::Window window = *performer.fullScreenWindow(displays[0]);
    ASSERT_TRUE(performer.leaveFullScreen(window));
    EXPECT_FALSE(windowNumbered(number).fullScreen);
    EXPECT_EQ(windowNumbered(number).bounds, (Rect{{300, 200}, {500, 400}}));
    EXPECT_FALSE(found(0));

    const std::size_t before = sim.desktop->log().calls("ax").size();
    const Rect fitted{{0, 24}, {1440, 806}};
    EXPECT_TRUE(performer.setFrame(window, fitted));
    std::vector<std::string> writes;
    const auto calls = sim.desktop->log().calls("ax");
    for (std::size_t index = before; index < calls.size(); ++index) {
        if (calls[index].name == "setAttribute") {
            writes.push_back(calls[index].arguments.at(1));
        }
    }
    // The position is written on both sides of the size, so the last write settles where the
    // resized window stands.
    EXPECT_EQ(writes, (std::vector<std::string>{"AXPosition", "AXSize", "AXPosition"}));
    EXPECT_EQ(performer.readFrame(window), fitted);

    ASSERT_TRUE(performer.enterFullScreen(window));
    EXPECT_TRUE(windowNumbered(number).fullScreen);
    EXPECT_EQ(windowNumbered(number).bounds, (Rect{{0, 0}, {1440, 900}}));
    const auto again = performer.fullScreenWindow(displays[0]);
    ASSERT_TRUE(again);
    EXPECT_TRUE(performer.isSameWindow(window, *again));

    // The size alone decides success.
    sim.desktop->script().add({.seam = "ax", .name = "AXPosition", .pid = 42, .refuse = true});
    EXPECT_TRUE(performer.setFrame(window, {{10, 30}, {700, 500}}));
    sim.desktop->script().add({.seam = "ax", .name = "AXSize", .pid = 42, .refuse = true});
    EXPECT_FALSE(performer.setFrame(window, {{10, 30}, {800, 500}}));
}

TEST_F(LivePerformer, AWindowOfAQuitApplicationIsGoneAndOneOfABusyApplicationIsNot) {
    const std::uint32_t number = fullScreen(42, {{0, 0}, {1440, 900}});
    const MakeRoomController::Window window(SimulatedAXClient::windowElement(42, number));
    EXPECT_FALSE(performer.isGone(window));
    // A value that holds no element counts as gone instead of raising a bad cast; readFrame
    // likewise answers with an empty optional.
    EXPECT_TRUE(performer.isGone(MakeRoomController::Window(7)));
    // The timeout of 0.3 s is far below the scripted latency of 5 s, so the first call of either
    // kind gets no answer in time. That must not be read as gone, or a busy application's window
    // would be forgotten.
    ax.setMessagingTimeout(SimulatedAXClient::windowElement(42, number), 0.3);
    for (const char *call : {"processIdentifier", "AXRole"}) {
        sim.desktop->script().add(
            {.seam = "ax", .name = call, .pid = 42, .nthCall = 1, .latency = 5});
    }
    EXPECT_FALSE(performer.isGone(window)) << "only busy";
    sim.desktop->quit(42);
    EXPECT_TRUE(performer.isGone(window));
    EXPECT_FALSE(performer.readFrame(MakeRoomController::Window(std::string("not an element"))));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
