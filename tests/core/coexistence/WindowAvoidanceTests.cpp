/*
 * Checks the code that keeps windows clear of a dock. WindowAvoidance::adjustedFrame cuts one
 * window back from one dock, and plan does so for the docks of the window's display, unless
 * ExternalPlacements knows the frame as announced. AvoidanceAttempts limits how often the same
 * frame is written and tells the latest event from older ones. WindowOverlap decides whether a
 * window covers a dock and how opaque that dock should be. Y grows downwards here, so a bottom
 * dock has the large y values.
 */
#include "core/coexistence/AvoidanceAttempts.h"
#include "core/coexistence/WindowAvoidance.h"
#include "core/coexistence/WindowOverlap.h"

#include "core/model/DockConfig.h"

#include "tests/foundation/GeometryPrinting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Avoid = WindowAvoidance;
using Planned = Avoid::Planned;
using AvoidZones = std::vector<ReservedZone>;
using E = DockEdge;

// A 1440 by 900 display with a dock on each edge, its bar centred in an 80-point strip.
const Rect avoidDisplay{{0, 0}, {1440, 900}};
// The rectangles are the display, the strip and the bar. The bar covers only x 300 to 1140 of the
// strip, which lets the tests tell a window at the bar from one beside it.
const ReservedZone bottomDock{
    avoidDisplay, {{0, 820}, {1440, 80}}, {{300, 830}, {840, 70}}, E::bottom};
const ReservedZone topDock{avoidDisplay, {{0, 0}, {1440, 80}}, {{300, 0}, {840, 70}}, E::top};
const ReservedZone leftDock{avoidDisplay, {{0, 0}, {80, 900}}, {{0, 200}, {70, 500}}, E::left};
const ReservedZone rightDock{
    avoidDisplay, {{1360, 0}, {80, 900}}, {{1370, 200}, {70, 500}}, E::right};

// Passes a gap of 4 points and a touch tolerance of 2. The window is cut back to the bar and not
// to the strip, so for the bottom dock the limit is 830 - 4 = 826.
std::optional<Rect> adjustedBy(const Rect &window, const ReservedZone &dock,
                               double minimumExtent = 240) {
    return Avoid::adjustedFrame(window, dock.zone, dock.bar, dock.edge, 4, 2, minimumExtent);
}

TEST(WindowAvoidance, AdjustedFramePerEdge) {
    // A window counts only if its side comes within 2 points of the zone's outer side: 25 + 873 =
    // 898 does for 900, while 896 does not, although it reaches into the strip. It must also
    // overlap the bar along the edge, and x 1150 is past the bar's end at 1140. The opposite side
    // of the window stays put, so at the left the origin moves to 70 + 4 = 74 and the width falls
    // from 1000 to 926.
    const struct {
        const char *name;
        Rect window;
        const ReservedZone &dock;
        std::optional<Rect> expected;
    } cases[] = {
        {"bottom", {{100, 25}, {1200, 875}}, bottomDock, Rect{{100, 25}, {1200, 801}}},
        {"bottom: within 2 points of the zone's lower side",
         {{100, 25}, {1200, 873}},
         bottomDock,
         Rect{{100, 25}, {1200, 801}}},
        {"bottom: lower side at 896 does not touch",
         {{100, 25}, {1200, 871}},
         bottomDock,
         std::nullopt},
        {"bottom: beside a short bar", {{1150, 25}, {290, 875}}, bottomDock, std::nullopt},
        {"top", {{100, 0}, {1200, 875}}, topDock, Rect{{100, 74}, {1200, 801}}},
        {"top: not touching", {{100, 3}, {1200, 800}}, topDock, std::nullopt},
        {"left", {{0, 100}, {1000, 700}}, leftDock, Rect{{74, 100}, {926, 700}}},
        {"left: above the bar", {{0, 0}, {1000, 200}}, leftDock, std::nullopt},
        {"right", {{400, 100}, {1040, 700}}, rightDock, Rect{{400, 100}, {966, 700}}},
        {"right: touching within 2 points",
         {{400, 100}, {1038, 700}},
         rightDock,
         Rect{{400, 100}, {966, 700}}},
        {"right: short of the zone", {{400, 100}, {966, 700}}, rightDock, std::nullopt},
        {"a window that is not a number",
         {{std::numeric_limits<double>::quiet_NaN(), 25}, {1200, 875}},
         bottomDock,
         std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(adjustedBy(c.window, c.dock), c.expected) << c.name;
    }
}

TEST(WindowAvoidance, TheMinimumExtentIsKeptInclusively) {
    const Rect window{{100, 585}, {1200, 315}}; // 826 - 585 = 241 would remain
    EXPECT_EQ(adjustedBy(window, bottomDock, 241), (Rect{{100, 585}, {1200, 241}}));
    // The 241 points that would remain are too few, so the window is left whole instead of being
    // cut to the minimum.
    EXPECT_EQ(adjustedBy(window, bottomDock, 241.5), std::nullopt);
    // A window whose lower side is already at the limit.
    EXPECT_EQ(adjustedBy({{100, 25}, {1200, 801}}, bottomDock), std::nullopt);
}

TEST(WindowAvoidance, PlanAgainstEveryZoneOfTheWindowsDisplay) {
    const Rect secondDisplay{{1440, 0}, {1920, 1080}};
    // This bar spans its whole display, so a miss in the rows below is not due to a window
    // standing beside it.
    const ReservedZone secondBottom{
        secondDisplay, {{1440, 1000}, {1920, 80}}, {{1440, 1010}, {1920, 70}}, E::bottom};
    // Changes add up over the docks: with two edges the height goes to 801 and the left side to
    // 74. In the third row only 826 - 600 = 226 points of height would remain, so the bottom dock
    // is skipped and the left one still applies. A centre at 1000 + 500 = 1500 lies on the second
    // display, where the lower side at 900 is far from 1080, hence no plan.
    const struct {
        const char *name;
        Rect window;
        AvoidZones zones;
        std::optional<Planned> expected;
    } cases[] = {
        {"one dock",
         {{100, 25}, {1200, 875}},
         {bottomDock},
         Planned{{{100, 25}, {1200, 801}}, avoidDisplay}},
        {"docks on two edges",
         {{0, 25}, {1200, 875}},
         {bottomDock, leftDock},
         Planned{{{74, 25}, {1126, 801}}, avoidDisplay}},
        {"too small at one dock, still pushed at the other",
         {{0, 600}, {1200, 300}},
         {bottomDock, leftDock},
         Planned{{{74, 600}, {1126, 300}}, avoidDisplay}},
        {"unchanged", {{200, 100}, {800, 600}}, {bottomDock, leftDock}, std::nullopt},
        {"centred on another display: its zone is not looked at",
         {{1000, 25}, {600, 875}},
         {bottomDock, secondBottom},
         Planned{{{1000, 25}, {600, 801}}, avoidDisplay}},
        {"reaching into a zone of a display it is not centred on",
         {{1000, 25}, {1000, 875}},
         {bottomDock, secondBottom},
         std::nullopt},
        {"a centre on the display's right side belongs to the next",
         {{1040, 25}, {800, 875}},
         {bottomDock, secondBottom},
         std::nullopt},
    };
    for (const auto &c : cases) {
        // Each row gets an empty store, since a frame recorded there could keep plan from giving a
        // result.
        ExternalPlacements placements;
        EXPECT_EQ(Avoid::plan(c.window, 42, c.zones, placements, 0), c.expected) << c.name;
    }
}

TEST(WindowAvoidance, TheTouchTestUsesTheIncomingFrame) {
    // A second bottom dock with a taller strip and a higher bar: after the first dock the
    // window's lower side is at 826, yet it still touches the second zone as it came in.
    const ReservedZone tallBottom{
        avoidDisplay, {{0, 700}, {1440, 200}}, {{1200, 710}, {200, 190}}, E::bottom};
    ExternalPlacements placements;
    // The first dock moves the lower side from 900 to 826, the second to 710 - 4 = 706, which
    // leaves 706 - 25 = 681 points. If the touch test read the running frame, 826 would miss the
    // outer side at 900 and the height would stay 801.
    EXPECT_EQ(Avoid::plan({{100, 25}, {1200, 875}}, 42, AvoidZones{bottomDock, tallBottom},
                          placements, 0),
              (Planned{{{100, 25}, {1200, 681}}, avoidDisplay}));
    // Everything else reads the running frame: beside the second bar, no further change.
    EXPECT_EQ(Avoid::plan({{100, 25}, {1000, 875}}, 42, AvoidZones{bottomDock, tallBottom},
                          placements, 0),
              (Planned{{{100, 25}, {1000, 801}}, avoidDisplay}));
}

TEST(WindowAvoidance, AnnouncedPlacementsAreLeftAlone) {
    const Rect window{{100, 25}, {1200, 875}};
    ExternalPlacements placements;
    placements.record(42, window, 10);
    // A match of id and frame leaves the window alone and also marks the entry as confirmed, so
    // plan changes the store it is given.
    EXPECT_EQ(Avoid::plan(window, 42, AvoidZones{bottomDock}, placements, 11), std::nullopt);
    EXPECT_TRUE(placements.entries()[0].confirmed);
    // The same frame under another id is not covered by the announcement.
    EXPECT_TRUE(Avoid::plan(window, 43, AvoidZones{bottomDock}, placements, 11).has_value());
}

TEST(WindowAvoidance, OnlyDocksAtAnEdgeHaveAZone) {
    DockConfig docked({.displayUUID = "D1", .edge = E::left});
    EXPECT_EQ(Avoid::zone(docked, avoidDisplay, leftDock.zone, leftDock.bar), leftDock);
    // Each variant is a copy of the docked config with one more field set, so that field alone
    // causes the missing zone. The edge is still left in both, which shows that an edge by itself
    // is not enough.
    DockConfig floating = docked;
    floating.floating = DockFloat(0.5, 0.1);
    EXPECT_EQ(Avoid::zone(floating, avoidDisplay, leftDock.zone, leftDock.bar), std::nullopt);
    DockConfig zoned = docked;
    zoned.zone = DockZone(Rect{{0, 0}, {0.5, 0.1}});
    EXPECT_EQ(Avoid::zone(zoned, avoidDisplay, leftDock.zone, leftDock.bar), std::nullopt);
}

TEST(WindowAvoidance, OverflowsDisplay) {
    // An overshoot of 1 point is allowed and 1.5 is not. A frame that starts inside can overflow
    // by its size, as 100 + 2000 = 2100 is past 1440. One that is not a number counts as
    // overflowing, whereas adjustedFrame gives no result for it.
    const struct {
        Rect actual;
        bool overflows;
    } cases[] = {
        {{{0, 0}, {1440, 900}}, false},
        {{{-1, 0}, {1441, 900}}, false},
        {{{-1.5, 0}, {500, 500}}, true},
        {{{0, 0}, {1440, 901.5}}, true},
        {{{100, 100}, {2000, 100}}, true},
        {{{std::numeric_limits<double>::quiet_NaN(), 0}, {1, 1}}, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Avoid::overflowsDisplay(c.actual, avoidDisplay), c.overflows)
            << ::testing::PrintToString(c.actual);
    }
}

TEST(AvoidanceAttempts, TheSameFrameIsWrittenAtMostThreeTimes) {
    AvoidanceAttempts attempts;
    const Rect first{{0, 0}, {800, 600}};
    const Rect second{{0, 0}, {800, 500}};
    // allows counts while it answers, so a caller has to ask once per write and not just to look.
    EXPECT_TRUE(attempts.allows(7, first));
    EXPECT_TRUE(attempts.allows(7, first));
    EXPECT_TRUE(attempts.allows(7, first));
    EXPECT_FALSE(attempts.allows(7, first));
    EXPECT_FALSE(attempts.allows(7, first));
    EXPECT_TRUE(attempts.allows(8, first));  // per process
    EXPECT_TRUE(attempts.allows(7, second)); // another frame: a fresh count
    // There is one entry per process: the new frame replaces the old one together with its count.
    EXPECT_EQ(attempts.tried().at(7), (AvoidanceAttempts::Tried{second, 1}));
    // Allowed again although it was refused above, as its used-up count went when second took over
    // the entry.
    EXPECT_TRUE(attempts.allows(7, first));
    attempts.clear(7);
    EXPECT_FALSE(attempts.tried().contains(7));
    EXPECT_TRUE(attempts.allows(7, first));
}

TEST(AvoidanceAttempts, OnlyTheLatestGenerationActs) {
    AvoidanceAttempts attempts;
    // Numbers rise from 1 with each arrival. Work begun for an earlier one can learn from isLatest
    // that a newer one has come.
    const std::int64_t first = attempts.arrived();
    const std::int64_t second = attempts.arrived();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_FALSE(attempts.isLatest(first));
    EXPECT_TRUE(attempts.isLatest(second));
}

TEST(WindowOverlap, WindowsThatOverlapADock) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Rect dock{{300, 830}, {840, 70}};
    // Reaches down to y 850 and so covers the upper 20 points of the dock, which begins at 830.
    const Rect over{{0, 0}, {1440, 850}};
    // The window values are layer, bounds, alpha and owner. Alpha has to be finite and above 0,
    // the owner positive and not in the ignored set {7}, and the bounds finite with an area.
    // Sharing only the line at y 830 is no overlap.
    const struct {
        const char *name;
        WindowInfo window;
        bool overlaps;
    } cases[] = {
        {"an ordinary window", {0, over, 1, 42}, true},
        {"layer 3", {3, over, 1, 42}, false},
        {"a negative layer", {-1, over, 1, 42}, false},
        {"alpha 0", {0, over, 0, 42}, false},
        {"alpha not a number", {0, over, nan, 42}, false},
        {"alpha infinite", {0, over, inf, 42}, false},
        {"owner 0", {0, over, 1, 0}, false},
        {"a negative owner", {0, over, 1, std::numeric_limits<std::int32_t>::min()}, false},
        {"the largest owner", {0, over, 1, std::numeric_limits<std::int32_t>::max()}, true},
        {"an ignored owner", {0, over, 1, 7}, false},
        {"touching along the dock's upper side", {0, {{0, 0}, {1440, 830}}, 1, 42}, false},
        {"infinite bounds", {0, {{0, 0}, {inf, 850}}, 1, 42}, false},
        {"bounds that are not numbers", {0, {{0, nan}, {1440, 850}}, 1, 42}, false},
        {"no area", {0, {{0, 0}, {0, 900}}, 1, 42}, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WindowOverlap::intersects(dock, std::vector<WindowInfo>{c.window}, {7}),
                  c.overlaps)
            << c.name;
    }
    const std::vector<WindowInfo> windows{{0, over, 1, 42}};
    // This window does overlap the dock above, so the false comes from the dock rectangle, which
    // has no width here and is not a number in the next line.
    EXPECT_FALSE(WindowOverlap::intersects({{0, 0}, {0, 70}}, windows, {}));
    EXPECT_FALSE(WindowOverlap::intersects({{nan, 0}, {10, 70}}, windows, {}));
    EXPECT_FALSE(WindowOverlap::intersects(dock, {}, {}));
}

TEST(WindowOverlap, OpacityFadesOnlyAnOverlappedDockLeftAlone) {
    // The faded value needs the first two flags true and the last three false.
    EXPECT_EQ(WindowOverlap::opacity(true, true, false, false, false), 0.35);
    // Each row flips a single flag of that combination, and one flip is enough for full opacity.
    const bool flags[][5] = {
        {false, true, false, false, false}, {true, false, false, false, false},
        {true, true, true, false, false},   {true, true, false, true, false},
        {true, true, false, false, true},
    };
    for (const auto &f : flags) {
        EXPECT_EQ(WindowOverlap::opacity(f[0], f[1], f[2], f[3], f[4]), 1.0);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
