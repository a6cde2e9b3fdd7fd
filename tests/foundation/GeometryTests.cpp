/*
 * Checks the arithmetic of Point and Rect against tables of worked results, and checks
 * intersection against point containment by an exhaustive search. The two shared constants, frame
 * and flipped, cover one extent with opposite signs of size; running a query on both shows that it
 * reads the standardized extent rather than the stored origin and size. Symmetric operations are
 * asked in both orders. Results are compared exactly, and the included printing header supplies
 * the readable form that failure messages use.
 */
#include "foundation/Geometry.h"

#include "tests/foundation/GeometryPrinting.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Covers x from 10 to 110 and y from 20 to 70. The numbers expected in several tables below are
// worked out from these edges, so a change here means recomputing them.
const Rect frame{{10, 20}, {100, 50}};
// The same extent as frame, written from its top-right corner.
const Rect flipped{{110, 70}, {-100, -50}};

// One row is negative in height alone: origin y 70 with height -50 must read as minY 20, midY 45
// and maxY 70, while its x measures stay as written. The zero-size row has all its edges and
// middles at the origin.
TEST(Geometry, NegativeSizesReadAsTheStandardizedRect) {
    struct Case {
        Rect rect;
        double minX, midX, maxX, minY, midY, maxY;
    };
    const Case cases[] = {
        {frame, 10, 60, 110, 20, 45, 70},
        {flipped, 10, 60, 110, 20, 45, 70},
        {{{10, 70}, {100, -50}}, 10, 60, 110, 20, 45, 70},
        {{{-5, -5}, {0, 0}}, -5, -5, -5, -5, -5, -5},
    };
    for (const auto &c : cases) {
        // Names the rectangle in any failure below, since the expectations in this loop carry no
        // message of their own.
        SCOPED_TRACE(::testing::PrintToString(c.rect));
        EXPECT_EQ(c.rect.minX(), c.minX);
        EXPECT_EQ(c.rect.midX(), c.midX);
        EXPECT_EQ(c.rect.maxX(), c.maxX);
        EXPECT_EQ(c.rect.minY(), c.minY);
        EXPECT_EQ(c.rect.midY(), c.midY);
        EXPECT_EQ(c.rect.maxY(), c.maxY);
        // Width and height must equal the distance between the edges, so flipped reads 110 - 10 =
        // 100 although its stored width is -100.
        EXPECT_EQ(c.rect.width(), c.maxX - c.minX);
        EXPECT_EQ(c.rect.height(), c.maxY - c.minY);
        // The parentheses around the braced Rect are needed: the preprocessor does not treat
        // braces as grouping and would split the macro argument at their commas.
        EXPECT_EQ(c.rect.standardized(),
                  (Rect{{c.minX, c.minY}, {c.maxX - c.minX, c.maxY - c.minY}}));
    }
    EXPECT_NE(frame, flipped); // equality compares the fields as written
}

// A negative size still covers an area, so flipped is not empty. One zero dimension is enough to
// be empty, whatever the sign of the other, as the row with width -10 and height 0 shows.
TEST(Geometry, IsEmptyWhenWidthOrHeightIsZero) {
    EXPECT_FALSE(frame.isEmpty());
    EXPECT_FALSE(flipped.isEmpty());
    EXPECT_TRUE(Rect{}.isEmpty());
    EXPECT_TRUE((Rect{{5, 5}, {0, 10}}).isEmpty());
    EXPECT_TRUE((Rect{{5, 5}, {-10, 0}}).isEmpty());
}

// Each axis is a half-open range: 10 <= x < 110 and 20 <= y < 70. Both must hold, so the top-left
// corner (10, 70) is out although it lies on the included left edge. Rectangles that share an edge
// therefore never both hold a point on it.
TEST(Geometry, ContainsPointIncludesMinimumEdgesOnly) {
    struct Case {
        Point point;
        bool inside;
    };
    const Case cases[] = {
        {{10, 20}, true},          // bottom-left corner
        {{60, 45}, true},          // middle
        {{109.999, 69.999}, true}, // just inside the maxima
        {{110, 45}, false},        // right edge
        {{60, 70}, false},         // top edge
        {{110, 70}, false},        // top-right corner
        {{10, 70}, false},         // top-left corner
        {{110, 20}, false},        // bottom-right corner
        {{9.999, 45}, false},      {{60, 19.999}, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(frame.contains(c.point), c.inside) << c.point.x << ", " << c.point.y;
        // The included edges follow the standardized extent, not the stored origin: (110, 70) is
        // the origin of flipped and yet lies outside it.
        EXPECT_EQ(flipped.contains(c.point), c.inside) << c.point.x << ", " << c.point.y;
    }
    // The range from 0 up to but not including 0 holds nothing, so a zero-width rectangle does not
    // even contain a point on its own edge.
    EXPECT_FALSE((Rect{{0, 0}, {0, 10}}).contains(Point{0, 5}));
}

// Unlike points, rectangles may reach the maximum edges. An inner rectangle from x 100 with width
// 10 ends at 110 and is contained; with width 10.5 it ends at 110.5 and is not. The row with size
// (-20, -20) is read as x 90 to 110, y 50 to 70.
TEST(Geometry, ContainsRectAllowsSharedEdges) {
    struct Case {
        Rect inner;
        bool contained;
    };
    const Case cases[] = {
        {frame, true},
        {flipped, true},
        {{{10, 20}, {1, 1}}, true},    // shares the bottom-left corner
        {{{100, 60}, {10, 10}}, true}, // shares the top-right corner
        {{{110, 70}, {-20, -20}}, true},
        {{{100, 60}, {10.5, 10}}, false},
        {{{9, 20}, {10, 10}}, false},
        {{{0, 0}, {500, 500}}, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(frame.contains(c.inner), c.contained) << ::testing::PrintToString(c.inner);
    }
}

// Without a common region the intersection must equal the default Rect, not a zero-size one placed
// where the two touch. The union is the box around both: x 0 to 1 with x -3 to -2, and y 0 to 1
// with y 4 to 5, give origin (-3, 0) and size (4, 5).
TEST(Geometry, IntersectionAndUnion) {
    struct Case {
        Rect a, b;
        bool intersects;
        Rect intersection, unionRect;
    };
    const Case cases[] = {
        // Overlapping.
        {{{0, 0}, {10, 10}}, {{5, 5}, {10, 10}}, true, {{5, 5}, {5, 5}}, {{0, 0}, {15, 15}}},
        // Negative sizes give the same answers as their standardized forms.
        {{{10, 10}, {-10, -10}},
         {{15, 15}, {-10, -10}},
         true,
         {{5, 5}, {5, 5}},
         {{0, 0}, {15, 15}}},
        // One inside the other.
        {{{0, 0}, {10, 10}}, {{2, 3}, {4, 5}}, true, {{2, 3}, {4, 5}}, {{0, 0}, {10, 10}}},
        // Touching along an edge: no common region.
        {{{0, 0}, {10, 10}}, {{10, 0}, {10, 10}}, false, {}, {{0, 0}, {20, 10}}},
        {{{0, 0}, {10, 10}}, {{0, 10}, {10, 5}}, false, {}, {{0, 0}, {10, 15}}},
        // Touching at a corner.
        {{{0, 0}, {10, 10}}, {{10, 10}, {5, 5}}, false, {}, {{0, 0}, {15, 15}}},
        // Apart.
        {{{0, 0}, {1, 1}}, {{-3, 4}, {1, 1}}, false, {}, {{-3, 0}, {4, 5}}},
        // An empty rectangle inside another intersects nothing but counts for a union.
        {{{0, 0}, {10, 10}}, {{5, 5}, {0, 3}}, false, {}, {{0, 0}, {10, 10}}},
        {{{0, 0}, {10, 10}}, {{20, 20}, {0, 0}}, false, {}, {{0, 0}, {20, 20}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.a) + " and " + ::testing::PrintToString(c.b));
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
        // Each operation is asked from both sides, since neither rectangle may have precedence.
        EXPECT_EQ(c.b.intersects(c.a), c.intersects);
        EXPECT_EQ(c.a.intersection(c.b), c.intersection);
        EXPECT_EQ(c.b.intersection(c.a), c.intersection);
        EXPECT_EQ(c.a.unionWith(c.b), c.unionRect);
        EXPECT_EQ(c.b.unionWith(c.a), c.unionRect);
    }
}

// Over every small rectangle with whole-number edges, including empty and
// negative sizes: two rectangles intersect exactly when a point lies in both,
// and their intersection holds exactly the points both hold. Half-step sample
// points cover every cell and every edge.
TEST(Geometry, IntersectionAgreesWithPointContainment) {
    std::vector<Rect> rects;
    // Three origins and five sizes on each axis give 15 × 15 = 225 rectangles.
    for (int x = 0; x <= 2; ++x) {
        for (int w = -2; w <= 2; ++w) {
            for (int y = 0; y <= 2; ++y) {
                for (int h = -2; h <= 2; ++h) {
                    rects.push_back({{double(x), double(y)}, {double(w), double(h)}});
                }
            }
        }
    }
    std::vector<Point> points;
    // Thirteen positions on each axis, from -1 to 5 in steps of 0.5. Dividing by 2.0 keeps the
    // halves, which integer division would drop, and a double holds each of them exactly.
    for (int i = -2; i <= 10; ++i) {
        for (int j = -2; j <= 10; ++j) {
            points.push_back({i / 2.0, j / 2.0});
        }
    }
    // Every ordered pair is tried, a rectangle with itself included: 225 × 225 pairs with 169
    // points each, about 8.6 million checks. The assertions are fatal so that one broken rule
    // stops the test at its first pair instead of flooding the output.
    for (const Rect &a : rects) {
        for (const Rect &b : rects) {
            const Rect common = a.intersection(b);
            bool shared = false;
            for (const Point &p : points) {
                const bool inBoth = a.contains(p) && b.contains(p);
                // Stays true once any sample point lies in both rectangles; after the loop it is
                // the answer that intersects must give.
                shared = shared || inBoth;
                ASSERT_EQ(common.contains(p), inBoth)
                    << ::testing::PrintToString(a) << ::testing::PrintToString(b);
            }
            ASSERT_EQ(a.intersects(b), shared)
                << ::testing::PrintToString(a) << ::testing::PrintToString(b);
            // The union must contain both operands even when one of them is empty.
            ASSERT_TRUE(a.unionWith(b).contains(a) && a.unionWith(b).contains(b));
        }
    }
}

// An inset moves both edges of an axis, so a size shrinks by twice the amount: frame by (5, 10)
// goes from 100 × 50 to 90 × 30. By 60 the width would be 100 - 120 = -20, and it becomes 0 at the
// middle, x 60, instead of turning negative.
TEST(Geometry, InsetOffsetAndIntegral) {
    struct Case {
        Rect rect;
        double dx, dy;
        Rect inset;
    };
    const Case insets[] = {
        {frame, 5, 10, {{15, 30}, {90, 30}}},
        {flipped, 5, 10, {{15, 30}, {90, 30}}},
        {frame, -5, -10, {{5, 10}, {110, 70}}},
        // Too much inset collapses that dimension at its middle.
        {frame, 60, 10, {{60, 30}, {0, 30}}},
        {frame, 5, 25, {{15, 45}, {90, 0}}},
    };
    for (const auto &c : insets) {
        EXPECT_EQ(c.rect.insetBy(c.dx, c.dy), c.inset)
            << ::testing::PrintToString(c.rect) << " by " << c.dx << ", " << c.dy;
    }

    // Offsetting moves the origin only and leaves the negative size as written, whereas insetBy
    // returned the standardized form for the same rectangle.
    EXPECT_EQ(flipped.offsetBy(-10, 5), (Rect{{100, 75}, {-100, -50}}));

    struct IntegralCase {
        Rect rect;
        Rect integral;
    };
    // The minima round down and the maxima round up, so the result always covers the input. Origin
    // (3.5, 4.5) with size (-2, -2) spans x 1.5 to 3.5 and y 2.5 to 4.5, which grows to x 1 to 4
    // and y 2 to 5.
    const IntegralCase integrals[] = {
        {{{0.5, 1.5}, {2, 2}}, {{0, 1}, {3, 3}}},
        {{{-1.5, -0.25}, {1, 0.5}}, {{-2, -1}, {2, 2}}},
        {{{1, 2}, {3, 4}}, {{1, 2}, {3, 4}}},
        {{{3.5, 4.5}, {-2, -2}}, {{1, 2}, {3, 3}}},
        {{{0.2, 0.2}, {0.6, 0.6}}, {{0, 0}, {1, 1}}},
    };
    for (const auto &c : integrals) {
        EXPECT_EQ(c.rect.integral(), c.integral) << ::testing::PrintToString(c.rect);
    }
}

// The new y is the given height minus the old maxY, and x is untouched: 1080 - 50 = 1030. The
// second row has maxY 900 + 900 = 1800 and so lands at 1080 - 1800 = -720.
TEST(Geometry, FlippedInSwapsTheVerticalSpaces) {
    const struct {
        Rect rect;
        double height;
        Rect expected;
    } cases[] = {
        {{{0, 0}, {100, 50}}, 1080, {{0, 1030}, {100, 50}}},
        {{{-1440, 900}, {1440, 900}}, 1080, {{-1440, -720}, {1440, 900}}},
        {{{110, 70}, {-100, -50}}, 100, {{10, 30}, {100, 50}}}, // read standardized
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.rect.flippedIn(c.height), c.expected) << ::testing::PrintToString(c.rect);
        // Flipping twice in the same height leads back to the start, but in standardized form, so
        // a negative size does not survive the round trip.
        EXPECT_EQ(c.expected.flippedIn(c.height), c.rect.standardized());
    }
}

// The tolerance is inclusive and applies to x, y, width and height separately. In the first row
// the right edge lies at 1 + 1921 = 1922, 2 away from 1920, and still matches because each measure
// is off by only 1. A NaN in any measure must never match.
TEST(Geometry, MatchesWithinAToleranceOnEachMeasure) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Rect base{{0, 0}, {1920, 1080}};
    const struct {
        Rect other;
        bool matches;
    } cases[] = {
        {{{1, -1}, {1921, 1079}}, true},        // 1 point off in every measure
        {{{1.5, 0}, {1920, 1080}}, false},      // x
        {{{0, -1.5}, {1920, 1080}}, false},     // y
        {{{0, 0}, {1918.5, 1080}}, false},      // width
        {{{0, 0}, {1920, 1081.5}}, false},      // height
        {{{1920, 1080}, {-1920, -1080}}, true}, // the same extent, standardized
        {{{nan, 0}, {1920, 1080}}, false},      {{{0, 0}, {1920, nan}}, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(base.matches(c.other, 1), c.matches) << ::testing::PrintToString(c.other);
        // Asked the other way round as well, so that the rectangle holding the negative size or
        // the NaN is also the one doing the comparing.
        EXPECT_EQ(c.other.matches(base, 1), c.matches) << ::testing::PrintToString(c.other);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
