// The projection's rules over unusable rectangles, ties, look-alike windows, the freshness edge
// of exactly 2 seconds and times that cannot be judged.
#include "core/windows/WindowCatalogProjection.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Ordered comparisons with NaN are false whichever way round they are written, so a plain age
// check finds such a time neither too old nor too new. The cases below pin down that it is
// refused.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// Capture times below are offsets in seconds from this value. 100 - 2 is exact in a double, so the
// case of exactly 2 seconds tests the edge itself and no rounding error.
constexpr double now = 100;

using Decision = RunningAppFilterDecision;
using Projection = WindowCatalogProjection;

Rect rect(double x, double y, double width, double height) { return {{x, y}, {width, height}}; }

// A on the left of B, 1000 by 1000 each; C below both.
const std::vector<CatalogDisplay> displays{{"A", rect(0, 0, 1000, 1000)},
                                           {"B", rect(1000, 0, 1000, 1000)}};

TEST(CatalogDisplayChoice, UnusableRectanglesBelongNowhere) {
    // Zero width, negative height, a NaN origin and an infinite width are tried in turn. In the
    // last rectangle both numbers are finite, but the right edge, 1e308 + 1.7e308, passes the
    // largest double of about 1.8e308 and becomes infinite.
    for (const Rect &unusable : {rect(10, 10, 0, 100), rect(10, 10, 100, -5), rect(nan, 0, 10, 10),
                                 rect(0, 0, inf, 10), rect(1e308, 0, 1.7e308, 10)}) {
        EXPECT_EQ(Projection::display(unusable, displays), std::nullopt);
    }
    EXPECT_EQ(Projection::display(rect(10, 10, 100, 100), {}), std::nullopt);
    // A display of zero width shares no area with a window, so it is not chosen even when it is
    // the sole entry.
    EXPECT_EQ(Projection::display(rect(10, 10, 100, 100), {{"flat", rect(0, 0, 0, 1000)}}),
              std::nullopt);
}

TEST(CatalogDisplayChoice, LargestAreaWinsAndAnExactTieForItBelongsToNone) {
    // The window spans x 900 to 1100, so A and B get 100 by 100 = 10000 each and neither wins. One
    // point further left gives A 101 * 100 = 10100 against 9900. The third window starts at 2100,
    // past B's right edge at 2000, and overlaps nothing.
    EXPECT_EQ(Projection::display(rect(900, 0, 200, 100), displays), std::nullopt);
    EXPECT_EQ(Projection::display(rect(899, 0, 200, 100), displays), "A");
    EXPECT_EQ(Projection::display(rect(2100, 0, 200, 100), displays), std::nullopt);

    // Areas 10, 10, 20: the later larger area clears the tie; 20, 10, 20 stays tied.
    const std::vector<CatalogDisplay> strips{
        {"A", rect(0, 0, 10, 1)}, {"B", rect(10, 0, 10, 1)}, {"C", rect(20, 0, 20, 1)}};
    EXPECT_EQ(Projection::display(rect(0, 0, 40, 1), strips), "C");
    const std::vector<CatalogDisplay> tied{
        {"A", rect(0, 0, 20, 1)}, {"B", rect(20, 0, 10, 1)}, {"C", rect(30, 0, 20, 1)}};
    // C's 20 must be compared with the largest area so far, which is A's 20, and not with B's 10
    // just before it. Otherwise C would win.
    EXPECT_EQ(Projection::display(rect(0, 0, 50, 1), tied), std::nullopt);
    // An area that overflows makes the answer absent.
    EXPECT_EQ(Projection::display(rect(-1e300, -1e300, 1.5e300, 1.5e300),
                                  {{"huge", rect(-1e300, -1e300, 1.5e300, 1.5e300)}}),
              std::nullopt);
}

// GoogleTest builds a new fixture for each test, so the random process IDs are shared within a
// test but not between tests. The records made here belong to app unless a test changes the owner.
struct JoinFixture : ::testing::Test {
    ProcessInstanceID app{Uuid::random()};
    ProcessInstanceID other{Uuid::random()};
    CatalogStamp stamp{1, 2, 3, 4};

    // Each call draws a new token, so two calls with the same frame give two separate windows that
    // nothing but the token tells apart. The default time is 1 second old and therefore fresh.
    AXWindowRecord ax(const Rect &frame, double capturedAt = now - 1) const {
        return {.token = WindowActionToken(Uuid::random()),
                .process = app,
                .title = "T",
                .frame = frame,
                .capturedAt = capturedAt};
    }
    // The window ID is 1 in every record, so tests that pass several records tell them apart by
    // frame, owner, time or on-screen state, not by ID.
    CGWindowRecord cg(const Rect &frame, double capturedAt = now - 1,
                      std::optional<bool> onScreen = true) const {
        return {.windowID = 1,
                .process = app,
                .frame = frame,
                .isOnScreen = onScreen,
                .capturedAt = capturedAt};
    }
    // The join's result is keyed by the accessibility window's token, so a window without evidence
    // is simply missing from it. The index picks the window to ask about and must be within the
    // first list.
    bool located(const std::vector<AXWindowRecord> &windows,
                 const std::vector<CGWindowRecord> &list, std::size_t index = 0) const {
        return Projection::join(windows, list, stamp, displays, now).count(windows[index].token) >
               0;
    }
};

TEST_F(JoinFixture, FramesMatchWithinTwoPoints) {
    const AXWindowRecord window = ax(rect(100, 100, 800, 600));
    // The four differences are 1.5, -2, 1 and 2 points, so each measure is within the limit and
    // two of them lie exactly on it.
    const auto joined =
        Projection::join({window}, {cg(rect(101.5, 98, 801, 602))}, stamp, displays, now);
    ASSERT_EQ(joined.count(window.token), 1u);
    const WindowLocationEvidence &evidence = joined.at(window.token);
    EXPECT_EQ(evidence.displayUUID, "A");
    EXPECT_EQ(evidence.isOnScreen, true);
    EXPECT_EQ(evidence.axCapturedAt, now - 1);
    EXPECT_EQ(evidence.stamp, stamp);
    // Here x alone is off by 2.5 points. One measure beyond the limit is enough to refuse the
    // pair, though the other three are equal.
    EXPECT_FALSE(located({window}, {cg(rect(102.5, 100, 800, 600))}));

    // The frame is identical, so the owning process is the sole reason for the refusal.
    CGWindowRecord foreign = cg(rect(100, 100, 800, 600));
    foreign.process = other;
    EXPECT_FALSE(located({window}, {foreign}));
    // The list's frame decides the display; without displays there is none.
    const auto noDisplays =
        Projection::join({window}, {cg(rect(100, 100, 800, 600))}, stamp, {}, now);
    EXPECT_EQ(noDisplays.at(window.token).displayUUID, std::nullopt);
}

TEST_F(JoinFixture, LookAlikesOnEitherSideGetNoEvidence) {
    const Rect place = rect(100, 100, 800, 600);
    // Each of the two windows is asked about, because giving the single record to whichever comes
    // first would be a guess. With equal frames and titles, neither may have it.
    EXPECT_FALSE(located({ax(place), ax(place)}, {cg(place)}, 0));
    EXPECT_FALSE(located({ax(place), ax(place)}, {cg(place)}, 1));
    // The reverse case: one window fits two records, so there is no telling which of them
    // describes it.
    EXPECT_FALSE(located({ax(place)}, {cg(place), cg(place)}));
    // The counter-check counts look-alikes whatever their age.
    EXPECT_FALSE(located({ax(place), ax(place, now - 50)}, {cg(place)}, 0));
}

TEST_F(JoinFixture, BothReadingsMustBeFresh) {
    const Rect place = rect(100, 100, 800, 600);
    struct Case {
        double axAt;
        double cgAt;
        double at;
        bool located;
    };
    // The first case has both ages at exactly 2 seconds, which still counts as fresh; 2.001 does
    // not. The others fail through a reading 0.5 seconds in the future, a NaN current time, a NaN
    // reading and an infinitely old one. One bad reading spoils the pair even when its partner is
    // fresh.
    for (const Case &c : {Case{now - 2, now - 2, now, true}, Case{now - 2.001, now, now, false},
                          Case{now, now + 0.5, now, false}, Case{now, now, nan, false},
                          Case{nan, now, now, false}, Case{now, -inf, now, false}}) {
        const AXWindowRecord window = ax(place, c.axAt);
        const auto joined = Projection::join({window}, {cg(place, c.cgAt)}, stamp, displays, c.at);
        EXPECT_EQ(joined.count(window.token) == 1, c.located) << c.axAt << " " << c.cgAt;
    }
    // Both frames are equal and both readings are fresh, but a zero width is unusable, so equality
    // alone must not produce evidence.
    EXPECT_TRUE(
        Projection::join({ax(rect(0, 0, 0, 10))}, {cg(rect(0, 0, 0, 10))}, stamp, displays, now)
            .empty());
}

TEST(CatalogLocationState, StampsAndAgesDecide) {
    const CatalogStamp stamp{1, 1, 1, 1};
    // The last parameter is the stamp the evidence was gathered under. The cases compare it with
    // the current stamp of four ones.
    const auto evidence = [&](double axAt, double cgAt, CatalogStamp at) {
        return std::optional<WindowLocationEvidence>(WindowLocationEvidence{
            .displayUUID = "A", .axCapturedAt = axAt, .cgCapturedAt = cgAt, .stamp = at});
    };
    struct Case {
        std::optional<WindowLocationEvidence> evidence;
        double at;
        WindowLocationState state;
    };
    // A difference in the fourth stamp value leaves the evidence current, while a difference in
    // any of the first three makes it unknown. With equal stamps the ages decide: 2.5 and 0.5
    // seconds give outdated, because one reading beyond 2 seconds is enough. A future, infinite or
    // NaN time gives unknown instead, since no age can be worked out from it.
    const Case cases[] = {
        {std::nullopt, now, WindowLocationState::unknown},
        {evidence(now - 1, now - 1, {1, 1, 1, 9}), now, WindowLocationState::current},
        {evidence(now - 1, now - 1, {1, 2, 1, 1}), now, WindowLocationState::unknown},
        {evidence(now - 1, now - 1, {0, 1, 1, 1}), now, WindowLocationState::unknown},
        {evidence(now - 1, now - 1, {1, 1, 2, 1}), now, WindowLocationState::unknown},
        {evidence(now - 2.5, now - 0.5, stamp), now, WindowLocationState::outdated},
        {evidence(now - 2, now - 2, stamp), now, WindowLocationState::current},
        {evidence(now - 1, now + 1, stamp), now, WindowLocationState::unknown},
        {evidence(now - 1, now - 1, stamp), nan, WindowLocationState::unknown},
        {evidence(-inf, now - 1, stamp), now, WindowLocationState::unknown},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Projection::state(c.evidence, stamp, c.at), c.state);
    }
}

TEST(CatalogLocationFilter, EvidenceMustProveEveryCondition) {
    // An absent on-screen value means not known, which is different from false. A filter for the
    // current desktops refuses both, as a match needs proof.
    const WindowLocationEvidence onA{.displayUUID = "A", .isOnScreen = std::nullopt};
    const WindowLocationEvidence onAShown{.displayUUID = "A", .isOnScreen = true};
    const WindowLocationEvidence nowhere{.isOnScreen = true};
    EXPECT_FALSE(Projection::matches(onA, {.displayUUID = "A", .onCurrentDesktops = true}));
    EXPECT_TRUE(Projection::matches(onAShown, {.displayUUID = "A", .onCurrentDesktops = true}));
    EXPECT_FALSE(Projection::matches(onAShown, {.displayUUID = "B"}));
    EXPECT_FALSE(Projection::matches(nowhere, {.displayUUID = "A"}));
    // An empty filter sets no condition, so there is nothing to prove, and even evidence without a
    // display or on-screen value matches.
    EXPECT_TRUE(Projection::matches(nowhere, {}));
    EXPECT_TRUE(Projection::matches(WindowLocationEvidence{}, {}));
}

TEST(CatalogRunningApp, DecidesOnlyFromFreshProvenRecords) {
    const ProcessInstanceID app(Uuid::random());
    const ProcessInstanceID other(Uuid::random());
    // The age is subtracted from now, so a negative one places the capture in the future: -1 gives
    // 101.
    const auto record = [&](const Rect &frame, double age, std::optional<bool> onScreen,
                            ProcessInstanceID owner) {
        return CGWindowRecord{.windowID = 1,
                              .process = owner,
                              .frame = frame,
                              .isOnScreen = onScreen,
                              .capturedAt = now - age};
    };
    // Each frame lies wholly inside one display: x 10 to 310 is within A, and x 1010 to 1310 is
    // within B.
    const Rect onA = rect(10, 10, 300, 300);
    const Rect onB = rect(1010, 10, 300, 300);
    const WindowSpatialFilter displayA{.displayUUID = "A"};
    const WindowSpatialFilter desktops{.onCurrentDesktops = true};
    using Status = CatalogSourceStatus;
    struct Case {
        const char *name;
        std::vector<CGWindowRecord> records;
        Status status;
        std::vector<CatalogDisplay> shown;
        WindowSpatialFilter filter;
        Decision decision;
    };
    // One fresh record that meets the filter is enough to include the app, even beside old or
    // undecided ones. Exclusion needs more: a complete reading in which each of the app's records
    // is fresh and proven not to fit. The record 3 seconds old in "on B and one old" might since
    // have moved to A, so it blocks exclusion. Having no records excludes after a complete reading
    // but not after a partial one. Without a filter the app is included before the reading's
    // status matters.
    const Case cases[] = {
        {"no filter, unavailable reading",
         {},
         Status::unavailable,
         displays,
         {},
         Decision::include},
        {"stale reading",
         {record(onA, 0, true, app)},
         Status::stale,
         displays,
         displayA,
         Decision::fallbackUnknown},
        {"filter display missing",
         {record(onA, 0, true, app)},
         Status::complete,
         {displays[1]},
         displayA,
         Decision::fallbackUnknown},
        {"no displays",
         {record(onA, 0, true, app)},
         Status::complete,
         {},
         displayA,
         Decision::fallbackUnknown},
        {"all on B",
         {record(onB, 0, true, app), record(onB, 1, true, app)},
         Status::complete,
         displays,
         displayA,
         Decision::exclude},
        {"on B and one old",
         {record(onB, 0, true, app), record(onB, 3, true, app)},
         Status::complete,
         displays,
         displayA,
         Decision::fallbackUnknown},
        {"old, then fresh on A",
         {record(onB, 3, true, app), record(onA, 0, true, app)},
         Status::complete,
         displays,
         displayA,
         Decision::include},
        {"other process on A",
         {record(onA, 0, true, other)},
         Status::complete,
         displays,
         displayA,
         Decision::exclude},
        {"none after complete", {}, Status::complete, displays, displayA, Decision::exclude},
        {"none after partial", {}, Status::partial, displays, displayA, Decision::fallbackUnknown},
        {"astride two displays",
         {record(rect(900, 0, 200, 100), 0, true, app)},
         Status::complete,
         displays,
         displayA,
         Decision::fallbackUnknown},
        {"unusable frame",
         {record(rect(0, 0, 0, 0), 0, true, app)},
         Status::complete,
         displays,
         displayA,
         Decision::fallbackUnknown},
        {"on-screen unknown",
         {record(onA, 0, std::nullopt, app)},
         Status::complete,
         displays,
         desktops,
         Decision::fallbackUnknown},
        {"on-screen unknown, another shown",
         {record(onA, 0, std::nullopt, app), record(onB, 0, true, app)},
         Status::complete,
         displays,
         desktops,
         Decision::include},
        {"off screen",
         {record(onA, 0, false, app)},
         Status::complete,
         displays,
         desktops,
         Decision::exclude},
        {"from the future",
         {record(onA, -1, true, app)},
         Status::complete,
         displays,
         displayA,
         Decision::fallbackUnknown},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Projection::runningApp(app, c.records, c.status, {}, c.shown, c.filter, now),
                  c.decision)
            << c.name;
    }
    // This record would give include at a valid time, so the NaN clock alone causes the fallback.
    EXPECT_EQ(Projection::runningApp(app, {record(onA, 0, true, app)}, Status::complete, {},
                                     displays, displayA, nan),
              Decision::fallbackUnknown);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
