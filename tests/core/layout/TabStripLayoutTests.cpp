/*
 * Checks how a strip of tabs is fitted into a given room: as a row on the bottom and top edges,
 * and as a column or a single pop-up on the left and right. The strip helper passes each case to
 * the layout function with one fixed set of sizes, so expected numbers can be worked out by hand
 * from that set. Cases sit exactly on a limit and just past it, because the switch to overflow or
 * to a pop-up happens there.
 */
#include "core/layout/TabStripLayout.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using DockGeometry::TabStripLayout;
using Form = TabStripLayout::Form;
using Widths = std::vector<double>;
using Shown = std::vector<std::int64_t>;
// Neither of these may leak into a width: the tables use them both as tab widths and as room.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Padding on both sides 12; a row is 8 + 22 + 12 = 42 deep; the overflow control with the space
// before it takes 34.
constexpr DockGeometry::TabStripSizes sizes{.controlHeight = 22,
                                            .spacing = 4,
                                            .padding = 6,
                                            .gap = 8,
                                            .overflowWidth = 30,
                                            .minimumTabWidth = 40,
                                            .popUpWidth = 120};

// Fixes the sizes for the tests below. Changing one of those constants changes nearly every
// expected number in the tables.
std::optional<TabStripLayout> strip(const Widths &widths, std::int64_t selected, DockEdge edge,
                                    Size room) {
    return DockGeometry::tabStripLayout(widths, selected, edge, room, sizes);
}

// A strip needs at least two tabs and a selected index inside the list. The largest 64-bit index
// checks that the bounds test does not overflow or wrap.
TEST(TabStripLayout, NoStripWithoutTwoTabsAndASelection) {
    EXPECT_EQ(strip({100}, 0, DockEdge::bottom, {1000, 1000}), std::nullopt);
    EXPECT_EQ(strip({}, 0, DockEdge::bottom, {1000, 1000}), std::nullopt);
    EXPECT_EQ(strip({100, 100}, -1, DockEdge::bottom, {1000, 1000}), std::nullopt);
    EXPECT_EQ(strip({100, 100}, 2, DockEdge::left, {1000, 1000}), std::nullopt);
    EXPECT_EQ(
        strip({100, 100}, std::numeric_limits<std::int64_t>::max(), DockEdge::bottom, {1000, 1000}),
        std::nullopt);
}

TEST(TabStripLayout, Rows) {
    const struct {
        const char *name;
        Widths widths;
        std::int64_t selected;
        // Room along the edge. Three tabs of 100 need 300 + 2 × 4 + 12 = 320, which fits exactly.
        double room;
        // Indexes into the original widths, in ascending order. The selected tab is among them
        // even when nothing really fits.
        Shown shown;
        Widths shownWidths;
        // Once some tab is left out, the overflow control takes its 34 from the tabs: a room of
        // 300 leaves 300 - 12 - 34 = 254. Two tabs need 204 and a third would need 308, so with
        // tab 3 selected, tab 1 gives way and 0 and 3 remain.
        bool overflow;
        // Length really used, which can exceed the room: the minimum tab of 40 plus 12 and 34
        // makes 86 even when the room is 60.
        double length;
    } cases[] = {
        {"all fit exactly", {100, 100, 100}, 0, 320, {0, 1, 2}, {100, 100, 100}, false, 320},
        {"sizes that are not numbers count as 0, then the minimum",
         {nan, -5, 100, inf},
         0,
         1e9,
         {0, 1, 2, 3},
         {40, 40, 100, 40},
         false,
         244},
        {"a tab that does not fit is skipped",
         {100, 300, 100},
         0,
         300,
         {0, 2},
         {100, 100},
         true,
         250},
        {"tabs chosen last make room for the selected one",
         {100, 100, 100, 100},
         3,
         300,
         {0, 3},
         {100, 100},
         true,
         250},
        {"the selected tab alone, cut to the room", {100, 500}, 1, 200, {1}, {154}, true, 200},
        {"never below the minimum", {100, 500}, 1, 60, {1}, {40}, true, 86},
        {"no room at all", {100, 500}, 0, -inf, {0}, {40}, true, 86},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const DockEdge edge : {DockEdge::bottom, DockEdge::top}) {
            // The height is given as 0 to show that a row does not depend on it.
            const auto layout = strip(c.widths, c.selected, edge, {c.room, 0});
            ASSERT_TRUE(layout);
            EXPECT_EQ(layout->form, Form::row);
            EXPECT_EQ(layout->shown, c.shown);
            EXPECT_EQ(layout->widths, c.shownWidths);
            EXPECT_EQ(layout->overflow, c.overflow);
            EXPECT_EQ(layout->metrics, (DockGeometry::TabStripMetrics{42, c.length}));
        }
    }
    // A tenth of a point below the exact fit of 320 is enough to bring in the overflow control.
    EXPECT_TRUE(strip({100, 100, 100}, 0, DockEdge::bottom, {319.9, 0})->overflow);
}

// A column gives its tabs the widest width, 120, and needs 120 + 12 = 132 by 3 × 22 + 2 × 4 + 12 =
// 86. Short of either, a pop-up with no listed tabs replaces it, as wide as the room less 12, at
// most 120 and at least 0: 131.5 gives 119.5. The depth then adds 12 and the gap of 8, hence
// 139.5.
TEST(TabStripLayout, ColumnsAndPopUps) {
    const Widths widths{80, 120, 60}; // a column needs 132 × 86
    const struct {
        const char *name;
        Size room;
        TabStripLayout layout;
    } cases[] = {
        {"column", {132, 86}, {Form::column, {0, 1, 2}, {120, 120, 120}, false, {140, 86}}},
        {"too low", {132, 85.9}, {Form::popUp, {}, {120}, false, {140, 34}}},
        {"too narrow", {131.5, 86}, {Form::popUp, {}, {119.5}, false, {139.5, 34}}},
        {"narrow pop-up", {100, 50}, {Form::popUp, {}, {88}, false, {108, 34}}},
        {"no room", {-50, nan}, {Form::popUp, {}, {0}, false, {20, 34}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The whole layout is compared, so left and right must agree in each field.
        EXPECT_EQ(strip(widths, 1, DockEdge::left, c.room), c.layout);
        EXPECT_EQ(strip(widths, 1, DockEdge::right, c.room), c.layout);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
