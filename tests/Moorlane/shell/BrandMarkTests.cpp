// The brand glyph's geometry at several sizes, hinted and not, its drawing as recorded canvas
// calls, and the status item's icon and label with and without a pending update.
#include "Moorlane/shell/BrandMark.h"
#include "QuilletUI/StatusItemBadge.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/graphics/SystemColors.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/platform/drawing/PixelTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::BezierPath;
using platform::RecordingCanvas;
using Geometry = BrandMark::Geometry;

// Each row traces one box size. At 18 the outline spans x 1 to 17 and the bottom bar ends at y 13,
// which gives the overall 17 by 13. The 36 row is not the 18 row doubled: the line width goes from
// 1 to 3, because rounding happens after scaling. At 18 and 36 both bars stay centred on the
// middle of the outline's stroke: the bottom bar's centre is 11.5, as is 12 - 1 / 2.
TEST(BrandMark, HintedGeometryHasNoHalfPixelEdges) {
    struct Case {
        double box;
        Rect frame, bottomBar, sideBar;
        double lineWidth, frameRadius, barRadius, gap, width, height;
        bool compact;
    } cases[] = {
        {18, {{1, 0}, {16, 12}}, {{5, 10}, {7, 3}}, {{0, 3}, {3, 6}}, 1, 3, 0.9, 1, 17, 13, false},
        {36,
         {{2, 0}, {32, 24}},
         {{11, 19}, {15, 7}},
         {{0, 6}, {7, 11}},
         3,
         5,
         3.5,
         2,
         34,
         26,
         false},
        {12, {{1, 0}, {11, 8}}, {{4, 7}, {5, 2}}, {{0, 2}, {2, 3}}, 1, 1.5, 0.6, 1, 12, 9, true},
    };
    // The edges are compared exactly, since a hinted edge has to be a whole number. The bar radius
    // gets the tolerant comparison because values such as 0.9 and 0.6 have no exact binary form.
    for (const Case &c : cases) {
        const Geometry g(c.box, BrandMark::Style::menuBar(), true);
        const auto message = ::testing::Message() << "box " << c.box;
        EXPECT_EQ(g.frame, c.frame) << message;
        EXPECT_EQ(g.bottomBar, c.bottomBar) << message;
        EXPECT_EQ(g.sideBar, c.sideBar) << message;
        EXPECT_EQ(g.lineWidth, c.lineWidth) << message;
        EXPECT_EQ(g.frameRadius, c.frameRadius) << message;
        EXPECT_DOUBLE_EQ(g.barRadius, c.barRadius) << message;
        EXPECT_EQ(g.gap, c.gap) << message;
        EXPECT_EQ(g.width, c.width) << message;
        EXPECT_EQ(g.height, c.height) << message;
        EXPECT_EQ(g.compact, c.compact) << message;
    }
}

// Without hinting the proportions show directly. In a box of 100 the bars stand out 3.2 past the
// outline, so 96.8 is left for the frame, and a bar is the line width plus that overhang on both
// sides: 7 + 6.4 = 13.4, with half of it, 6.7, as its radius.
TEST(BrandMark, UnhintedGeometryIsNotRoundedAndNeverNegative) {
    const Geometry g(100, BrandMark::Style::menuBar(), false);
    EXPECT_DOUBLE_EQ(g.lineWidth, 7);
    EXPECT_DOUBLE_EQ(g.frame.origin.x, 3.2);
    EXPECT_DOUBLE_EQ(g.frame.size.width, 96.8 * 0.94);
    EXPECT_DOUBLE_EQ(g.frame.size.height, 0.76 * 96.8 * 0.94);
    EXPECT_DOUBLE_EQ(g.bottomBar.size.height, 7 + 2 * 3.2);
    EXPECT_DOUBLE_EQ(g.barRadius, (7 + 2 * 3.2) / 2);
    EXPECT_DOUBLE_EQ(g.frameRadius, 15);
    EXPECT_FALSE(g.compact);
    // A box smaller than the overhang: nothing of the outline, a gap of at least 1.
    const Geometry tiny(0.5, BrandMark::Style::menuBar(), false);
    // These are exact zeros, not small or negative numbers: a negative size would turn the
    // rectangle inside out for the code that insets and strokes it.
    EXPECT_EQ(tiny.frame.size.width, 0);
    EXPECT_EQ(tiny.sideBar.size.height, 0);
    EXPECT_EQ(tiny.gap, 1);
}

TEST(BrandMark, DrawingCutsTheOutlineAroundTheBarsAndFillsThemWithGradients) {
    // The five colours all differ, so a swapped start, end or outline colour fails a comparison
    // below.
    const BrandMark::Paint paint{
        {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}};
    RecordingCanvas canvas;
    // The 17 by 13 glyph is centred in the box of 18, and hinting rounds the margins of 0.5 and
    // 2.5 up to 1 and 3, so that it still starts on whole units.
    const Rect placed =
        BrandMark::draw(canvas, {{0, 0}, {18, 18}}, BrandMark::Style::menuBar(), true, paint);
    EXPECT_EQ(placed, (Rect{{1, 3}, {17, 13}}));
    const Geometry g(18, BrandMark::Style::menuBar(), true);

    const auto concat = canvas.callsOf<RecordingCanvas::Concat>();
    ASSERT_EQ(concat.size(), 1U);
    // The geometry counts y downwards while the canvas counts it upwards, so the transform mirrors
    // it: y becomes 16 - y, where 16 is the placed rectangle's top edge (3 + 13).
    EXPECT_EQ(concat[0].transform, (platform::Transform{1, 0, 0, -1, 1, 16}));

    const auto clips = canvas.callsOf<RecordingCanvas::Clip>();
    ASSERT_EQ(clips.size(), 3U);
    // The outer rectangle is the glyph's 17 by 13 extended by its own size on all sides. Under the
    // even-odd rule the bar shapes inside it become holes, so the outline is not painted there.
    BezierPath cutOut = BezierPath::rect({{-17, -13}, {51, 39}});
    // This is the bottom bar grown by the gap of 1 on all sides, its radius growing along from 0.9
    // to 1.9. The two holes meet at x = 4 without overlapping; an overlap would count as inside
    // again under even-odd.
    cutOut.append(BezierPath::roundedRect({{4, 9}, {9, 5}}, 1.9));
    cutOut.append(BezierPath::roundedRect({{-1, 2}, {5, 8}}, 1.9));
    EXPECT_EQ(clips[0].path, cutOut);
    EXPECT_EQ(clips[0].rule, platform::FillRule::evenOdd);
    EXPECT_EQ(clips[1].path, BezierPath::roundedRect(g.bottomBar, g.barRadius));

    const auto strokes = canvas.callsOf<RecordingCanvas::Stroke>();
    ASSERT_EQ(strokes.size(), 1U);
    // A stroke straddles its path, so the path is the frame inset by half the line width, with the
    // radius reduced likewise from 3 to 2.5. The painted edge then falls on the frame itself.
    EXPECT_EQ(strokes[0].path, BezierPath::roundedRect({{1.5, 0.5}, {15, 11}}, 2.5));
    EXPECT_EQ(strokes[0].style.width, 1);
    EXPECT_EQ(strokes[0].color, paint.outline);

    const auto gradients = canvas.callsOf<RecordingCanvas::LinearGradient>();
    ASSERT_EQ(gradients.size(), 2U);
    // The gradient runs down the bottom bar's middle, x = 5 + 7 / 2, from its upper edge at y 10
    // to its lower edge at y 13 in the glyph's own coordinates.
    EXPECT_EQ(gradients[0].from, (Point{8.5, 10}));
    EXPECT_EQ(gradients[0].to, (Point{8.5, 13}));
    EXPECT_EQ(gradients[0].start, paint.bottomBarTop);
    EXPECT_EQ(gradients[1].end, paint.sideBarBottom);
    // Every save is restored.
    EXPECT_EQ(canvas.callsOf<RecordingCanvas::Save>().size(),
              canvas.callsOf<RecordingCanvas::Restore>().size());

    // The compact variant cuts plain rectangles.
    RecordingCanvas small;
    BrandMark::draw(small, {{0, 0}, {12, 12}}, BrandMark::Style::menuBar(), true, paint);
    BezierPath plain = BezierPath::rect({{-12, -9}, {36, 27}});
    // Here the gap widens a bar's cut only along its length: the bottom bar goes from 5 to 7 wide
    // but stays 2 high, and the side bar goes from 3 to 5 high but stays 2 wide.
    plain.append(BezierPath::rect({{3, 7}, {7, 2}}));
    plain.append(BezierPath::rect({{0, 1}, {2, 5}}));
    EXPECT_EQ(small.callsOf<RecordingCanvas::Clip>()[0].path, plain);
}

TEST(BrandMark, TheMenuBarDrawingWorksInDevicePixels) {
    RecordingCanvas canvas;
    ASSERT_TRUE(BrandMark::drawMenuBar(&canvas, {{0, 0}, {18, 18}}, 2));
    const auto concat = canvas.callsOf<RecordingCanvas::Concat>();
    ASSERT_EQ(concat.size(), 2U);
    // At scale 2 the 18-point box is laid out as 36 pixels. The first transform halves pixels back
    // to points; the second centres the 34 by 26 glyph with margins 1 and 5, hence 5 + 26 = 31 for
    // the flip.
    EXPECT_EQ(concat[0].transform, (platform::Transform{0.5, 0, 0, 0.5, 0, 0}));
    EXPECT_EQ(concat[1].transform, (platform::Transform{1, 0, 0, -1, 1, 31}));
    // 3-pixel outline and 7-pixel bars on a 2x display.
    EXPECT_EQ(canvas.callsOf<RecordingCanvas::Stroke>()[0].style.width, 3);
    EXPECT_FALSE(BrandMark::drawMenuBar(nullptr, {{0, 0}, {18, 18}}, 2));
}

TEST(StatusItemIcon, APendingUpdateBadgesTheIconAndNamesTheVersion) {
    SimulatedApplication app;
    EXPECT_EQ(StatusItemIcon::label(std::nullopt), "Moorlane");
    EXPECT_EQ(StatusItemIcon::label("2.1"), "Version 2.1 of Moorlane is available");

    const auto plain = StatusItemIcon::image(std::nullopt);
    EXPECT_EQ(plain->size(), (Size{18, 18}));
    EXPECT_EQ(plain->accessibilityDescription(), "Moorlane");
    RecordingCanvas drawn;
    plain->draw(drawn, platform::Appearance::light);
    EXPECT_TRUE(drawn.callsOf<RecordingCanvas::DrawImage>().empty());
    EXPECT_EQ(drawn.callsOf<RecordingCanvas::Stroke>().size(), 1U);

    bool outlined = false;
    // The callback captures the flag by reference and is asked at drawing time, so the one image
    // built here gains the ring in the second round without being made again.
    const auto badged = StatusItemIcon::image("2.1", [&] { return outlined; });
    EXPECT_EQ(badged->accessibilityDescription(), "Version 2.1 of Moorlane is available");
    for (const bool ring : {false, true}) {
        outlined = ring;
        RecordingCanvas canvas;
        badged->draw(canvas, platform::Appearance::dark);
        const auto fills = canvas.callsOf<RecordingCanvas::Fill>();
        ASSERT_EQ(fills.size(), 3U);
        // All the circles share the centre (15, 15). The gap has radius 4.5 and is filled before
        // the dot of radius 3, because the reverse order would wipe the dot out.
        EXPECT_EQ(fills[1].path, BezierPath::ellipse({{10.5, 10.5}, {9, 9}}));
        EXPECT_EQ(fills[2].path, BezierPath::ellipse({{12, 12}, {6, 6}}));
        const auto strokes = canvas.callsOf<RecordingCanvas::Stroke>();
        // The glyph's outline does not show up as a stroke in the badged image, unlike in the
        // plain one above, so the ring's stroke is the one that can appear.
        EXPECT_EQ(strokes.size(), ring ? 1U : 0U);
        if (ring) {
            EXPECT_EQ(strokes[0].path, BezierPath::ellipse({{12.5, 12.5}, {5, 5}}));
        }
    }
    EXPECT_EQ(StatusItemBadge::dotCenter({{0, 0}, {18, 18}}), (Point{15, 15}));
}

// The badged icon on the Cairo raster (2 pixels per point): in either appearance the glyph takes
// the label colour, a ring around the dot is cleared out of it and the dot's centre is the
// appearance's orange. One image serves both appearances.
TEST(StatusItemIcon, TheBadgedIconsPixelsFollowTheAppearance) {
    SimulatedApplication app;
    const auto plain = StatusItemIcon::image(std::nullopt);
    const auto badged = StatusItemIcon::image("2.1", [] { return false; });
    // A failed drawing is reported with EXPECT, since ASSERT cannot be used in a lambda that
    // returns a value. The empty bitmap returned then makes the width checks below stop the test
    // before a pixel is read.
    const auto raster = [](const std::shared_ptr<const platform::Image> &image,
                           platform::Appearance appearance) {
        auto drawn =
            platform::CairoCanvas::draw({18, 18}, 2, appearance, [&](platform::Canvas &canvas) {
                image->draw(canvas, appearance);
            });
        EXPECT_TRUE(drawn);
        return drawn ? *drawn : platform::Bitmap{};
    };
    // A pixel's centre in points, y up, and its distance from the dot's centre (15, 15).
    const auto distance = [](int x, int y) {
        return std::hypot((x + 0.5) / 2 - 15, 18 - (y + 0.5) / 2 - 15);
    };
    const platform::Bitmap glyph = raster(plain, platform::Appearance::light);
    ASSERT_EQ(glyph.width, 36);
    for (const auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        const platform::Bitmap pixels = raster(badged, appearance);
        ASSERT_EQ(pixels.width, 36);
        const platform::Color orange =
            platform::systemColor(platform::SystemColor::orange, appearance);
        // Pixel (29, 5) has its centre at x 14.75 and y 15.25, about 0.35 points from the dot's
        // centre and so well inside the dot.
        const std::uint8_t *centre = pixels.pixel(29, 5);
        EXPECT_EQ(centre[3], 255);
        EXPECT_NEAR(centre[0], orange.red * 255, 2);
        EXPECT_NEAR(centre[1], orange.green * 255, 2);
        EXPECT_NEAR(centre[2], orange.blue * 255, 2);
        // The bitmap's colours are premultiplied, which is why the expected red below is
        // multiplied by the label colour's alpha.
        const platform::Color label =
            platform::systemColor(platform::SystemColor::label, appearance);
        // Both counters guard against a loop that passes because no pixel met its condition.
        int cleared = 0;
        int glyphPixels = 0;
        for (int y = 0; y < 36; ++y) {
            for (int x = 0; x < 36; ++x) {
                const double d = distance(x, y);
                const std::uint8_t was = glyph.pixel(x, y)[3];
                // A pixel is half a point wide, so its corners lie up to 0.354 from its centre.
                // The band's limits allow for that: 3.4 - 0.354 is still above 3, and 4.1 + 0.354
                // still below 4.5, so no antialiased edge pixel is tested.
                if (d > 3.4 && d < 4.1) {
                    // Wholly between the dot (radius 3) and the gap's edge (4.5).
                    EXPECT_EQ(pixels.pixel(x, y)[3], 0) << x << "," << y;
                    cleared += was > 0;
                } else if (d > 6 && was == 255) {
                    // The glyph away from the dot, in the label colour of the appearance.
                    EXPECT_NEAR(pixels.pixel(x, y)[0], label.red * label.alpha * 255, 3);
                    ++glyphPixels;
                }
            }
        }
        EXPECT_GT(cleared, 0); // the ring cut into the glyph
        EXPECT_GT(glyphPixels, 0);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
