/*
 * Checks how a RebuildPlan gathers the reasons that keep docks hidden and the depths of guarded
 * edges. Reasons are held for a place, meaning a display and an edge, or for a whole display that
 * waits; guard depths are held for places alone. The plan is filled either directly or from the
 * coexistence and pin plans, whose entries merge with what is already there. A lookup asks the
 * blocked places first and the waiting displays second.
 */
#include "core/coexistence/RebuildPlan.h"

#include "core/model/DockConfig.h"

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using R = HiddenReason;
using Why = Coexistence::Reservation::Why;
// The first two share a display and the outer two an edge, so a plan that looked at only one half
// of a place would mix them up.
const DockPlace d1Bottom{"D1", DockEdge::bottom};
const DockPlace d1Left{"D1", DockEdge::left};
const DockPlace d2Bottom{"D2", DockEdge::bottom};

// From strongest to weakest the reasons are systemDockVisible, systemDockKept,
// systemDockFullScreen and waitingForPreset. Pairs are blocked in both orders to show that rank
// decides and not which call came last.
TEST(RebuildPlan, EarlierReasonsWinOnOnePlace) {
    const struct {
        std::vector<R> reasons;
        R expected;
    } cases[] = {
        {{R::systemDockKept, R::systemDockVisible}, R::systemDockVisible},
        {{R::systemDockVisible, R::systemDockKept}, R::systemDockVisible},
        {{R::waitingForPreset, R::systemDockFullScreen}, R::systemDockFullScreen},
        {{R::systemDockFullScreen, R::waitingForPreset}, R::systemDockFullScreen},
        {{R::systemDockFullScreen, R::systemDockKept, R::waitingForPreset}, R::systemDockKept},
        {{R::waitingForPreset}, R::waitingForPreset},
    };
    for (const auto &c : cases) {
        RebuildPlan plan;
        for (R reason : c.reasons) {
            plan.block(d1Bottom, reason);
        }
        plan.block(d2Bottom, R::waitingForPreset); // another place is kept apart
        EXPECT_EQ(plan.reason(d1Bottom), c.expected);
        EXPECT_EQ(plan.reason(d2Bottom), R::waitingForPreset);
        EXPECT_EQ(plan.reason(d1Left), std::nullopt);
    }
}

// Waiting does not go by rank as blocking does: systemDockVisible would win on a blocked place,
// but here it leaves the earlier waitingForPreset alone.
TEST(RebuildPlan, FirstWaitingReasonStaysAndBlockingComesFirst) {
    RebuildPlan plan;
    plan.wait("D1", R::waitingForPreset);
    plan.wait("D1", R::systemDockVisible);
    EXPECT_EQ(plan.waitingDisplays().at("D1"), R::waitingForPreset);
    EXPECT_EQ(plan.reason(d1Left), R::waitingForPreset); // any edge of a waiting display
    // The block comes after the wait and still decides for its own edge. The display's other edges
    // keep the waiting reason.
    plan.block(d1Bottom, R::systemDockKept);
    EXPECT_EQ(plan.reason(d1Bottom), R::systemDockKept);
    EXPECT_EQ(plan.reason(d2Bottom), std::nullopt);
}

// A depth counts only when it is finite and above zero, and a place keeps the largest it was
// given. The bottom edge gets 2, then 1, and stays at 2; the left edge gets 1, then 3, and ends at
// 3.
TEST(RebuildPlan, GuardDepthsOnlyGrowAndIgnoreUnusableDepths) {
    RebuildPlan plan;
    for (double depth :
         {0.0, -1.0, std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        plan.guardEdge(d1Bottom, depth);
    }
    // Equal to a fresh plan, so a refused depth does not even leave an entry of zero behind.
    EXPECT_EQ(plan, RebuildPlan());
    plan.guardEdge(d1Bottom, 2);
    plan.guardEdge(d1Bottom, 1);
    // NaN must not displace a depth that is already stored.
    plan.guardEdge(d1Bottom, std::numeric_limits<double>::quiet_NaN());
    plan.guardEdge(d1Left, 1);
    plan.guardEdge(d1Left, 3);
    EXPECT_EQ(plan.edgeGuardDepth(), (std::map<DockPlace, double>{{d1Bottom, 2}, {d1Left, 3}}));
    // Guarding an edge does not block it; the two records are separate.
    EXPECT_TRUE(plan.blocked().empty());
}

// Only a docked dock occupies its edge, so only it is hidden by a block there. Floating and zoned
// docks still carry an edge but ignore blocks on it; a waiting display hides all three kinds.
TEST(RebuildPlan, ReasonOfADockDependsOnWhetherItLiesAlongItsEdge) {
    enum class Kind { docked, floating, zoned };
    const struct {
        const char *name;
        Kind kind;
        DockEdge edge;
        bool displayWaits;
        std::optional<R> expected;
    } cases[] = {
        {"docked on a blocked edge", Kind::docked, DockEdge::bottom, false, R::systemDockKept},
        {"docked on a blocked edge of a waiting display", Kind::docked, DockEdge::bottom, true,
         R::systemDockKept},
        {"docked on a free edge", Kind::docked, DockEdge::top, false, std::nullopt},
        {"docked on a free edge of a waiting display", Kind::docked, DockEdge::top, true,
         R::waitingForPreset},
        {"floating over a blocked edge", Kind::floating, DockEdge::bottom, false, std::nullopt},
        {"floating on a waiting display", Kind::floating, DockEdge::bottom, true,
         R::waitingForPreset},
        {"zoned over a blocked edge", Kind::zoned, DockEdge::bottom, false, std::nullopt},
        {"zoned on a waiting display", Kind::zoned, DockEdge::bottom, true, R::waitingForPreset},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Docked unless floating or zone is set below, so that case needs no branch of its own.
        DockConfig dock({.id = Uuid::random(), .displayUUID = "D1", .edge = c.edge});
        if (c.kind == Kind::floating) {
            dock.floating = DockFloat(0.5, 0.1);
        } else if (c.kind == Kind::zoned) {
            dock.zone = DockZone(Rect{{0, 0}, {0.5, 0.1}});
        }
        RebuildPlan plan;
        plan.block(d1Bottom, R::systemDockKept);
        // Reasons on another display, which must not reach the dock on D1.
        plan.block(d2Bottom, R::systemDockVisible);
        plan.wait("D2", R::waitingForPreset);
        if (c.displayWaits) {
            plan.wait("D1", R::waitingForPreset);
        }
        EXPECT_EQ(plan.reason(dock), c.expected);
    }
}

// Reservations become blocks: visible gives systemDockVisible, home gives systemDockKept and
// fullScreen gives systemDockFullScreen. Several for one place are settled by rank, so D1's bottom
// edge, reserved for fullScreen and then visible, ends as systemDockVisible.
TEST(RebuildPlan, CoexistenceReservationsBlockTheirPlaces) {
    Coexistence::Plan coexistence;
    coexistence.reservations = {
        {"D1", DockEdge::bottom, Why::fullScreen}, {"D1", DockEdge::bottom, Why::visible},
        {"D1", DockEdge::left, Why::home},         {"D2", DockEdge::bottom, Why::fullScreen},
        {"D2", DockEdge::top, Why::home},          {"D2", DockEdge::top, Why::fullScreen},
    };
    RebuildPlan plan;
    // Blocked beforehand with the weakest reason, to show that add() merges by rank into what the
    // plan holds: home replaces it with systemDockKept.
    plan.block(d1Left, R::waitingForPreset);
    plan.add(coexistence);
    EXPECT_EQ(plan.blocked(), (std::map<DockPlace, R>{
                                  {d1Bottom, R::systemDockVisible},
                                  {d1Left, R::systemDockKept},
                                  {d2Bottom, R::systemDockFullScreen},
                                  {{"D2", DockEdge::top}, R::systemDockKept},
                              }));
    EXPECT_TRUE(plan.waitingDisplays().empty());
    EXPECT_TRUE(plan.edgeGuardDepth().empty());
}

// The depth of a guard is the zone's extent across its edge: the height at the top or bottom, the
// width at the sides. A zone 4 wide and 900 high on the left gives 4, and a height of -3 gives 3.
// The zones with no height or an infinite width leave no guard.
TEST(RebuildPlan, PinPlanBlocksTheKeptEdgeAndGuardsItsZones) {
    SystemDockPin::Plan pin;
    pin.edge = DockEdge::left;
    pin.reservedDisplayUUID = "D1";
    pin.zones = {
        {"D2", DockEdge::bottom, Rect{{0, 0}, {1440, 0}}}, // no height: no guard
        {"D2", DockEdge::left, Rect{{0, 0}, {4, 900}}},    // width across a side edge
        {"D2", DockEdge::top, Rect{{0, 900}, {1440, -3}}}, // height by its magnitude
        {"D3", DockEdge::right, Rect{{0, 0}, {std::numeric_limits<double>::infinity(), 9}}},
    };
    const std::map<DockPlace, double> guards = {{{"D2", DockEdge::left}, 4},
                                                {{"D2", DockEdge::top}, 3}};
    // The kept edge is blocked only when the caller avoids the system Dock and a display is
    // reserved; the left edge and "D1" then make d1Left. The guards are the same in every row.
    const struct {
        const char *name;
        bool avoid;
        std::optional<std::string> reserved;
        std::map<DockPlace, R> blocked;
    } cases[] = {
        {"avoiding, a display reserved", true, "D1", {{d1Left, R::systemDockKept}}},
        {"replacing the macOS Dock", false, "D1", {}},
        {"no display reserved", true, std::nullopt, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the display set above, so each row starts from its own value.
        pin.reservedDisplayUUID = c.reserved;
        RebuildPlan plan;
        plan.guardEdge({"D2", DockEdge::left}, 6); // a deeper guard stays
        plan.add(pin, c.avoid);
        EXPECT_EQ(plan.blocked(), c.blocked);
        // The left edge keeps the 6 it had, as the zone's 4 is smaller, while the top edge had no
        // guard and takes 3.
        EXPECT_EQ(plan.edgeGuardDepth(), (std::map<DockPlace, double>{{{"D2", DockEdge::left}, 6},
                                                                      {{"D2", DockEdge::top}, 3}}));
        // Without the earlier guard of 6, the zone's own depth of 4 shows.
        RebuildPlan fresh;
        fresh.add(pin, c.avoid);
        EXPECT_EQ(fresh.edgeGuardDepth(), guards);
    }
}

TEST(RebuildPlan, PlacesAsKeysAndReasonNames) {
    // The third place is built separately but equals d1Bottom. The set drops it only if equal
    // places also have equal hashes.
    std::unordered_set<DockPlace> places = {d1Bottom, d1Left, {"D1", DockEdge::bottom}};
    EXPECT_EQ(places.size(), 2u);
    EXPECT_NE(d1Bottom, d2Bottom);
    EXPECT_EQ(rawEnumEntries<R>().size(), 4u);
    // The entries start with systemDockVisible, the reason that outranks the others.
    EXPECT_EQ(rawEnumEntries<R>()[0].value, R::systemDockVisible);
    EXPECT_EQ(rawValue(R::systemDockFullScreen), "systemDockFullScreen");
    EXPECT_EQ(fromRaw<R>("waitingForPreset"), R::waitingForPreset);
    // An unknown name gives nothing, with no fallback to some default reason.
    EXPECT_EQ(fromRaw<R>("hidden"), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
