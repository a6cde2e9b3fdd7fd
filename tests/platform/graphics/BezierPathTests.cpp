// Outlines keep the shapes they were built from, and expand into the segments a backend draws.
#include "platform/graphics/BezierPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <variant>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

using Segments = std::vector<BezierPath::Segment>;

Point endOf(const BezierPath::Segment &segment) {
    if (const auto *move = std::get_if<BezierPath::MoveTo>(&segment)) {
        return move->to;
    }
    if (const auto *line = std::get_if<BezierPath::LineTo>(&segment)) {
        return line->to;
    }
    if (const auto *curve = std::get_if<BezierPath::CurveTo>(&segment)) {
        return curve->to;
    }
    return {NAN, NAN};
}

std::size_t curves(const Segments &segments) {
    std::size_t count = 0;
    for (const auto &segment : segments) {
        count += std::holds_alternative<BezierPath::CurveTo>(segment) ? 1 : 0;
    }
    return count;
}

TEST(BezierPath, ShapesAreKeptWithTheNumbersGiven) {
    const Rect plate{{2, 2}, {28, 28}};
    // A radius beyond half the side is kept as given; only the outline holds it.
    const auto rounded = BezierPath::roundedRect(plate, 40, CornerStyle::continuous);
    ASSERT_EQ(rounded.elements().size(), 1U);
    EXPECT_EQ(rounded.elements()[0], BezierPath::Element(BezierPath::RoundedRectShape{
                                         plate, 40, 40, CornerStyle::continuous}));
    EXPECT_NE(rounded, BezierPath::roundedRect(plate, 40));
    auto built = BezierPath::rect(plate);
    built.append(BezierPath::ellipse(plate)).moveTo({1, 2}).lineTo({3, 4}).close();
    EXPECT_EQ(built.elements().size(), 5U);
    EXPECT_EQ(built.elements()[1], BezierPath::Element(BezierPath::EllipseShape{plate}));
}

// A negative size reads as its standardized rectangle; corners are held to half the side, and a
// rectangle with no corner is a plain one.
TEST(BezierPath, RectanglesExpandCounterClockwiseFromTheirMinimum) {
    const Segments expected = {BezierPath::MoveTo{{0, 0}}, BezierPath::LineTo{{10, 0}},
                               BezierPath::LineTo{{10, 4}}, BezierPath::LineTo{{0, 4}},
                               BezierPath::Close{}};
    EXPECT_EQ(BezierPath::rect({{10, 4}, {-10, -4}}).segments(), expected);
    EXPECT_EQ(BezierPath::roundedRect({{0, 0}, {10, 4}}, 0).segments(), expected);
    EXPECT_EQ(BezierPath::roundedRect({{0, 0}, {10, 4}}, NAN).segments(), expected);

    const Segments held = BezierPath::roundedRect({{0, 0}, {10, 4}}, 5).segments();
    ASSERT_EQ(held.size(), 10U);
    EXPECT_EQ(curves(held), 4U);
    // The corner is 5 wide but only 2 high: half of the height.
    EXPECT_EQ(endOf(held[0]), (Point{5, 0}));
    EXPECT_EQ(endOf(held[2]), (Point{10, 2}));
    // Continuous corners reach further into the sides than circular ones.
    const Segments continuous =
        BezierPath::roundedRect({{0, 0}, {100, 100}}, 10, CornerStyle::continuous).segments();
    EXPECT_GT(endOf(continuous[0]).x, 10);
    EXPECT_LE(endOf(continuous[0]).x, 50);

    const Segments two = BezierPath::unionOfRects({{{0, 0}, {1, 1}}, {{2, 2}, {1, 1}}}).segments();
    EXPECT_EQ(two.size(), 10U);
    EXPECT_EQ(two[5], BezierPath::Segment(BezierPath::MoveTo{{2, 2}}));
}

TEST(BezierPath, EllipsesPassThroughTheMiddlesOfTheirSides) {
    const Segments segments = BezierPath::ellipse({{0, 0}, {20, 10}}).segments();
    ASSERT_EQ(segments.size(), 6U);
    const Point expected[] = {{20, 5}, {10, 10}, {0, 5}, {10, 0}, {20, 5}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(endOf(segments[i]), expected[i]) << i;
    }
}

// Arcs run the short or long way as asked, never backwards, at most two turns, in pieces of at
// most a quarter turn, and continue a subpath with a line.
TEST(BezierPath, ArcsTakeTheSweepTheirDirectionGives) {
    constexpr double pi = std::numbers::pi;
    struct Case {
        double start, end;
        bool clockwise;
        int pieces; // -1: not checked
        Point end_;
    };
    const Case cases[] = {
        {0, pi / 2, false, 1, {0, 1}},
        {0, pi / 2, true, 3, {0, 1}},       // clockwise the long way round
        {pi / 2, 0, false, 3, {1, 0}},      // the end comes a turn later
        {0, 0, false, 0, {1, 0}},           // nothing to sweep
        {0, 2 * pi, false, 4, {1, 0}},      // a whole circle
        {0, 7 * pi, false, 6, {-1, 0}},     // a turn and the rest of the last one
        {0, -1e300, false, -1, {NAN, NAN}}, // huge angles end without looping for ever
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " → " << c.end << " " << c.clockwise);
        const Segments segments =
            BezierPath().arc({0, 0}, 1, c.start, c.end, c.clockwise).segments();
        ASSERT_FALSE(segments.empty());
        EXPECT_TRUE(std::holds_alternative<BezierPath::MoveTo>(segments[0]));
        if (c.pieces >= 0) {
            EXPECT_EQ(curves(segments), static_cast<std::size_t>(c.pieces));
        }
        EXPECT_LE(curves(segments), 8U);
        if (!std::isnan(c.end_.x)) {
            EXPECT_NEAR(endOf(segments.back()).x, c.end_.x, 1e-12);
            EXPECT_NEAR(endOf(segments.back()).y, c.end_.y, 1e-12);
        }
    }
    // The middle of a quarter arc's cubic lies on the circle, within a hair.
    const auto quarter = BezierPath().arc({0, 0}, 10, 0, pi / 2, false).segments();
    const auto &curve = std::get<BezierPath::CurveTo>(quarter[1]);
    const double mx = (10 + 3 * curve.control1.x + 3 * curve.control2.x + curve.to.x) / 8;
    const double my = (0 + 3 * curve.control1.y + 3 * curve.control2.y + curve.to.y) / 8;
    EXPECT_NEAR(std::hypot(mx, my), 10, 1e-3);

    const auto continued = BezierPath().moveTo({5, 5}).arc({0, 0}, 1, 0, pi, false).segments();
    EXPECT_EQ(continued[1], BezierPath::Segment(BezierPath::LineTo{{1, 0}}));
    EXPECT_TRUE(BezierPath().arc({0, 0}, 1, NAN, 1, false).segments().empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
