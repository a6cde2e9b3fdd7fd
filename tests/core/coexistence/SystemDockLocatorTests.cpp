/*
 * Checks how a locator works out which display holds the macOS Dock and which edge it takes or
 * slides in from, given the displays and one sighting of its window. Each call to locate can also
 * change what the locator remembers: the last seen edge, the display it was found on and when that
 * began. Later answers depend on that memory, so the order and times of the calls matter. The
 * first test uses a fresh locator for each case, and the others feed a sequence to one.
 */
#include "core/coexistence/SystemDockLocator.h"

#include "tests/foundation/GeometryPrinting.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Locator = SystemDockLocator;
using Location = Locator::Location;
using Sighting = Locator::Sighting;
using E = DockEdge;

// Two displays side by side in the global space, A the main one.
const Rect locatorBoundsA{{0, 0}, {1920, 1080}};
const Rect locatorBoundsB{{1920, 0}, {2560, 1440}};

// With no arguments neither display reports a reserved edge, so an edge in the answer must come
// from the sighting, the memory or the default.
std::vector<Locator::Display> locatorDisplays(std::optional<E> reservedA = std::nullopt,
                                              std::optional<E> reservedB = std::nullopt) {
    return {{"A", locatorBoundsA, reservedA}, {"B", locatorBoundsB, reservedB}};
}

// The answer while the Dock hides itself and slides in. `assumed` is true when nothing but the
// default supports the edge, and `edges` is filled only during the grace after a move.
Location locatedSlidingIn(const std::string &display, E edge, bool assumed = false,
                          std::map<std::string, E> edges = {}) {
    return Location{std::move(edges), display, edge, assumed};
}

// Leaves the display and slide-in edge at their defaults, which is how an answer without a
// slide-in looks.
Location locatedTaking(std::map<std::string, E> edges) { return Location{std::move(edges)}; }

// One look by a fresh locator: matching, the fixed and auto-hiding cases and the fallbacks.
TEST(SystemDockLocator, OneLook) {
    // Origin and size are compared with a tolerance that includes 1 point itself: -1 against 0 and
    // 1079 against 1080 still match.
    const Rect nearA{{1, -1}, {1921, 1079}}; // 1 point off in every measure
    const Rect offA{{1.5, 0}, {1920, 1080}};
    // A fixed Dock takes its edge from the first of these that is known: the found display's own
    // reserved edge, the orientation, the last seen edge, then bottom. The last seen edge changes
    // only through reserved edges: in the case fixed on B the answer is right, from the
    // orientation, yet left from A is remembered.
    const struct {
        const char *name;
        std::vector<Locator::Display> displays;
        Sighting sighting;
        std::optional<E> lastSeen;
        Location expected;
        std::optional<E> lastSeenAfter;
    } cases[] = {
        {"1 point off in every measure still finds the display",
         locatorDisplays(),
         {.windowBounds = nearA, .orientation = E::left, .autohides = true},
         std::nullopt,
         locatedSlidingIn("A", E::left),
         std::nullopt},
        {"1.5 points off finds nothing",
         locatorDisplays(),
         {.windowBounds = offA, .orientation = E::left, .autohides = true},
         std::nullopt,
         {},
         std::nullopt},
        {"no window, no displays found",
         locatorDisplays(),
         {.autohides = true},
         E::right,
         {},
         E::right},
        {"two displays with equal bounds: the first is found",
         {{"X", locatorBoundsA, std::nullopt}, {"Y", locatorBoundsA, std::nullopt}},
         {.windowBounds = locatorBoundsA, .autohides = false},
         std::nullopt,
         locatedTaking({{"X", E::bottom}}),
         std::nullopt},
        {"fixed on B drops the edge A still reports",
         locatorDisplays(E::left),
         {.windowBounds = locatorBoundsB, .orientation = E::right, .autohides = false},
         std::nullopt,
         locatedTaking({{"B", E::right}}),
         E::left},
        {"fixed: the found display's own reserved edge wins",
         locatorDisplays(E::left, E::bottom),
         {.windowBounds = locatorBoundsB, .orientation = E::right, .autohides = false},
         std::nullopt,
         locatedTaking({{"B", E::bottom}}),
         E::bottom},
        {"fixed: the last seen edge without an orientation",
         locatorDisplays(),
         {.windowBounds = locatorBoundsA, .autohides = false},
         E::left,
         locatedTaking({{"A", E::left}}),
         E::left},
        {"fixed with no source: bottom, not assumed",
         locatorDisplays(),
         {.windowBounds = locatorBoundsA, .autohides = false},
         std::nullopt,
         locatedTaking({{"A", E::bottom}}),
         std::nullopt},
        {"auto-hide unknown with an edge reserved elsewhere counts as fixed",
         locatorDisplays(std::nullopt, E::left),
         {.windowBounds = locatorBoundsA},
         std::nullopt,
         locatedTaking({{"A", E::left}}),
         E::left},
        {"auto-hide unknown and nothing reserved: sliding in",
         locatorDisplays(),
         {.windowBounds = locatorBoundsB, .orientation = E::right},
         std::nullopt,
         locatedSlidingIn("B", E::right),
         std::nullopt},
        {"sliding in with no source: bottom, assumed",
         locatorDisplays(),
         {.windowBounds = locatorBoundsB, .autohides = true},
         std::nullopt,
         locatedSlidingIn("B", E::bottom, true),
         std::nullopt},
        {"sliding in at the last seen edge",
         locatorDisplays(),
         {.windowBounds = locatorBoundsB, .autohides = true},
         E::right,
         locatedSlidingIn("B", E::right),
         E::right},
        {"auto-hiding yet locatedTaking its edge",
         locatorDisplays(std::nullopt, E::left),
         {.windowBounds = locatorBoundsB, .orientation = E::bottom, .autohides = true},
         std::nullopt,
         locatedTaking({{"B", E::left}}),
         E::left},
        {"auto-hiding, other displays report edges: within the first grace the found one too",
         locatorDisplays(E::left),
         {.windowBounds = locatorBoundsB, .autohides = true},
         std::nullopt,
         locatedTaking({{"A", E::left}, {"B", E::left}}),
         E::left},
        {"hidden by this system: reserved edges, never a slide-in",
         locatorDisplays(E::left),
         {.windowBounds = locatorBoundsA, .autohides = true, .hiddenByMoorlane = true},
         std::nullopt,
         locatedTaking({{"A", E::left}}),
         E::left},
        {"hidden by this system, nothing reserved",
         locatorDisplays(),
         {.windowBounds = locatorBoundsA, .autohides = true, .hiddenByMoorlane = true},
         E::right,
         {},
         E::right},
        {"no display found: the last seen edge from the smallest UUID",
         {{"B2", locatorBoundsB, E::right}, {"A1", locatorBoundsA, E::left}},
         {.autohides = true},
         std::nullopt,
         locatedTaking({{"A1", E::left}, {"B2", E::right}}),
         E::left},
        {"a NaN window matches nothing",
         locatorDisplays(),
         {.windowBounds = Rect{{0, 0}, {1920, std::numeric_limits<double>::quiet_NaN()}},
          .autohides = true},
         std::nullopt,
         {},
         std::nullopt},
    };
    for (const auto &c : cases) {
        Locator locator(c.lastSeen);
        EXPECT_EQ(locator.locate(c.displays, c.sighting, 100), c.expected) << c.name;
        // Read after locate, which updates the memory before using it: with auto-hide unknown and
        // left reserved on B, a locator that remembered nothing already answers left for A.
        EXPECT_EQ(locator.lastSeenEdge(), c.lastSeenAfter) << c.name;
    }
}

TEST(SystemDockLocator, AMoveToAnotherDisplayTakesItsEdgeDuringTheGrace) {
    Locator locator;
    const auto displays = locatorDisplays();
    const Sighting onA{.windowBounds = locatorBoundsA, .orientation = E::bottom, .autohides = true};
    const Sighting onB{.windowBounds = locatorBoundsB, .orientation = E::bottom, .autohides = true};

    // The first sighting is no move: nothing taken even within the grace.
    EXPECT_EQ(locator.locate(displays, onA, 10), locatedSlidingIn("A", E::bottom));
    EXPECT_EQ(locator.locate(displays, onA, 10.5), locatedSlidingIn("A", E::bottom));

    // The grace lasts 2 seconds from the first sighting on the new display, with the end excluded:
    // started at 20, it covers 21.9 but not 22. Within it B's edge is listed as taken as well as
    // slid in from.
    EXPECT_EQ(locator.locate(displays, onB, 20),
              locatedSlidingIn("B", E::bottom, false, {{"B", E::bottom}}));
    EXPECT_EQ(locator.locate(displays, onB, 21.9),
              locatedSlidingIn("B", E::bottom, false, {{"B", E::bottom}}));
    EXPECT_EQ(locator.locate(displays, onB, 22), locatedSlidingIn("B", E::bottom)); // grace over

    // Lost, then back on the same display: a reappearance, not a move.
    EXPECT_EQ(locator.locate(displays, {.autohides = true}, 30), Location{});
    // Losing the window does not erase the last display, so B is compared with B and no grace
    // starts.
    EXPECT_EQ(locator.locate(displays, onB, 30.5), locatedSlidingIn("B", E::bottom));

    // Lost, then found on the other display: a move again, timed from the new sighting.
    EXPECT_EQ(locator.locate(displays, {.autohides = true}, 40), Location{});
    // The time without a window does not count: the grace runs from 45 to 47, so 46.5 is inside it
    // and 47.5 outside.
    EXPECT_EQ(locator.locate(displays, onA, 45),
              locatedSlidingIn("A", E::bottom, false, {{"A", E::bottom}}));
    EXPECT_EQ(locator.locate(displays, onA, 46.5),
              locatedSlidingIn("A", E::bottom, false, {{"A", E::bottom}}));
    EXPECT_EQ(locator.locate(displays, onA, 47.5), locatedSlidingIn("A", E::bottom));
}

TEST(SystemDockLocator, EdgesReportedElsewhereTakeTheNewDisplayOnlyDuringTheGrace) {
    Locator locator;
    const auto displays = locatorDisplays(E::left);
    const Sighting onB{.windowBounds = locatorBoundsB, .autohides = true};
    // Here even the first sighting starts the grace. B takes left because the edge reserved on A
    // has just been remembered; at 12 the 2 seconds are over and only A's own report remains.
    EXPECT_EQ(locator.locate(displays, onB, 10), locatedTaking({{"A", E::left}, {"B", E::left}}));
    EXPECT_EQ(locator.locate(displays, onB, 12), locatedTaking({{"A", E::left}}));
}

TEST(SystemDockLocator, TheLastSeenEdgeOutlivesTheWindow) {
    // Starts with right so that the later left can only come from the edge reserved on A.
    Locator locator(E::right);
    // Seen fixed on the left of A: remembered.
    locator.locate(locatorDisplays(E::left), {.windowBounds = locatorBoundsA, .autohides = false},
                   1);
    EXPECT_EQ(locator.lastSeenEdge(), E::left);
    // Gone, nothing reserved: it stays, and a later slide-in without orientation uses it.
    locator.locate(locatorDisplays(), {}, 2);
    EXPECT_EQ(locator.lastSeenEdge(), E::left);
    // The edge is not marked as assumed, because left comes from memory and not from the default.
    // The empty sighting at 2 does not hide the move, so the grace starts at 3.
    EXPECT_EQ(
        locator.locate(locatorDisplays(), {.windowBounds = locatorBoundsB, .autohides = true}, 3),
        locatedSlidingIn("B", E::left, false, {{"B", E::left}})); // A to B within the grace
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
