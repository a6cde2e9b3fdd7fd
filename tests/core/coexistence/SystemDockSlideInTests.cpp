/*
 * Checks SystemDockSlideIn, which turns pointer positions and times into a list of held dock
 * places. A tracker is built with a hold depth, gets its targets through setTargets and then takes
 * pointer moves, arrivals and expire calls in time order. A touch takes a place, and a pointer
 * that goes away starts a one-second release that expire carries out. The bool results report a
 * change of the held places, not of the targets or the deadline. Times are plain numbers from the
 * caller, so nothing here waits.
 */
#include "core/coexistence/SystemDockSlideIn.h"

#include "tests/foundation/GeometryPrinting.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using SlideIn = SystemDockSlideIn;
using Target = SlideIn::Target;
using E = DockEdge;

// Two displays side by side in the screen space.
const Rect slideFrame1{{0, 0}, {1920, 1080}};
// Y grows upwards here: y 0 is the bottom edge and 1080 the top one. The displays meet at x 1920.
const Rect slideFrame2{{1920, 0}, {1920, 1080}};
const DockPlace p1Bottom{"D1", E::bottom};
const DockPlace p1Left{"D1", E::left};
const DockPlace p1Right{"D1", E::right};
const DockPlace p2Bottom{"D2", E::bottom};

// Leaves the exposed stretches and the other rectangles at their defaults, so the whole edge can
// be touched.
Target slideTarget(DockPlace place, Rect frame = slideFrame1) {
    return Target{std::move(place), frame};
}

using Places = std::vector<DockPlace>;

TEST(SystemDockSlideIn, TouchDepthAndMargins) {
    // A touch reaches 2 points into the display and 1 point beyond it, both inclusive. On the
    // right edge x 1918 is 1920 - 2 and still counts, while 1917.5 is 2.5 points in. The other
    // rectangle spans x 400 to 600 and y -10 to 10, so it swallows the touch at {500, 1}. An
    // absent list of stretches exposes the whole edge, an empty one none of it.
    const struct {
        const char *name;
        Target target;
        Point pointer;
        bool taken;
    } cases[] = {
        {"2 points inside the bottom edge", slideTarget(p1Bottom), {500, 2}, true},
        {"2.5 points inside", slideTarget(p1Bottom), {500, 2.5}, false},
        {"0.5 below the display, inside the margin", slideTarget(p1Bottom), {500, -0.5}, true},
        {"1 below, the margin's edge", slideTarget(p1Bottom), {500, -1}, true},
        {"1.5 below, outside the margin", slideTarget(p1Bottom), {500, -1.5}, false},
        {"right edge", slideTarget(p1Right), {1918, 500}, true},
        {"right edge, too far in", slideTarget(p1Right), {1917.5, 500}, false},
        {"left edge", slideTarget(p1Left), {1.5, 500}, true},
        {"top edge", slideTarget({"D1", E::top}), {500, 1079}, true},
        {"inside another rectangle",
         Target{p1Bottom, slideFrame1, std::nullopt, {Rect{{400, -10}, {200, 20}}}},
         {500, 1},
         false},
        {"in an exposed stretch, bounds included",
         Target{p1Bottom, slideFrame1, std::vector<EdgeStretch>{{100, 300}, {500, 600}}},
         {600, 0},
         true},
        {"between exposed stretches",
         Target{p1Bottom, slideFrame1, std::vector<EdgeStretch>{{100, 300}, {500, 600}}},
         {400, 0},
         false},
        {"empty exposed list: nowhere",
         Target{p1Bottom, slideFrame1, std::vector<EdgeStretch>{}},
         {500, 0},
         false},
        {"a pointer that is not a number",
         slideTarget(p1Bottom),
         {std::numeric_limits<double>::quiet_NaN(), 0},
         false},
    };
    for (const auto &c : cases) {
        // A new tracker per row, as a hold left from one row would change the result of the next.
        SlideIn slideIn(SlideIn::releaseDepth);
        // No pointer position is known yet, so the new targets hold nothing and report no change.
        EXPECT_FALSE(slideIn.setTargets({c.target}, 0)) << c.name;
        EXPECT_EQ(slideIn.pointerMoved(c.pointer, 1), c.taken) << c.name;
        EXPECT_EQ(slideIn.places(), c.taken ? Places{c.target.place} : Places{}) << c.name;
    }
}

TEST(SystemDockSlideIn, HoldsLastWhileNearAndReleaseASecondAfterLeaving) {
    SlideIn slideIn(SlideIn::releaseDepth);
    slideIn.setTargets({slideTarget(p1Bottom)}, 0);
    EXPECT_TRUE(slideIn.pointerMoved({500, 1}, 10));
    EXPECT_EQ(slideIn.place(), p1Bottom);

    EXPECT_FALSE(slideIn.pointerMoved({500, 160}, 11)); // at the hold depth: still near
    EXPECT_EQ(slideIn.releaseDeadline(), std::nullopt);
    EXPECT_FALSE(slideIn.pointerMoved({500, 160.5}, 12)); // away since 12
    // The deadline is the moment the pointer went away plus 1, here 12 + 1. Further moves while
    // away must not push it back, or a pointer that keeps moving would hold the place for ever.
    EXPECT_EQ(slideIn.releaseDeadline(), 13);
    EXPECT_FALSE(slideIn.pointerMoved({500, 600}, 12.5)); // still away since 12
    EXPECT_EQ(slideIn.releaseDeadline(), 13);
    EXPECT_FALSE(slideIn.expire(12.99));

    // Near again before the deadline: the away time is cleared.
    EXPECT_FALSE(slideIn.pointerMoved({500, 100}, 12.9));
    EXPECT_EQ(slideIn.releaseDeadline(), std::nullopt);
    // With no deadline pending even a very late time releases nothing.
    EXPECT_FALSE(slideIn.expire(100));

    // Below the display, inside the margin, counts as at the edge.
    EXPECT_FALSE(slideIn.pointerMoved({500, -0.5}, 13));
    EXPECT_EQ(slideIn.releaseDeadline(), std::nullopt);

    // On another display: away; released at exactly away + 1 second.
    EXPECT_FALSE(slideIn.pointerMoved({2500, 500}, 20));
    EXPECT_EQ(slideIn.releaseDeadline(), 21);
    // The deadline itself counts as expired, whereas 12.99 was still short of 13 above.
    EXPECT_TRUE(slideIn.expire(21));
    EXPECT_EQ(slideIn.places(), Places{});
    EXPECT_EQ(slideIn.releaseDeadline(), std::nullopt);
}

TEST(SystemDockSlideIn, APointerInAnOtherRectangleIsAway) {
    const Rect covered{{0, 0}, {1920, 300}};
    SlideIn slideIn(SlideIn::releaseDepth);
    slideIn.setTargets({slideTarget(p1Bottom)}, 0);
    slideIn.pointerMoved({500, 1}, 1);
    // The pointer still rests at {500, 1}, which lies in the covered rectangle. setTargets judges
    // that last position against the new targets, so the release second runs from its own time, 2
    // + 1 = 3, without waiting for a pointer move.
    slideIn.setTargets({Target{p1Bottom, slideFrame1, std::nullopt, {covered}}}, 2);
    EXPECT_EQ(slideIn.releaseDeadline(), 3); // evaluated at once, away since 2
}

TEST(SystemDockSlideIn, TakingAPlaceDropsTheOtherHoldsOfItsDisplay) {
    SlideIn slideIn(2);
    slideIn.setTargets(
        {slideTarget(p1Bottom), slideTarget(p1Left), slideTarget(p2Bottom, slideFrame2)}, 0);
    EXPECT_TRUE(slideIn.pointerMoved({500, 0}, 1));
    EXPECT_TRUE(slideIn.pointerMoved({2500, 0}, 2));
    EXPECT_EQ(slideIn.places(), (Places{p1Bottom, p2Bottom}));
    // Taking p1Left drops p1Bottom at once, with no release second. Places are listed in the order
    // they were taken, so p1Left comes after p2Bottom, and place() gives the latest one.
    EXPECT_TRUE(slideIn.pointerMoved({0, 500}, 3)); // left edge of D1
    EXPECT_EQ(slideIn.places(), (Places{p2Bottom, p1Left}));
    EXPECT_EQ(slideIn.place(), p1Left);
    // The hold of D2 went away at 3 (the pointer is on D1), released a second later.
    EXPECT_EQ(slideIn.releaseDeadline(), 4);
    // A touch of an already held place is no change.
    EXPECT_FALSE(slideIn.pointerMoved({0, 400}, 3.5));
}

TEST(SystemDockSlideIn, TheFirstTouchedTargetIsTaken) {
    // The bottom-left corner touches both edges; the first target in the list wins.
    SlideIn slideIn(2);
    slideIn.setTargets({slideTarget(p1Left), slideTarget(p1Bottom)}, 0);
    // The pointer is at depth 0 for both edges, so only the list order decides, and the second
    // edge is not held as well.
    slideIn.pointerMoved({0, 0}, 1);
    EXPECT_EQ(slideIn.places(), Places{p1Left});
}

TEST(SystemDockSlideIn, TargetsReplaceHolds) {
    SlideIn slideIn(SlideIn::releaseDepth);
    const std::vector<Target> both{slideTarget(p1Bottom), slideTarget(p2Bottom, slideFrame2)};
    slideIn.setTargets(both, 0);
    slideIn.pointerMoved({500, 0}, 1);
    EXPECT_FALSE(slideIn.setTargets(both, 2)); // same targets, same pointer
    // A hold whose place is no longer a target goes at once, not after the release second. The
    // last pointer position {500, 0} is on D1, so it takes nothing on D2 in exchange.
    EXPECT_TRUE(slideIn.setTargets({slideTarget(p2Bottom, slideFrame2)}, 3));
    EXPECT_EQ(slideIn.places(), Places{});
    EXPECT_EQ(slideIn.targets().size(), 1U);
}

TEST(SystemDockSlideIn, ArrivalsTakeOnlyTargetPlaces) {
    SlideIn slideIn(2);
    slideIn.setTargets({Target{p1Bottom, slideFrame1, std::vector<EdgeStretch>{}}}, 0);
    // An arrival needs no pointer. This one fails because p1Left is not a target, the repeated one
    // below because p1Bottom is already held.
    EXPECT_FALSE(slideIn.arrived(p1Left, 1));
    EXPECT_TRUE(slideIn.arrived(p1Bottom, 1)); // nowhere exposed, yet marked by an arrival
    EXPECT_FALSE(slideIn.arrived(p1Bottom, 2));
    EXPECT_EQ(slideIn.places(), Places{p1Bottom});
}

TEST(SystemDockSlideIn, FollowMarksOnlyDuringTheLocatorsGrace) {
    const std::vector<Target> targets{slideTarget(p1Bottom), slideTarget(p1Left),
                                      slideTarget(p1Right), slideTarget(p2Bottom, slideFrame2)};
    SystemDockLocator::Location settled;
    settled.slidesInOn = "D1";
    SystemDockLocator::Location moved = settled;
    // The entry in edges for the display named by slidesInOn is all that sets moved apart from
    // settled, and it is what lets follow mark a place.
    moved.edges["D1"] = E::bottom;

    // The row with four foretold places is searched from the back: p2Bottom is on another display
    // and the top of D1 is no target, so p1Right is taken. A place already held on the display
    // beats the foretold ones, so p1Right is not marked in the row after it.
    const struct {
        const char *name;
        SystemDockLocator::Location location;
        std::vector<DockPlace> held;
        std::vector<DockPlace> foretold;
        bool changed;
        Places expected;
    } cases[] = {
        {"settled: nothing marked", settled, {}, {p1Left}, false, {}},
        {"moved: the first target of the display", moved, {}, {}, true, {p1Bottom}},
        {"moved: the last foretold place that is a target",
         moved,
         {},
         {p1Left, p1Right, DockPlace{"D1", E::top}, p2Bottom},
         true,
         {p1Right}},
        {"moved: a held place of the display first",
         moved,
         {p2Bottom, p1Left},
         {p1Right},
         false,
         {p2Bottom, p1Left}},
        {"moved to a display without targets",
         [] {
             // This has the form of a move, but no target lies on D3, so there is nothing to mark.
             SystemDockLocator::Location l;
             l.slidesInOn = "D3";
             l.edges["D3"] = E::bottom;
             return l;
         }(),
         {},
         {},
         false,
         {}},
    };
    for (const auto &c : cases) {
        SlideIn slideIn(2);
        slideIn.setTargets(targets, 0);
        // The order of the arrivals matters, since places() lists them as they came.
        for (const DockPlace &place : c.held) {
            slideIn.arrived(place, 0);
        }
        EXPECT_EQ(slideIn.follow(c.location, targets, c.foretold, 1), c.changed) << c.name;
        EXPECT_EQ(slideIn.places(), c.expected) << c.name;
    }
}

TEST(SystemDockSlideIn, FollowReportsChangesOfItsTargetsToo) {
    SlideIn slideIn(2);
    slideIn.setTargets({slideTarget(p1Bottom)}, 0);
    slideIn.arrived(p1Bottom, 0);
    // A default location marks nothing, so the true comes from the new targets alone, which drop
    // p1Bottom.
    EXPECT_TRUE(slideIn.follow({}, {slideTarget(p1Left)}, {}, 1)); // the hold's place is gone
    EXPECT_EQ(slideIn.places(), Places{});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
