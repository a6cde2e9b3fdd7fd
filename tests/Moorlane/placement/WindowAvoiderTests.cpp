// Keeping windows clear of the docks on the simulated desktop with virtual time: the focus path
// with its settling and attempt bound, sweeps and their signature, the held button, the
// reserved-area notice with its requests, the display tool's placements, and a hung application.
#include "Moorlane/placement/WindowAvoider.h"

#include "Moorlane/support/AppEnvironment.h"
#include "core/coexistence/ExternalPlacements.h"
#include "foundation/Coding.h"
#include "platform/sim/SimulatedAXClient.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/catalog/WindowTestFacts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::AXElement;
using platform::sim::DesktopWorld;
using platform::sim::SimulatedAXClient;
using platform::sim::SimulatedWindow;

// The display and both docks share coordinates that grow downwards, so the bottom dock's bar
// starts at y 830 and the top dock's bar ends at 24 + 70 = 94. The frames expected below keep 4
// points clear of a bar: windows end at 826 above the bottom one and begin at 98 under the top
// one.
const Rect displayBounds{{0, 0}, {1440, 900}};
const ReservedZone bottomDock{
    displayBounds, {{0, 820}, {1440, 80}}, {{300, 830}, {840, 70}}, DockEdge::bottom};
const ReservedZone topDock{
    displayBounds, {{0, 24}, {1440, 80}}, {{300, 24}, {840, 70}}, DockEdge::top};

// Stands for the docks. Tests change its fields while the avoider runs, so a new value must be
// seen at the next question, without another start.
struct FakeHost final : WindowAvoider::Host {
    bool keep = true;
    bool alive = true;
    std::vector<ReservedZone> zones{bottomDock};
    int pollUpdates = 0;

    // A host that is gone also stops asking for clear windows, whatever keep says, so clearing
    // alive is enough to switch both answers off.
    bool keepWindowsClear() const override { return alive && keep; }
    bool present() const override { return alive; }
    std::vector<ReservedZone> avoidanceZones() const override { return zones; }
    std::vector<ReservedAreaPayload::ConnectedDisplay> displays() const override {
        return {{1, "D1", displayBounds}};
    }
    // Only counted: the tests need to know that the avoider asked for its polling to be
    // reconsidered, not what the host would do then.
    void updatePollConditions() override { ++pollUpdates; }
};

DesktopWorld trustedWorld() {
    DesktopWorld world = DesktopWorld::standard();
    // Accessibility has to be granted before the application is built from this world, since every
    // adjustment goes through the accessibility client.
    world.accessibilityTrusted = true;
    return world;
}

TEST(SweepSignature, WritesEachBarExactlySortedAndJoined) {
    struct Case {
        const char *what;
        std::vector<ReservedZone> zones;
        std::string expected;
    };
    // Checks that numbers are written in their shortest exact form: 0.5 and -12.25 keep their
    // fractions, 1440 gets no decimal point and 1e-7 becomes 1e-07.
    ReservedZone fractional = bottomDock;
    fractional.bar = {{0.5, -12.25}, {1e-7, 1440}};
    const Case cases[] = {
        {"no zones", {}, ""},
        {"one bar", {bottomDock}, "{{300, 830}, {840, 70}}"},
        {"shortest exact numbers", {fractional}, "{{0.5, -12.25}, {1e-07, 1440}}"},
        {"sorted as text", {bottomDock, topDock}, "{{300, 24}, {840, 70}}|{{300, 830}, {840, 70}}"},
    };
    // The last case passes the bottom dock first and expects the top one first: as text "{{300,
    // 24}" sorts before "{{300, 830}" because 2 comes before 8. The order in which the host lists
    // its zones therefore cannot cause a new sweep.
    for (const Case &c : cases) {
        EXPECT_EQ(WindowAvoider::sweepSignature(c.zones), c.expected) << c.what;
    }
}

// The avoider is reached through static functions, so its state outlives a test. The fixture gives
// each test a new desktop and host and has to undo what the avoider kept.
struct Avoidance : ::testing::Test {
    SimulatedApplication sim{trustedWorld()};
    SimulatedAXClient &ax = static_cast<SimulatedAXClient &>(*sim.record->ax);
    // Taken while the fixture is constructed, before SetUp replaces the environment, so that
    // TearDown can put the earlier one back.
    RuntimeEnvironment savedEnvironment = AppEnvironment::current();
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::vector<platform::DistributedNote> notices;
    // Declared after the notices its callback appends to, so it is destroyed before them and no
    // note can reach a vector that is gone.
    platform::Subscription listening;

    void SetUp() override {
        sim.desktop->launch(platform::sim::ownApplication());
        sim.desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
        AppEnvironment::setCurrent(RuntimeEnvironment(windowsInProcess()));
        listening = sim.desktop->observe(
            std::string(ReservedAreaPayload::changedName),
            [this](const platform::DistributedNote &note) { notices.push_back(note); });
    }
    // The order matters. Stopping may still post a last notice, which the subscription can receive
    // because the members are alive. Clearing the signature keeps the next test's first sweep from
    // being skipped for having the same bars. Work still queued then runs out in the environment
    // it was started in, before that is restored.
    void TearDown() override {
        WindowAvoider::stop();
        WindowAvoider::clearSweepSignature();
        sim.time.runUntilIdle();
        AppEnvironment::setCurrent(savedEnvironment);
    }
    std::uint32_t open(Rect bounds, std::int32_t pid = 42, bool focused = true) {
        return sim.desktop->openWindow(
            {.pid = pid, .bounds = bounds, .title = std::string("W"), .focused = focused});
    }
    // An unknown number gives an empty frame rather than a failure, so a comparison with a real
    // frame fails in the test that made it.
    Rect frameOf(std::uint32_t number) const {
        for (const SimulatedWindow &window : sim.desktop->world()->windows) {
            if (window.number == number) {
                return window.bounds;
            }
        }
        return {};
    }
    // "AXSize 1000x802", in order.
    std::vector<std::string> writes() const {
        // Built from the log of calls made to the accessibility client, so it shows each write and
        // its order, also when a later one undoes it. Reads and writes of other attributes are
        // left out.
        std::vector<std::string> made;
        for (const auto &call : sim.desktop->log().calls("ax")) {
            if (call.name == "setAttribute" && call.arguments.size() == 3 &&
                (call.arguments[1] == "AXSize" || call.arguments[1] == "AXPosition")) {
                made.push_back(call.arguments[1] + " " + call.arguments[2]);
            }
        }
        return made;
    }
    // The application comes forward and the desktop settles before the avoider starts, so the
    // tests begin with an observed front application and no activation still waiting. Starting
    // adjusts nothing by itself, which is why a window that already overlaps the dock has no
    // writes yet.
    void startFocused() {
        sim.desktop->activate(42);
        sim.time.runUntilIdle();
        WindowAvoider::start(host);
        sim.time.runUntilIdle();
    }
    // Posts the notification without changing the frame, always in the name of process 42. The
    // avoider has to read the window's bounds itself.
    void moved(std::uint32_t number) {
        ax.post(SimulatedAXClient::windowElement(42, number), "AXWindowMoved");
    }
};

TEST_F(Avoidance, ABurstOfNotificationsAdjustsTheFocusedWindowOnceAfterItSettled) {
    const std::uint32_t window = open({{100, 24}, {1000, 876}});
    startFocused();
    ASSERT_FALSE(WindowAvoider::observerMissing());
    moved(window);
    // The second notification comes at 0.03 s and restarts the wait. At 0.07 s nothing is written,
    // 0.04 s after it; at 0.09 s, 0.06 s after it, the one write is there. Had the first
    // notification kept its own wait, a write would have shown by 0.07 s.
    sim.time.advance(0.03);
    moved(window);
    sim.time.advance(0.04);
    EXPECT_TRUE(writes().empty()) << "still settling";
    sim.time.advance(0.02);
    // Only the side facing the dock moves: the origin stays, so only the size is written.
    EXPECT_EQ(writes(), (std::vector<std::string>{"AXSize 1000x802"}));
    // The bar starts at 830, less the gap of 4 gives a lower edge of 826, and 826 - 24 leaves a
    // height of 802.
    EXPECT_EQ(frameOf(window), (Rect{{100, 24}, {1000, 802}}));
}

TEST_F(Avoidance, WritesTheSizeFirstAndPutsAWindowBackThatNoLongerFitsItsDisplay) {
    host->zones = {topDock};
    const std::uint32_t fits = open({{100, 24}, {1000, 800}});
    startFocused();
    moved(fits);
    sim.time.advance(0.1);
    // The top moves from 24 to 94 + 4 = 98 while the lower edge stays at 824, so the height
    // becomes 824 - 98 = 726. Here both attributes change, and the size goes first.
    EXPECT_EQ(writes(), (std::vector<std::string>{"AXSize 1000x726", "AXPosition 100,98"}));
    EXPECT_EQ(frameOf(fits), (Rect{{100, 98}, {1000, 726}}));

    // Its left side hangs off the display: after the move it does not fit, so it goes back.
    sim.desktop->editWindow(fits, [](DesktopWorld &world, std::size_t at) {
        world.windows[at].bounds = {{-50, 24}, {1000, 800}};
    });
    moved(fits);
    sim.time.advance(0.1);
    const std::vector<std::string> made = writes();
    // Two writes come from the first adjustment. The other four are the attempt on the shifted
    // window and its way back, which again sets size before position and ends at the exact frame
    // the window had.
    ASSERT_EQ(made.size(), 6u);
    EXPECT_EQ((std::vector<std::string>(made.begin() + 2, made.end())),
              (std::vector<std::string>{"AXSize 1000x726", "AXPosition -50,98", "AXSize 1000x800",
                                        "AXPosition -50,24"}));
    EXPECT_EQ(frameOf(fits), (Rect{{-50, 24}, {1000, 800}}));
}

TEST_F(Avoidance, AFrameTheApplicationPushesBackIsRequestedThreeTimesInARow) {
    const Rect wanted{{100, 24}, {1000, 876}};
    const std::uint32_t window = open(wanted);
    startFocused();
    // Plays an application that insists on its own frame by setting it again after each
    // adjustment.
    const auto pushBack = [&] {
        sim.desktop->editWindow(window, [&](DesktopWorld &world, std::size_t at) {
            world.windows[at].bounds = wanted;
        });
    };
    // Each attempt costs a single write, because the origin stays with a bottom dock. Rounds one
    // to three write, rounds four and five are given up without one, so the avoider and the
    // application do not fight for ever.
    for (int round = 0; round < 5; ++round) {
        moved(window);
        sim.time.advance(0.1);
        pushBack();
    }
    EXPECT_EQ(writes().size(), 3u);
    EXPECT_EQ(frameOf(window), wanted);

    // Once it needs no change its count starts afresh.
    sim.desktop->editWindow(window, [](DesktopWorld &world, std::size_t at) {
        // With a height of 700 the window ends at 724, well above 826. The notification that
        // follows finds nothing to do and only clears the count, which lets the next overlap make
        // the fourth write.
        world.windows[at].bounds = {{100, 24}, {1000, 700}};
    });
    moved(window);
    sim.time.advance(0.1);
    pushBack();
    moved(window);
    sim.time.advance(0.1);
    EXPECT_EQ(writes().size(), 4u);
}

TEST_F(Avoidance, AHeldButtonStopsEveryPathAndKeepsTheSignatureForTheNextSweep) {
    const std::uint32_t window = open({{100, 24}, {1000, 876}});
    startFocused();
    // The second argument is the pressed button. While it is held the user may be dragging, so all
    // three ways in are tried: a notification, a poll and a sweep.
    sim.desktop->movePointer({10, 10}, 1);
    moved(window);
    sim.time.advance(0.1);
    WindowAvoider::pollFrontmostOnce();
    WindowAvoider::sweepIfNeeded();
    EXPECT_TRUE(writes().empty());
    // The sweep that was held back must not record the bars. If it did, the sweep after the
    // release would find the same signature and leave the window under the dock.
    EXPECT_EQ(WindowAvoider::lastSweepSignature(), "");

    sim.desktop->movePointer({10, 10}, 0);
    WindowAvoider::sweepIfNeeded();
    EXPECT_EQ(WindowAvoider::lastSweepSignature(), "{{300, 830}, {840, 70}}");
    EXPECT_EQ(writes(), (std::vector<std::string>{"AXSize 1000x802"}));
    // The bars did not change: no second sweep.
    sim.desktop->editWindow(window, [](DesktopWorld &world, std::size_t at) {
        world.windows[at].bounds = {{100, 24}, {1000, 876}};
    });
    // The window overlaps the dock again, yet the count of writes stays at one: a sweep compares
    // the bars only and does not look at windows once the signature matches.
    WindowAvoider::sweepIfNeeded();
    EXPECT_EQ(writes().size(), 1u);
}

TEST_F(Avoidance, ASweepLeavesFullScreenMinimisedAndNonStandardWindowsAlone) {
    // All the windows get this same overlapping frame, so what separates the one that is moved
    // from the five others is their kind or their owner, not their place.
    const Rect low{{100, 24}, {1000, 876}};
    // Opened without focus and with no application activated: a sweep must find windows on its
    // own, unlike the notification path, which deals with the focused one.
    const std::uint32_t standard = open(low, 42, false);
    const std::uint32_t fullScreen = sim.desktop->openWindow(
        {.pid = 42, .bounds = low, .title = std::string("F"), .fullScreen = true});
    const std::uint32_t minimized = sim.desktop->openWindow(
        {.pid = 42, .bounds = low, .title = std::string("M"), .minimized = true});
    const std::uint32_t dialog = sim.desktop->openWindow(
        {.pid = 42, .bounds = low, .title = std::string("D"), .subrole = std::string("AXDialog")});
    const std::uint32_t own = sim.desktop->openWindow(
        {.pid = platform::sim::simulatedProcessID, .bounds = low, .title = std::string("O")});
    sim.desktop->launch({.pid = 43,
                         .bundleID = "org.example.agent",
                         .policy = platform::ActivationPolicy::accessory});
    // An ordinary window in an application with the accessory policy. It is left alone for its
    // owner's policy, not for anything about the window.
    const std::uint32_t agent = open(low, 43, false);
    WindowAvoider::start(host);
    WindowAvoider::sweepIfNeeded();
    EXPECT_EQ(frameOf(standard), (Rect{{100, 24}, {1000, 802}}));
    for (const std::uint32_t untouched : {fullScreen, minimized, dialog, own, agent}) {
        EXPECT_EQ(frameOf(untouched), low) << untouched;
    }
}

TEST_F(Avoidance, AFailedRegistrationFallsBackToPollingUntilAnotherApplicationComesForward) {
    const std::uint32_t window = open({{100, 24}, {1000, 876}});
    // Refuses the registration for process 42 only, so the switch to process 44 further down can
    // succeed while this rule is still in force.
    sim.desktop->script().add({.seam = "ax", .name = "AXWindowMoved", .pid = 42, .refuse = true});
    startFocused();
    EXPECT_TRUE(WindowAvoider::observerMissing());
    EXPECT_GT(host->pollUpdates, 0);
    moved(window);
    sim.time.advance(0.1);
    EXPECT_TRUE(writes().empty()) << "nothing observed";
    // A poll adjusts within the call, with no settling time, as the check directly after it shows.
    WindowAvoider::pollFrontmostOnce();
    EXPECT_EQ(frameOf(window), (Rect{{100, 24}, {1000, 802}}));

    // The same frontmost application keeps the failed state.
    WindowAvoider::observeFrontmost();
    // Observing the same application again must not clear the failed state, or polling would end
    // while notifications still do not arrive.
    EXPECT_TRUE(WindowAvoider::observerMissing());
    sim.desktop->launch({.pid = 44, .bundleID = "org.example.other"});
    sim.desktop->activate(44);
    sim.time.advance(0.3);
    EXPECT_FALSE(WindowAvoider::observerMissing());
}

TEST_F(Avoidance, AnActivationLooksAtTheNewFrontWindowAQuarterSecondLater) {
    sim.desktop->launch({.pid = 44, .bundleID = "org.example.other"});
    const std::uint32_t window = open({{100, 24}, {1000, 876}}, 44);
    startFocused();
    // No notification is posted for the window; the activation alone has to bring the look. After
    // 0.2 s nothing is written, after 0.3 s the window is clear, which encloses the quarter
    // second.
    sim.desktop->activate(44);
    sim.time.advance(0.2);
    EXPECT_TRUE(writes().empty());
    sim.time.advance(0.1);
    EXPECT_EQ(frameOf(window), (Rect{{100, 24}, {1000, 802}}));
}

TEST_F(Avoidance, TheNoticeIsPostedOnChangeOrWhenForcedAndWithdrawnAtStop) {
    WindowAvoider::publishReservedArea(false);
    EXPECT_TRUE(notices.empty()) << "not started";
    WindowAvoider::start(host);
    WindowAvoider::publishReservedArea(false);
    ASSERT_EQ(notices.size(), 1u);
    const auto first = decodeValue<ReservedAreaPayload>(parseDocument(*notices[0].object));
    EXPECT_TRUE(first.enabled);
    ASSERT_EQ(first.displays.size(), 1u);
    // The inset is measured from the display's edge to the bar's far side, 900 - 830 = 70, plus
    // the gap of 4. The zone's larger strip of 80 points does not enter into it.
    EXPECT_EQ(first.displays[0].insets.bottom, 70 + 4);
    sim.time.advance(5);
    WindowAvoider::publishReservedArea(false);
    EXPECT_EQ(notices.size(), 1u) << "only the time stamp differs";
    // Forcing posts the same content once more, for a listener that missed the earlier notice.
    WindowAvoider::publishReservedArea(true);
    EXPECT_EQ(notices.size(), 2u);
    host->zones = {bottomDock, topDock};
    WindowAvoider::publishReservedArea(false);
    EXPECT_EQ(notices.size(), 3u);

    // Stopping withdraws the reservation with a notice that is disabled and lists no display, so
    // that listeners do not go on keeping room for docks that no longer ask for it. A second stop
    // has nothing left to withdraw and stays silent.
    WindowAvoider::stop();
    ASSERT_EQ(notices.size(), 4u);
    const auto last = decodeValue<ReservedAreaPayload>(parseDocument(*notices[3].object));
    EXPECT_FALSE(last.enabled);
    EXPECT_TRUE(last.displays.empty());
    WindowAvoider::stop();
    EXPECT_EQ(notices.size(), 4u) << "nothing published since";
}

TEST_F(Avoidance, RequestsAreAnsweredAtMostEveryQuarterSecond) {
    WindowAvoider::start(host);
    // Process 77 was never launched on this desktop, so an answer does not depend on knowing the
    // sender.
    const auto request = [this] {
        sim.desktop->deliver(
            {.name = std::string(ReservedAreaPayload::requestName), .senderPID = 77});
    };
    request();
    EXPECT_TRUE(notices.empty()) << "answered on a later turn";
    sim.time.runUntilIdle();
    ASSERT_EQ(notices.size(), 1u);
    sim.time.advance(0.1);
    // Two requests 0.1 s after the first answer share one reply. At 0.24 s it is still due, at
    // 0.26 s it is there. Its content has not changed, so an answer is posted where an unforced
    // publication would stay quiet.
    request();
    request();
    sim.time.advance(0.14);
    EXPECT_EQ(notices.size(), 1u);
    sim.time.advance(0.02);
    EXPECT_EQ(notices.size(), 2u) << "one answer for the burst, 0.25 s after the last";
    sim.time.advance(1);
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(Avoidance, OnlyTheDisplayToolItselfCanProtectAWindow) {
    const Rect placed{{100, 24}, {1000, 876}};
    sim.desktop->launch({.pid = 50, .bundleID = std::string(WindowAvoider::displayToolBundleID)});
    sim.desktop->launch({.pid = 51, .bundleID = "com.halvardsen.Lumenfold.helper"});
    const std::string text = R"({"schema":1,"pid":42,"frame":{"x":100,"y":24,"width":1000,)"
                             R"("height":876}})";
    struct Case {
        const char *what;
        // The sender's process decides, not the text, which is the same in each case. Even the
        // application that owns the window cannot protect it.
        std::optional<std::int32_t> sender;
        bool protectedWindow;
    };
    const Case cases[] = {
        {"no sender", std::nullopt, false},
        {"an identifier that only begins with the tool's", 51, false},
        {"another application", 42, false},
        {"the display tool", 50, true},
    };
    for (const Case &c : cases) {
        WindowAvoider::stop();
        WindowAvoider::start(host);
        const std::uint32_t window = open(placed, 42, false);
        sim.desktop->deliver({.name = std::string(ExternalPlacements::notificationName),
                              .object = text,
                              .senderPID = c.sender});
        // The bars are the same in each case, so the signature is cleared to make this sweep run
        // whatever the last case left behind. No time passes between the delivery and the sweep: a
        // placement has to be taken in at once, not on a later turn.
        WindowAvoider::clearSweepSignature();
        WindowAvoider::sweepIfNeeded();
        // An unprotected window is cut to a height of 802, so keeping the placed frame is the sign
        // of protection.
        EXPECT_EQ(frameOf(window) == placed, c.protectedWindow) << c.what;
        // Removes the window so that the next case's identical frame belongs to one window only.
        sim.desktop->editWindow(window, [](DesktopWorld &world, std::size_t at) {
            world.windows.erase(world.windows.begin() + static_cast<std::ptrdiff_t>(at));
        });
    }
}

TEST_F(Avoidance, ASweepOverAHungApplicationGoesOnInLaterTurns) {
    sim.desktop->launch({.pid = 60, .bundleID = "org.example.hung"});
    // Twelve windows that each answer slowly are more than one turn can hold, and the window of
    // the healthy application is opened after them.
    for (int index = 0; index < 12; ++index) {
        open({{100, 24}, {1000, 876}}, 60, false);
    }
    const std::uint32_t later = open({{100, 24}, {1000, 876}}, 42, false);
    // Every call of the hung application waits out its time-out.
    sim.desktop->script().add({.seam = "ax", .name = "AXRole", .pid = 60, .latency = 10});
    WindowAvoider::start(host);
    const double began = sim.time.now();
    WindowAvoider::sweepIfNeeded();
    // The first turn may pass its budget by at most 0.25 s, and the tiny term only absorbs
    // rounding. Whatever is left must be pending rather than dropped.
    EXPECT_LE(sim.time.now() - began, WindowAvoider::sweepTurnBudget + 0.25 + 1e-9);
    EXPECT_TRUE(WindowAvoider::sweepPending());
    // Waiting out 10 s for each of the twelve windows would take 120 s. Finishing within 10 s
    // shows that the waits are cut short or skipped.
    sim.time.advance(10);
    EXPECT_FALSE(WindowAvoider::sweepPending());
    EXPECT_EQ(frameOf(later), (Rect{{100, 24}, {1000, 802}})) << "reached in the end";
}

TEST_F(Avoidance, GoneDocksStopAvoidanceAndANewStartTakesOver) {
    const std::uint32_t window = open({{100, 24}, {1000, 876}});
    startFocused();
    host->alive = false;
    moved(window);
    sim.time.advance(0.1);
    WindowAvoider::pollFrontmostOnce();
    EXPECT_TRUE(writes().empty());
    // The new host takes over with no stop in between and without another activation, and the next
    // notification is handled for it.
    host = std::make_shared<FakeHost>();
    WindowAvoider::start(host);
    EXPECT_TRUE(WindowAvoider::isStarted());
    moved(window);
    sim.time.advance(0.1);
    EXPECT_EQ(frameOf(window), (Rect{{100, 24}, {1000, 802}}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
