// Reveal, park and auto-hide on virtual time: the pointer resting at the edge, leaving, holds by
// token, menus and drags keeping a dock out, dimming behind windows, fades, the hide delay, and
// the journal entry each panel event leaves.
#include "Moorlane/docks/DelayedDockHide.h"
#include "Moorlane/docks/DockPanelController.h"
#include "tests/Moorlane/docks/PanelFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::PanelFixture;

// Puts one controller through parking, revealing and hiding by calling its pointer, hold, menu,
// drag and fade entry points directly and moving virtual time between checks. Each test starts
// from a dock already parked by the fixture's first pass. Time moves only when a test advances it,
// so a delay is pinned by one check just before its end and one just after. The tests read three
// things together: the controller's own state, the bar's slide target and progress, and the events
// in the journal.
class PanelReveal : public PanelFixture {
  protected:
    // The base fixture has to be set up before the pass can create the controller. A failed
    // assertion here keeps the test body from running, so no test starts from a dock that is out.
    void SetUp() override {
        PanelFixture::SetUp();
        pass(/*parks=*/true);
        ASSERT_TRUE(controller()->isParked);
    }
    // Returns the controller, so panel().panel() is its window. It dereferences anew on each call
    // and must not be used between controller().reset() and the next pass.
    DockPanelController &panel() { return *controller(); }
    // Out and settled: the slide has ended.
    void revealFully() {
        // Entering starts the reveal delay, and the advance covers delay and slide with 0.01 s to
        // spare. The exit leaves the pointer counted as outside but also starts a hide, which is
        // cancelled so that the dock stays out until a test schedules one.
        panel().pointerEntered();
        app.time.advance(panel().revealDelay + DockBarView::slideSeconds + 0.01);
        panel().pointerExited();
        panel().delayedHide().cancel();
        ASSERT_FALSE(panel().isParked);
        ASSERT_EQ(panel().barView().slideProgress, 1);
    }
    // Moves time as a side effect, so successive calls add up: 0.09 and then 0.02 asks about 0.11
    // s after the start.
    bool parkedAfter(double seconds) {
        app.time.advance(seconds);
        return panel().isParked;
    }
};

TEST_F(PanelReveal, ParkingAtOnceGivesTheBandAndTheJournalTheParkedEvent) {
    // The one event comes from the pass in SetUp; the test itself has done nothing yet.
    const auto parking = eventsOf(Kind::panelParking);
    ASSERT_EQ(parking.size(), 1U);
    EXPECT_EQ(parking[0], (Event{Kind::panelParking, State::visible, State::parked,
                                 Reason::autoHide, dockID.text(), display}));
    // No time has been advanced, so a progress of 0 shows that the first parking happens without a
    // slide.
    EXPECT_EQ(panel().barView().slideProgress, 0);
    EXPECT_EQ(panel().panel()->frame(),
              DockPlacement::parkedWindowFrame(
                  DockGeometry::barArea(screen.frame, screen.visibleFrame), DockEdge::bottom, 0));
    EXPECT_FALSE(panel().pointerRegions());
}

TEST_F(PanelReveal, APointerRestingAtTheEdgeRevealsAfterTheDelayAndLeavingParksAgain) {
    // Leaving before the delay: no reveal, no event.
    const std::size_t before = events.size();
    // 0.1 s is half the reveal delay. The further second shows that the exit dropped the waiting
    // reveal and did not merely postpone it.
    panel().pointerEntered();
    app.time.advance(0.1);
    panel().pointerExited();
    app.time.advance(1);
    EXPECT_TRUE(panel().isParked);
    EXPECT_EQ(events.size(), before);

    panel().pointerEntered();
    // 0.19 s is just short of the 0.2 s delay and 0.21 s just past it. The abandoned approach
    // above has not shortened this wait.
    app.time.advance(0.19);
    EXPECT_TRUE(panel().isParked);
    app.time.advance(0.02);
    EXPECT_FALSE(panel().isParked);
    EXPECT_EQ(panel().panel()->frame(), panel().baseFrame);
    // The count covers both approaches, so polling happened once in all.
    EXPECT_EQ(revealPolls, 1);
    EXPECT_EQ(eventsOf(Kind::panelParking).back(),
              (Event{Kind::panelParking, State::parked, State::visible, Reason::reveal,
                     dockID.text(), display}));
    app.time.advance(DockBarView::slideSeconds);
    EXPECT_EQ(panel().barView().slideProgress, 1);

    panel().pointerExited();
    // Hiding has two stages. At 0.09 s the 0.1 s delay still runs; at 0.11 s the slide target has
    // turned to 0 but isParked stays false; only when the slide has ended is the dock parked.
    EXPECT_FALSE(parkedAfter(0.09));
    EXPECT_EQ(panel().barView().slideTarget, 1) << "the hide delay of 0.1 s has not passed";
    EXPECT_FALSE(parkedAfter(0.02)) << "sliding out";
    EXPECT_EQ(panel().barView().slideTarget, 0);
    EXPECT_TRUE(parkedAfter(DockBarView::slideSeconds));
}

TEST_F(PanelReveal, ThePointerComingBackDuringTheSlideOutReversesItAtOnce) {
    revealFully();
    panel().scheduleHide();
    // 0.11 s is past the hide delay but inside the slide, so the dock is on its way out and not
    // yet parked. That is why entering can turn the target back at once instead of waiting for a
    // reveal.
    app.time.advance(0.11);
    ASSERT_EQ(panel().barView().slideTarget, 0);
    panel().pointerEntered();
    EXPECT_EQ(panel().barView().slideTarget, 1) << "no reveal delay";
    app.time.advance(1);
    EXPECT_FALSE(panel().isParked);
    EXPECT_EQ(panel().barView().slideProgress, 1);
}

TEST_F(PanelReveal, HoldsKeepTheDockOutUntilTheLastTokenIsHandedBack) {
    // Each hold returns its own token, and only that token ends it. With two holds, handing back
    // the first leaves the dock out for as long as the second lasts.
    const Uuid first = panel().hold("information");
    EXPECT_FALSE(panel().isParked) << "a hold reveals at once";
    const Uuid second = panel().hold("stack");
    app.time.advance(1);
    EXPECT_FALSE(panel().isParked);
    panel().endHold(first);
    EXPECT_FALSE(parkedAfter(1));
    panel().endHold(Uuid::random()); // not a hold: nothing
    EXPECT_FALSE(parkedAfter(1));
    panel().endHold(second);
    // Ending the last hold does not park at once: the usual 0.1 s hide delay and the slide still
    // follow.
    EXPECT_TRUE(parkedAfter(0.1 + DockBarView::slideSeconds + 0.01));
}

TEST_F(PanelReveal, AMenuOrADragKeepsTheDockOutAndTheObserversHearOfTheDrag) {
    revealFully();
    panel().setMenuOpen(true);
    // A hide asked for while the menu is open comes to nothing, even a full second later.
    panel().scheduleHide();
    EXPECT_FALSE(parkedAfter(1));
    // Closing while the pointer is still over the dock starts no hide.
    movePointer({panel().barFrame.midX(), panel().barFrame.midY()});
    panel().pointerEntered();
    panel().setMenuOpen(false);
    EXPECT_FALSE(parkedAfter(1));
    panel().pointerExited();
    EXPECT_TRUE(parkedAfter(1));

    // Declared before the controller whose host refers to it by reference, so it is destroyed
    // after that controller.
    struct Observer final : BarObserver {
        std::vector<std::string> heard;
        void dragBegan(const Uuid &) override { heard.push_back("began"); }
        void dragEnded(const Uuid &) override { heard.push_back("ended"); }
    } observer;
    DockPanelHost observed = host();
    observed.observers = [&] { return std::vector<BarObserver *>{&observer}; };
    // The observers reach a controller through the host given to its constructor, so this part
    // needs a controller of its own.
    auto dragged = std::make_shared<DockPanelController>(dockID, observed);
    dragged->update(screen, dock(), tiles, settings, true);
    dragged->hold("edit");
    dragged->dragWillBegin();
    // The hold brought the dock out and the drag began under it. Ending the hold leaves the drag
    // as the only thing keeping the dock out. The token was not kept above, so it is read back
    // from extraHolds.
    dragged->endHold(dragged->extraHolds.begin()->first);
    app.time.advance(1);
    EXPECT_FALSE(dragged->isParked);
    dragged->dragDidEnd();
    app.time.advance(1);
    EXPECT_TRUE(dragged->isParked);
    EXPECT_EQ(observer.heard, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(PanelReveal, SwitchingAutoHideShowsAtOnceOrWaitsForThePointerToLeave) {
    events.clear();
    // Turning auto-hide off brings the dock out within the pass, with no time advanced. The
    // journal gives the reason as configuration, not reveal.
    pass(/*parks=*/false);
    EXPECT_FALSE(panel().isParked);
    EXPECT_EQ(panel().barView().slideProgress, 1) << "without a slide";
    ASSERT_FALSE(eventsOf(Kind::panelParking).empty());
    EXPECT_EQ(eventsOf(Kind::panelParking).front(),
              (Event{Kind::panelParking, State::parked, State::visible, Reason::configuration,
                     dockID.text(), display}));

    panel().pointerEntered();
    // Turning auto-hide on with the pointer inside leaves the dock out; the exit is what starts
    // the hide.
    pass(/*parks=*/true);
    EXPECT_FALSE(panel().isParked) << "the pointer is over it";
    panel().pointerExited();
    EXPECT_TRUE(parkedAfter(1));
}

TEST_F(PanelReveal, PushesAtTheSystemDocksEdgeAreReported) {
    panel().pointerEntered();
    panel().pointerExited();
    EXPECT_TRUE(pushes.empty()) << "the macOS Dock's edge is only assumed";
    // Only once the home edge is set does a push count. No time passes between entry and exit, so
    // the report does not depend on the reveal delay, and the exit brings one stop.
    homeEdge = DockEdge::bottom;
    panel().pointerEntered();
    panel().pointerExited();
    ASSERT_EQ(pushes.size(), 1U);
    EXPECT_EQ(pushes[0], std::make_pair(DockEdge::bottom, display));
    EXPECT_EQ(pushStops, 1);
}

TEST_F(PanelReveal, ADockBehindAWindowDimsUnlessInUseOrTheSystemAsksForContrast) {
    settings.fadeWhenOverlapped = true;
    revealFully();
    // The overlap is set by hand, and the opacity is worked out only when a refresh is asked for.
    panel().overlapsWindow = true;
    panel().refreshOverlapOpacity();
    EXPECT_EQ(panel().barView().opacity(), 0.35);
    EXPECT_EQ(panel().panel()->alpha(), 1) << "the bar dims, not the panel";
    // Each entry switches one reason on or off. The last is inverted, since its reason for full
    // opacity is the setting being off.
    const std::function<void(bool)> reasons[] = {
        [&](bool on) { panel().menuOpen = on; },
        [&](bool on) { panel().setAllowsKeyFocus(on); },
        [&](bool on) { panel().barView().popoverOpen = on; },
        [&](bool on) { increaseContrast = on; },
        [&](bool on) { reduceTransparency = on; },
        [&](bool on) { settings.fadeWhenOverlapped = !on; },
    };
    // Each reason must lift the bar to 1 by itself. Undoing it must bring back 0.35, which also
    // keeps one reason from hiding the failure of the next.
    for (const auto &reason : reasons) {
        reason(true);
        panel().refreshOverlapOpacity();
        EXPECT_EQ(panel().barView().opacity(), 1);
        reason(false);
        panel().refreshOverlapOpacity();
        EXPECT_EQ(panel().barView().opacity(), 0.35);
    }
    // A parked dock is not covered.
    panel().scheduleHide();
    app.time.advance(1);
    ASSERT_TRUE(panel().isParked);
    EXPECT_EQ(panel().barView().opacity(), 1);
}

TEST_F(PanelReveal, FadesTakeTwelveHundredthsAndAreSkippedWithReducedMotion) {
    events.clear();
    panel().fadeIn();
    EXPECT_EQ(events.back(), (Event{Kind::panelFade, State::hidden, State::visible,
                                    Reason::animation, dockID.text(), display}));
    // Half of 0.12 s gives an alpha near 0.5; 0.06 + 0.07 = 0.13 s is past the end.
    app.time.advance(0.06);
    EXPECT_NEAR(panel().panel()->alpha(), 0.5, 0.01);
    app.time.advance(0.07);
    EXPECT_EQ(panel().panel()->alpha(), 1);

    // Held here because the window is checked after its controller has been dropped.
    const std::shared_ptr<platform::Window> window = panel().panel();
    panel().close(/*fading=*/true, Reason::configuration);
    EXPECT_TRUE(window->ignoresMouseEvents()) << "clicks fall through while it fades";
    EXPECT_EQ(events.back(), (Event{Kind::panelFade, State::visible, State::pending,
                                    Reason::configuration, dockID.text(), display}));
    // The fade completes after the controller is gone.
    const std::weak_ptr<DockPanelController> gone = controller();
    controller().reset();
    EXPECT_TRUE(gone.expired());
    // The end of the fade hides the window, then leaves it with full alpha and taking mouse events
    // again. The journal goes from pending to hidden only now.
    app.time.advance(0.13);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->alpha(), 1);
    EXPECT_FALSE(window->ignoresMouseEvents());
    EXPECT_EQ(events.back(), (Event{Kind::panelVisibility, State::visible, State::hidden,
                                    Reason::configuration, dockID.text(), display}));

    reduceMotion = true;
    events.clear();
    // The old controller was reset, so this pass has to create a new one before controller() can
    // be used.
    pass(true);
    const std::size_t shown = events.size();
    controller()->fadeIn();
    EXPECT_EQ(events.size(), shown) << "no fade with reduced motion";
    controller()->close(/*fading=*/true, Reason::shortcut);
    EXPECT_FALSE(controller()->panel()->isVisible()) << "out at once";
    EXPECT_EQ(events.back(), (Event{Kind::panelVisibility, State::visible, State::hidden,
                                    Reason::shortcut, dockID.text(), display}));
}

TEST_F(PanelReveal, WorkForAClosedAndDroppedControllerDoesNothing) {
    revealFully();
    panel().scheduleHide();
    panel().pointerEntered();
    panel().pointerExited();
    // The exit has left delayed work behind. The weak pointer expires at the reset, which shows
    // that this work does not own the controller.
    const std::weak_ptr<DockPanelController> gone = controller();
    controller().reset();
    EXPECT_TRUE(gone.expired());
    app.time.advance(2); // the pending hide and slide find nobody
}

TEST_F(PanelReveal, TheHideDelayIsClampedAndAChangeRestartsAWaitingHide) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Finite values are held between 0 and 2, so 5 becomes 2 and -1 becomes 0. Values that are not
    // finite give 0, and that includes positive infinity, which does not become 2.
    const struct {
        double stored;
        double used;
    } cases[] = {{5, 2}, {-1, 0}, {nan, 0}, {inf, 0}, {-inf, 0}, {0.5, 0.5}, {2, 2}};
    for (const auto &c : cases) {
        EXPECT_EQ(DelayedDockHide::clamped(c.stored), c.used) << c.stored;
    }

    int runs = 0;
    DelayedDockHide hide(0.1, [&](double delay, std::function<void()> work) {
        return app.record->mainLoop->postAfter(delay, std::move(work));
    });
    hide.update(5);
    EXPECT_EQ(hide.delay, 2);
    hide.schedule([&] { ++runs; });
    app.time.advance(1.5);
    // 1.5 of the 2 s have passed. With the new delay the work is due 0.5 s from here: 0.4 s is too
    // early, 0.6 s is past it.
    hide.update(0.5); // restarts: 0.5 s from now
    app.time.advance(0.4);
    EXPECT_EQ(runs, 0);
    app.time.advance(0.2);
    EXPECT_EQ(runs, 1);
    hide.schedule([&] { ++runs; });
    hide.cancel();
    app.time.advance(3);
    EXPECT_EQ(runs, 1);
    {
        // The inner scope destroys this hide while its work is still waiting. The count stays at
        // 1, so destruction drops the work just as cancel does.
        DelayedDockHide gone(0.1, [&](double delay, std::function<void()> work) {
            return app.record->mainLoop->postAfter(delay, std::move(work));
        });
        gone.schedule([&] { ++runs; });
    }
    app.time.advance(1);
    EXPECT_EQ(runs, 1) << "gone before its time";

    // Through the pass: 5 s waits 2 s.
    settings.autohideHideDelay = 5;
    // The changed setting reaches the controller's hide delay through a pass. At 1.9 s the clamped
    // 2 s still run; at 2.1 s plus the slide the dock is parked.
    pass(true);
    revealFully();
    panel().scheduleHide();
    EXPECT_FALSE(parkedAfter(1.9));
    EXPECT_TRUE(parkedAfter(0.2 + DockBarView::slideSeconds));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
