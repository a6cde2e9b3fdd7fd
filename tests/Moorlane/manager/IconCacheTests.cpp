// The icon cache's bitmaps per key and size in least-recently-used order, removal by prefix,
// composed images made once per content, and the geometry of the group and stack tile icons.
#include "Moorlane/manager/IconCache.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::RecordingCanvas;
using platform::Transform;
using Sizes = std::vector<int>;

// The drawing callback does nothing, because the tests that use this image care about its size and
// its identity, not its content. Each call makes a new image, so two blanks can be told apart by
// comparing their references.
IconCache::ImageRef blank(Size size = {32, 32}) {
    return platform::Image::drawn(size, [](platform::Canvas &, platform::Appearance) {});
}

// Replays the image onto a canvas that records instead of painting. The returned list keeps the
// order of the calls, saves and restores included, so a test can check what lies on top of what.
std::vector<RecordingCanvas::Call> drawingOf(const platform::Image &image) {
    RecordingCanvas canvas;
    image.draw(canvas, platform::Appearance::light);
    return canvas.calls();
}

TEST(IconCache, KeepsTheFourSizesAskedForLast) {
    IconCache cache;
    auto image = blank();
    // The references from the first round are kept for comparison later: an equal one means the
    // cache still held the bitmap, a different one means it was made again.
    std::vector<IconCache::BitmapRef> first;
    for (const int pixels : {16, 32, 64, 128}) {
        first.push_back(cache.bitmap(*image, "K", pixels));
        ASSERT_NE(first.back(), nullptr);
        EXPECT_EQ(first.back()->width, pixels);
    }
    // The list runs from the least recently asked size to the most recent, so the front entry is
    // the next to go.
    EXPECT_EQ(cache.bitmapSizes("K"), (Sizes{16, 32, 64, 128}));

    // A held size comes back without rasterising and becomes the most recent.
    EXPECT_EQ(cache.bitmap(*image, "K", 32), first[1]);
    EXPECT_EQ(cache.bitmapSizes("K"), (Sizes{16, 64, 128, 32}));

    // A fifth size drops the least recently asked.
    ASSERT_NE(cache.bitmap(*image, "K", 256), nullptr);
    EXPECT_EQ(cache.bitmapSizes("K"), (Sizes{64, 128, 32, 256}));
    EXPECT_EQ(cache.bitmapCount(), 4u);
    // Asking for 64 turns {64, 128, 32, 256} into {128, 32, 256, 64}. Asking for 16, dropped
    // earlier, then pushes out 128 and leaves {32, 256, 64, 16}.
    EXPECT_EQ(cache.bitmap(*image, "K", 64), first[2]);
    const auto again = cache.bitmap(*image, "K", 16);
    EXPECT_NE(again, first[0]);
    EXPECT_EQ(cache.bitmapSizes("K"), (Sizes{32, 256, 64, 16}));

    // Keys do not share sizes.
    EXPECT_NE(cache.bitmap(*image, "L", 16), again);
    EXPECT_EQ(cache.bitmapSizes("L"), Sizes{16});
}

TEST(IconCache, NoBitmapForSizesOfZeroOrLessAndNothingChanges) {
    IconCache cache;
    auto image = blank();
    ASSERT_NE(cache.bitmap(*image, "K", 64), nullptr);
    // One value past the upper limit is refused like zero and a negative size. "K" already holds a
    // bitmap and "N" has none, so the loop covers both a filled and an unused key.
    for (const int pixels : {0, -1, platform::Image::maxRasterPixels + 1}) {
        EXPECT_EQ(cache.bitmap(*image, "K", pixels), nullptr) << ::testing::Message() << pixels;
        EXPECT_EQ(cache.bitmap(*image, "N", pixels), nullptr) << ::testing::Message() << pixels;
    }
    // A refused size must neither push out a held bitmap nor leave an entry behind for a key that
    // got nothing.
    EXPECT_EQ(cache.bitmapSizes("K"), Sizes{64});
    EXPECT_TRUE(cache.bitmapSizes("N").empty());
    EXPECT_EQ(IconCache::rasterize(*image, 0), nullptr);
}

TEST(IconCache, AWideImageFillsTheWidthWithBandsAboveAndBelow) {
    // Fitting 64 by 32 into a square of 32 halves it to 32 by 16. The 16 rows left over are split
    // evenly: rows 0 to 7 and 24 to 31 stay transparent, rows 8 to 23 are covered.
    const auto bitmap = IconCache::rasterize(*blank({64, 32}), 32);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->width, 32);
    ASSERT_EQ(bitmap->height, 32);
    // Rows 7 and 24 are the inner edges of the bands, next to the covered rows 8 and 23 below, so
    // a shift by a single row fails the test. Columns 0 and 31 show that the full width is used.
    for (const int row : {0, 7, 24, 31}) {
        EXPECT_EQ(bitmap->pixel(0, row)[3], 0) << ::testing::Message() << "row " << row;
        EXPECT_EQ(bitmap->pixel(31, row)[3], 0) << ::testing::Message() << "row " << row;
    }
    for (const int row : {8, 16, 23}) {
        EXPECT_NE(bitmap->pixel(0, row)[3], 0) << ::testing::Message() << "row " << row;
        EXPECT_NE(bitmap->pixel(31, row)[3], 0) << ::testing::Message() << "row " << row;
    }
}

TEST(IconCache, RemovesBitmapsBySizeQualifiedPrefix) {
    IconCache cache;
    auto image = blank();
    for (const std::string key : {"group:A:x", "group:A:y", "group:AB:z", "K"}) {
        // The sizes are asked for in an order that is not sorted, so the later checks can tell
        // kept recency from a list that was merely sorted.
        for (const int pixels : {64, 128, 32}) {
            ASSERT_NE(cache.bitmap(*image, key, pixels), nullptr);
        }
    }
    // The closing colon matters: without it the prefix would also match "group:AB:z".
    cache.removeBitmaps("group:A:");
    EXPECT_TRUE(cache.bitmapSizes("group:A:x").empty());
    EXPECT_TRUE(cache.bitmapSizes("group:A:y").empty());
    EXPECT_EQ(cache.bitmapSizes("group:AB:z"), (Sizes{64, 128, 32}));

    // Past the "@" the size decides, and the order of the rest is kept.
    cache.removeBitmaps("K@6");
    EXPECT_EQ(cache.bitmapSizes("K"), (Sizes{128, 32}));
    cache.removeBitmaps("K@");
    EXPECT_TRUE(cache.bitmapSizes("K").empty());
    // The count spans keys: what is left are the three sizes of "group:AB:z".
    EXPECT_EQ(cache.bitmapCount(), 3u);
}

TEST(IconCache, ComposesOnceAndANewContentReplacesTheOldImageAndItsBitmaps) {
    SimulatedApplication app;
    IconCache cache;
    int made = 0;
    // Counts its runs, so the test can tell a composed image that was held from one made again.
    auto make = [&] {
        ++made;
        return blank();
    };
    const auto first = cache.composed("group:A:one", "group:A:", make);
    EXPECT_EQ(cache.composed("group:A:one", "group:A:", make), first);
    EXPECT_EQ(made, 1);
    // A second group under its own prefix shows that replacing the content of the first leaves its
    // neighbour alone.
    const auto other = cache.composed("group:B:one", "group:B:", make);
    ASSERT_NE(cache.bitmap(*first, "group:A:one", 64), nullptr);
    ASSERT_NE(cache.bitmap(*other, "group:B:one", 64), nullptr);

    // The new key shares the prefix "group:A:" with the old one, which is what marks the old image
    // as outdated. The third run of make is this one, after one for each group.
    const auto second = cache.composed("group:A:two", "group:A:", make);
    EXPECT_EQ(made, 3);
    EXPECT_NE(second, first);
    EXPECT_EQ(cache.composedCount(), 2u);
    EXPECT_TRUE(cache.bitmapSizes("group:A:one").empty());
    EXPECT_EQ(cache.bitmapSizes("group:B:one"), Sizes{64});
    EXPECT_EQ(cache.composed("group:B:one", "group:B:", make), other);
}

TEST(IconCache, FileIconsAreAskedOncePerPathAndTheTrashAlwaysHasOne) {
    SimulatedApplication app;
    IconCache cache;
    const Path notes("/Applications/Notes.app");
    const auto icon = cache.icon(notes);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(cache.icon(notes), icon);
    EXPECT_NE(cache.icon(Path("/Applications/Atlas.app")), icon);
    EXPECT_NE(IconCache::trashIcon(true), nullptr);
    EXPECT_NE(IconCache::trashIcon(false), nullptr);
}

TEST(TileIcons, AGroupShowsItsFirstFourMembersOnAPlate) {
    SimulatedApplication app;
    std::vector<IconCache::ImageRef> members;
    for (int i = 0; i < 5; ++i) {
        members.push_back(blank());
    }
    const auto icon = TileIconComposer::groupIcon(members, std::nullopt);
    EXPECT_EQ(icon->size(), (Size{256, 256}));
    RecordingCanvas canvas;
    icon->draw(canvas, platform::Appearance::light);

    // Plate: inset 0.06 W = 15.36, corner radius 0.22 W = 56.32, line 0.012 W = 3.072.
    const auto plate =
        platform::BezierPath::roundedRect(Rect{{15.36, 15.36}, {225.28, 225.28}}, 56.32, 56.32);
    // The plate's edge of 225.28 is 256 less the inset of 15.36 on both sides.
    ASSERT_EQ(canvas.callsOf<RecordingCanvas::Fill>().size(), 1u);
    EXPECT_EQ(canvas.callsOf<RecordingCanvas::Fill>()[0],
              (RecordingCanvas::Fill{plate, platform::Color{0.5, 0.5, 0.5, 0.42}}));
    ASSERT_EQ(canvas.callsOf<RecordingCanvas::Stroke>().size(), 1u);
    const auto stroke = canvas.callsOf<RecordingCanvas::Stroke>()[0];
    EXPECT_EQ(stroke.path, plate);
    EXPECT_DOUBLE_EQ(stroke.style.width, 0.012 * 256);
    EXPECT_EQ(stroke.color, platform::Color::white().withAlpha(0.3));

    // Cells of 0.36 W with a gap of 0.04 W, top row first.
    const auto images = canvas.callsOf<RecordingCanvas::DrawImage>();
    ASSERT_EQ(images.size(), 4u);
    // With W = 256 a cell is 92.16 and the gap 10.24, so the margin is (256 - 184.32 - 10.24) / 2
    // = 30.72 and the step from one cell to the next 102.4.
    const double cell = 0.36 * 256;
    const double margin = (256 - 2 * cell - 0.04 * 256) / 2;
    const double step = cell + 0.04 * 256;
    // The y axis points up, so the top row is the one with the step added to y. The corners follow
    // the order of the members: top left, top right, bottom left, bottom right.
    const std::vector<Point> corners = {{margin, margin + step},
                                        {margin + step, margin + step},
                                        {margin, margin},
                                        {margin + step, margin}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(images[i].image, members[i]) << ::testing::Message() << i;
        EXPECT_EQ(images[i].rect, (Rect{corners[i], {cell, cell}})) << ::testing::Message() << i;
        EXPECT_EQ(images[i].opacity, 1);
    }
}

TEST(TileIcons, AGroupSymbolOrTheGridIsCentredInAFittedSquare) {
    SimulatedApplication app;
    // The square is 143.36 wide, which leaves 56.32 on each side.
    const double box = 0.56 * 256;
    const Rect centred{{(256 - box) / 2, (256 - box) / 2}, {box, box}};
    struct Case {
        std::vector<IconCache::ImageRef> members;
        std::optional<std::string> symbol;
        std::size_t images;
        bool symbolShown;
    };
    const auto member = blank();
    // A known symbol wins over the members. Without members, no symbol or an unknown one falls
    // back to the grid, while an unknown symbol with a member shows that member.
    const std::vector<Case> cases = {
        {{member}, "trash", 1, true},
        {{}, std::nullopt, 1, true},
        {{}, "no.such.symbol", 1, true},
        {{member}, "no.such.symbol", 1, false},
    };
    for (const Case &c : cases) {
        RecordingCanvas canvas;
        TileIconComposer::groupIcon(c.members, c.symbol)->draw(canvas, platform::Appearance::light);
        const auto images = canvas.callsOf<RecordingCanvas::DrawImage>();
        ASSERT_EQ(images.size(), c.images) << ::testing::Message() << c.symbol.value_or("none");
        if (c.symbolShown) {
            EXPECT_NE(images[0].image, member);
            EXPECT_EQ(images[0].rect, centred) << ::testing::Message() << c.symbol.value_or("none");
        } else {
            EXPECT_EQ(images[0].image, member);
        }
    }
}

TEST(TileIcons, AStackFansItsImagesUpwardsWithTheFirstOnTop) {
    const double w = 256;
    const auto first = blank();
    const auto second = blank();
    const auto third = blank();
    // An empty stack still yields an image that can be drawn; it just makes no calls.
    EXPECT_TRUE(drawingOf(*TileIconComposer::stackIcon({})).empty());

    // Rotates about a point other than the origin: move the centre to the origin, turn, move back.
    // The transforms apply from left to right, so swapping the translations would turn the image
    // about another point.
    auto about = [&](Point centre, double degrees) {
        return Transform::translation(-centre.x, -centre.y)
            .concatenating(Transform::rotation(degrees * std::numbers::pi / 180))
            .concatenating(Transform::translation(centre.x, centre.y));
    };
    auto square = [&](Point centre, double edge) {
        return Rect{{centre.x - edge / 2, centre.y - edge / 2}, {edge, edge}};
    };
    // Centres are measured from the bottom. For W = 256 the first image sits at 107.52, the second
    // 20.48 higher at 128.
    const Point low{w / 2, 0.42 * w};
    const Point raised{w / 2, 0.42 * w + 0.08 * w};
    // Images are drawn from back to front, so the second comes before the first. The front image
    // gets its save, rotation and restore as well, although its angle is zero.
    const std::vector<RecordingCanvas::Call> expected = {
        RecordingCanvas::Save{},
        RecordingCanvas::Concat{about(raised, 4)},
        RecordingCanvas::DrawImage{second, square(raised, 0.8 * w * 0.94)},
        RecordingCanvas::Restore{},
        RecordingCanvas::Save{},
        RecordingCanvas::Concat{about(low, 0)},
        RecordingCanvas::DrawImage{first, square(low, 0.8 * w)},
        RecordingCanvas::Restore{},
    };
    EXPECT_EQ(drawingOf(*TileIconComposer::stackIcon({first, second})), expected);

    // A fourth image is left out; the third sits highest, turned the other way.
    const auto calls = drawingOf(*TileIconComposer::stackIcon({first, second, third, blank()}));
    // Three images at four calls each; a fourth image would make it 16.
    ASSERT_EQ(calls.size(), 12u);
    const Point highest{w / 2, 0.42 * w + 0.16 * w};
    // Calls 1 and 2 belong to the third image, which is drawn before the others because it lies at
    // the back.
    EXPECT_EQ(calls[1], RecordingCanvas::Call(RecordingCanvas::Concat{about(highest, -4)}));
    EXPECT_EQ(calls[2], RecordingCanvas::Call(
                            RecordingCanvas::DrawImage{third, square(highest, 0.8 * w * 0.88)}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
