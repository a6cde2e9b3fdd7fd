/*
 * Checks the lengths DockMetrics derives from icon size, scale, spacing factor and row count. The
 * tests build their metrics through one helper, then change public fields and read the getters
 * again, so they rely on the lengths following the current field values. Row counts go through a
 * limiter that both the constructor and the setter apply.
 */
#include "core/layout/DockMetrics.h"

#include <gtest/gtest.h>

#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

DockMetrics metrics(double iconSize, double spacingFactor, std::int64_t rows = 1) {
    return DockMetrics(iconSize, 4, spacingFactor, 0.3, rows, std::nullopt, false);
}

TEST(DockMetrics, DerivedLengthsAreRoundedInLayoutUnits) {
    const struct {
        const char *name;
        double iconSize;
        double layoutScale;
        double spacingFactor;
        std::int64_t rows;
        double spacing, padding, separator, smallSpacer, thickness;
    } cases[] = {
        {"48 points", 48, 1, 0.1, 1, 5, 7, 12, 24, 62},
        // 24 layout units: padding max(round(3.72), 6) × 2, not max(round(7.44), 6).
        {"48 points at scale 2", 48, 2, 0.1, 1, 4, 12, 18, 24, 72},
        {"tiny icons keep the floors", 4, 1, 0.1, 1, 1, 6, 9, 8, 16},
        {"halves round away from zero", 10, 1, 0.25, 1, 3, 6, 9, 8, 22},
        {"three rows", 48, 1, 0.1, 3, 5, 7, 12, 24, 3 * 48 + 2 * 5 + 14},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DockMetrics m = metrics(c.iconSize, c.spacingFactor, c.rows);
        // The scale has to be set before the getters are read. At scale 2 a 48-point icon is 24
        // units: spacing is round(2.4) = 2 units, so 4 points, where rounding in points would give
        // 5.
        m.layoutScale = c.layoutScale;
        EXPECT_EQ(m.spacing(), c.spacing);
        EXPECT_EQ(m.padding(), c.padding);
        EXPECT_EQ(m.separatorLength(), c.separator);
        EXPECT_EQ(m.smallSpacerLength(), c.smallSpacer);
        EXPECT_EQ(m.thickness(), c.thickness);
        EXPECT_EQ(m.rowPitch(), c.iconSize + c.spacing);
    }
}

TEST(DockMetrics, RowsAreKeptWithinOneToFour) {
    const struct {
        std::int64_t given;
        int kept;
    } cases[] = {{std::numeric_limits<std::int64_t>::min(), 1},
                 {-3, 1},
                 {0, 1},
                 {1, 1},
                 {2, 2},
                 {4, 4},
                 {7, 4},
                 {std::numeric_limits<std::int64_t>::max(), 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        DockMetrics m = metrics(48, 0.1, c.given);
        EXPECT_EQ(m.rows(), c.kept);
        // Going back to one row first makes the next check depend on setRows alone, not on the
        // limit the constructor applied.
        m.setRows(1);
        m.setRows(c.given);
        EXPECT_EQ(m.rows(), c.kept);
        EXPECT_EQ(m.isGrid(), c.kept > 1);
    }
    DockMetrics oneRow = metrics(48, 0.1);
    oneRow.keepsGrid = true;
    EXPECT_TRUE(oneRow.isGrid());
}

TEST(DockMetrics, CornerRadiusFollowsASingleRowBar) {
    DockMetrics m = metrics(48, 0.1, 3);
    m.roundness = 0.25;
    // The radius uses the 62 points of one row (48 + 2 × 7), although three rows make this bar 168
    // thick.
    EXPECT_DOUBLE_EQ(m.cornerRadius(), 0.25 * 62);
    m.roundness = 0.9; // above a half acts as a half
    EXPECT_DOUBLE_EQ(m.cornerRadius(), 31);
}

TEST(DockMetrics, SlotLengths) {
    DockMetrics m = metrics(48, 0.1);
    m.iconLengthFactor = 2.5;
    // 48 × 2.5. The factor stretches icon slots only; the other slots below keep lengths derived
    // from the plain icon size.
    EXPECT_EQ(m.length(TileSlot::icon), 120);
    EXPECT_EQ(m.length(TileSlot::separator), 12);
    EXPECT_EQ(m.length(TileSlot::smallSpacer), 24);
    EXPECT_EQ(m.length(TileSlot::flexibleSpacer), 24);
    EXPECT_EQ(m.length(TileSlot::largeSpacer), 48);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
