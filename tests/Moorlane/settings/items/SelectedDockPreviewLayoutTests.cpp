// The preview's geometry from plain values: the stand-in screen of a disconnected display, the
// scale with its margins and cap, magnification only under a pointer, both space tables on every
// edge (a point at a tile maps back to that tile), the reorder and insertion answers and the
// marker.
#include "Moorlane/settings/items/SelectedDockPreviewLayout.h"

#include "core/settings/DockSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Builds docks from plain values, runs them through SelectedDockPreviewLayout::make and checks the
// geometry that comes back. Each test makes a Scene, adjusts its public fields and calls layout(),
// which computes a new result from the fields as they stand at that moment. No manager or window
// takes part, so a changed field shows up at the next layout() call. This identifier is shared by
// the dock and the display in Scene, and that match is what makes the dock count as connected;
// clearing the displays breaks it.
constexpr const char *displayID = "DISPLAY-1";

// One dock, one display and a list of tiles. layout() reads the dock from settings.docks[0], so a
// test that changes the dock after construction has to change it there.
struct Scene {
    DockSettings settings;
    // The pattern the constructor copies into settings. Later changes to this member do not reach
    // the layout.
    DockConfig dock{{.id = Uuid::random(), .displayUUID = displayID, .edge = DockEdge::bottom}};
    std::vector<DisplaySnapshot> displays{
        {.uuid = displayID, .name = "Main", .frame = {{0, 0}, {1440, 900}}, .isMain = true}};
    MapDockSnapshot snapshot;

    // Makes one pinned entry per slot, numbered from zero, so that the index of an entry is also
    // its place in the list. Tests that need running applications clear isPinned afterwards.
    Scene(std::vector<TileSlot> slots, DockEdge edge = DockEdge::bottom) {
        // Set before the push, because push_back stores a copy.
        dock.edge = edge;
        settings.docks.push_back(dock);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            snapshot.entries.push_back({.identity = "tile-" + std::to_string(i),
                                        .slot = slots[i],
                                        .isPinned = true,
                                        .title = "Tile " + std::to_string(i)});
        }
    }
    // Without a pointer the tiles are laid out at rest. The default canvas is the one several
    // tests name again as {600, 190}, so their results can be compared with a plain layout().
    SelectedDockPreviewLayout layout(Size canvas = {600, 190},
                                     std::optional<Point> pointer = std::nullopt) const {
        return SelectedDockPreviewLayout::make(settings, displays, snapshot, settings.docks[0],
                                               canvas, pointer);
    }
};

std::vector<TileSlot> icons(std::size_t count) {
    return std::vector<TileSlot>(count, TileSlot::icon);
}

TEST(SelectedDockPreviewLayout, ADisconnectedDisplayIsLaidOutOnTheStandInScreen) {
    Scene connected(icons(6));
    // Copied before the displays are cleared, so both scenes hold the same dock and entries and
    // differ in the display alone.
    Scene disconnected = connected;
    disconnected.displays.clear();
    const auto a = connected.layout();
    const auto b = disconnected.layout();
    EXPECT_EQ(a.viewSize, b.viewSize);
    EXPECT_EQ(a.rects, b.rects);
    EXPECT_EQ(a.keptIndices, b.keptIndices);

    // A small display drops the running applications that do not fit; the stand-in does not.
    Scene small(icons(40));
    // The second half becomes unpinned and so may be dropped; the first twenty stay pinned.
    for (std::size_t i = 20; i < 40; ++i) {
        small.snapshot.entries[i].isPinned = false;
    }
    small.displays[0].frame = {{0, 0}, {500, 400}};
    EXPECT_LT(small.layout().keptIndices.size(), 40u);
    small.displays.clear();
    EXPECT_EQ(small.layout().keptIndices.size(), 40u);
}

TEST(SelectedDockPreviewLayout, TheScaleKeepsItsMarginsAndEnlargesAShortBarByAQuarterAtMost) {
    Scene scene(icons(3));
    scene.settings.magnification = false;
    // Three tiles on so large a canvas could be drawn much bigger than this, so the cap decides.
    // Magnification is off to keep its reserved room out of the result.
    EXPECT_DOUBLE_EQ(scene.layout({2000, 1000}).scale, 1.25);

    const auto tiny = scene.layout({20, 10});
    // Hardly any canvas is left for a bar here. A scale of zero or below, or one that is not
    // finite, would make every rect derived from it useless.
    EXPECT_GT(tiny.scale, 0);
    EXPECT_TRUE(std::isfinite(tiny.scale));

    Scene wide(icons(30));
    wide.settings.magnification = false;
    const auto fitted = wide.layout({600, 190});
    // marginX is the total for both sides: the bar is centred at 300, so half of the margin lies
    // to its left and half to its right.
    EXPECT_NEAR(fitted.bar.width(), 600 - SelectedDockPreviewLayout::marginX, 1e-6)
        << "the width decides for a long bar";
    EXPECT_NEAR(fitted.bar.midX(), 300, 1e-6);
    EXPECT_NEAR(fitted.bar.midY(), 95, 1e-6);
    // A drop counts on the whole canvas, the margins around the bar included.
    EXPECT_EQ(fitted.dropBounds, (Rect{{0, 0}, {600, 190}}));

    // Room for the growth of magnification is kept, so the same bar is drawn smaller.
    wide.settings.magnification = true;
    wide.settings.magnifiedSize = 128;
    EXPECT_LT(wide.layout({600, 190}).scale, fitted.scale);
}

TEST(SelectedDockPreviewLayout, TilesMagnifyOnlyUnderAPointer) {
    Scene scene(icons(8));
    // The magnification switch is left at its default, so the test relies on that default being
    // on.
    scene.settings.magnifiedSize = 128;
    const auto resting = scene.layout();
    ASSERT_EQ(resting.tiles.size(), 8u);
    // The resting rect is kept as the yardstick for the pointed layout, where the same tile has
    // grown.
    const Rect third = resting.tiles[3].rect;
    for (const auto &tile : resting.tiles) {
        EXPECT_NEAR(tile.rect.width(), third.width(), 1e-9);
    }
    const auto pointed = scene.layout({600, 190}, Point{third.midX(), third.midY()});
    EXPECT_GT(pointed.tiles[3].rect.width(), third.width() * 1.2);
    // If the scale depended on the pointer, the whole bar would change size as the pointer entered
    // it.
    EXPECT_EQ(pointed.scale, resting.scale) << "the scale already left room";
}

TEST(SelectedDockPreviewLayout, EveryEdgeMapsATilePointBackToItsPosition) {
    for (const DockEdge edge : {DockEdge::bottom, DockEdge::top, DockEdge::left, DockEdge::right}) {
        SCOPED_TRACE(static_cast<int>(edge));
        Scene scene(icons(5), edge);
        // The canvas is square so that horizontal and vertical docks get the same room.
        const auto layout = scene.layout({400, 400});
        ASSERT_EQ(layout.tiles.size(), 5u);
        const bool horizontal = isHorizontal(edge);
        for (std::size_t i = 0; i < layout.tiles.size(); ++i) {
            const Rect r = layout.tiles[i].rect;
            // Inside the bar, in bar order along the axis.
            EXPECT_GE(r.minX(), layout.bar.minX() - 1e-6);
            EXPECT_LE(r.maxX(), layout.bar.maxX() + 1e-6);
            EXPECT_GE(r.minY(), layout.bar.minY() - 1e-6);
            EXPECT_LE(r.maxY(), layout.bar.maxY() + 1e-6);
            // Tiles run left to right or top to bottom whichever edge the dock is on, so list
            // order and canvas order agree.
            if (i > 0) {
                const Rect before = layout.tiles[i - 1].rect;
                EXPECT_GT(horizontal ? r.minX() : r.minY(),
                          horizontal ? before.minX() : before.minY());
            }
            // One point lies a tenth into the tile and the other a tenth before its end, on either
            // side of the middle. For tile 2 the first must give index 2, before the tile, and the
            // second 3, after it. Positions and list indices coincide because all five tiles are
            // kept.
            const Point early = horizontal ? Point{r.minX() + r.width() * 0.1, r.midY()}
                                           : Point{r.midX(), r.minY() + r.height() * 0.1};
            const Point late = horizontal ? Point{r.maxX() - r.width() * 0.1, r.midY()}
                                          : Point{r.midX(), r.maxY() - r.height() * 0.1};
            EXPECT_EQ(layout.insertionIndex(early), static_cast<std::int64_t>(i));
            EXPECT_EQ(layout.insertionIndex(late), static_cast<std::int64_t>(i) + 1);
        }
        // The depth runs from the screen edge the dock sits on.
        const auto axis = layout.axisPoint(layout.tiles[0].rect.origin);
        ASSERT_TRUE(axis);
        // The middle of the bar's side that lies against the screen edge. Canvas y grows
        // downwards, so for a bottom dock that is maxY and for a top dock minY. Depth is zero
        // there.
        const Point inner = edge == DockEdge::bottom ? Point{layout.bar.midX(), layout.bar.maxY()}
                            : edge == DockEdge::top  ? Point{layout.bar.midX(), layout.bar.minY()}
                            : edge == DockEdge::left ? Point{layout.bar.minX(), layout.bar.midY()}
                                                     : Point{layout.bar.maxX(), layout.bar.midY()};
        EXPECT_NEAR(layout.axisPoint(inner)->depth, 0, 1e-9);
    }
}

TEST(SelectedDockPreviewLayout, AReorderTakesTheMiddleHalfOfAnotherIconTile) {
    // The separator sits in the middle, at index 2, so that icons can be moved across it from
    // either side.
    Scene scene(
        {TileSlot::icon, TileSlot::icon, TileSlot::separator, TileSlot::icon, TileSlot::icon});
    const auto layout = scene.layout();
    ASSERT_EQ(layout.tiles.size(), 5u);
    const auto centre = [&](std::size_t i) {
        return Point{layout.tiles[i].rect.midX(), layout.tiles[i].rect.midY()};
    };
    // The answer is an index in the list before the moved tile is taken out. Moving tile 0 to
    // index 4 puts it after tile 3; once its old place closes up it stands at 3, where the hit
    // tile was.
    EXPECT_EQ(layout.reorderIndex(centre(3), 0), 4) << "towards the end: after the hit tile";
    EXPECT_EQ(layout.reorderIndex(centre(1), 4), 1) << "towards the start: the hit tile's place";
    // Compared with insertionIndex instead of a number, because what matters is that the reorder
    // rule steps aside here.
    EXPECT_EQ(layout.reorderIndex(centre(1), 1), layout.insertionIndex(centre(1)))
        << "over the moved tile itself";
    EXPECT_EQ(layout.reorderIndex(centre(2), 0), layout.insertionIndex(centre(2)))
        << "a separator is never hit";
    const Rect r = layout.tiles[3].rect;
    // A fifth of the way in is before the middle half, which begins at a quarter. The point is
    // still in the first half of the tile, hence index 3.
    const Point outer{r.minX() + r.width() * 0.2, r.midY()};
    EXPECT_EQ(layout.reorderIndex(outer, 0), 3) << "the outer quarter: the insertion index";
    EXPECT_EQ(layout.reorderIndex(centre(3), std::nullopt), 3)
        << "no moving tile: the insertion index";
}

TEST(SelectedDockPreviewLayout, PastTheLastKeptTileItIsTheLastKeptIndexPlusOne) {
    Scene scene(icons(40));
    for (std::size_t i = 20; i < 40; ++i) {
        scene.snapshot.entries[i].isPinned = false;
    }
    // A display this narrow cannot hold all forty tiles, so some unpinned ones are dropped and
    // positions in tiles no longer cover the whole list.
    scene.displays[0].frame = {{0, 0}, {500, 400}};
    const auto layout = scene.layout();
    ASSERT_LT(layout.keptIndices.size(), 40u);
    const Rect last = layout.tiles.back().rect;
    const std::int64_t beyond = layout.insertionIndex({last.maxX() + 40, last.midY()});
    // keptIndices leads from a shown tile back to its place in the list. A drop past the end of
    // the bar lands right behind the last shown item and not behind the dropped ones.
    EXPECT_EQ(beyond, layout.keptIndices.back() + 1);
    EXPECT_LT(beyond, 40);

    const auto marker = layout.insertionMarker(beyond);
    ASSERT_TRUE(marker);
    // The marker is 2 points wide and centred on the boundary, so it starts 1 point before the
    // last tile's far side.
    EXPECT_NEAR(marker->minX(), last.maxX() - 1, 1e-9);
    EXPECT_EQ(marker->width(), 2);
    // Very small tiles still get a marker of 12 points.
    EXPECT_EQ(marker->height(), std::max(12.0, last.height()));
    // For an index that has a tile, the marker sits on that tile's leading side; past the last one
    // it takes the trailing side, as above.
    const auto first = layout.insertionMarker(0);
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->minX(), layout.tiles[0].rect.minX() - 1, 1e-9);

    // On a side dock the marker lies across the bar: its thickness is its height, and it is
    // centred on the top of tile 1.
    Scene side(icons(3), DockEdge::left);
    const auto vertical = side.layout();
    const auto across = vertical.insertionMarker(1);
    ASSERT_TRUE(across);
    EXPECT_EQ(across->height(), 2);
    EXPECT_NEAR(across->minY(), vertical.tiles[1].rect.minY() - 1, 1e-9);
}

TEST(SelectedDockPreviewLayout, AnEmptyDockHasNoTilesNoMarkerAndInsertsAtZero) {
    Scene scene({});
    const auto layout = scene.layout();
    EXPECT_TRUE(layout.tiles.empty());
    EXPECT_EQ(layout.insertionIndex({300, 95}), 0);
    // The marker is placed by a tile's side, and here there is no tile to place it by.
    EXPECT_FALSE(layout.insertionMarker(0));
}

TEST(SelectedDockPreviewLayout, TheCornerRadiusFollowsThePaddedThickness) {
    Scene scene(icons(4));
    scene.settings.iconSize = 48;
    scene.settings.roundness = 0.3;
    const auto layout = scene.layout();
    // The expected numbers hold for unshrunk 48-point icons. These checks stop the test if the
    // layout had to reduce them.
    ASSERT_EQ(layout.metrics.iconSize, 48);
    ASSERT_EQ(layout.metrics.layoutScale, 1);
    // round(0.155 × 48) = 7 points of padding: 62 thick, rounded by 0.3 of it.
    EXPECT_NEAR(layout.cornerRadius, 18.6 * layout.scale, 1e-9);
    scene.settings.roundness = 0.9;
    // 0.9 × 62 would be 55.8, more than half of the thickness, so the radius stops at 62 / 2 = 31
    // before the preview's scale is applied.
    EXPECT_NEAR(scene.layout().cornerRadius, 31 * scene.layout().scale, 1e-9) << "at most half";
}

TEST(SelectedDockPreviewLayout, AGridDockFindsTheRowByThePointersDepth) {
    Scene scene(icons(8));
    // Set in settings, since that is the dock layout() reads.
    scene.settings.docks[0].rows = 2;
    const auto layout = scene.layout({600, 190});
    ASSERT_EQ(layout.metrics.rows(), 2);
    ASSERT_EQ(layout.tiles.size(), 8u);
    // Two tiles at the same place along the axis, one per row: the depth chooses.
    const Rect a = layout.tiles[0].rect;
    // Looks for the tile that shares tile 0's centre along the axis, starting behind tile 0 so
    // that it cannot find itself. The tolerance absorbs rounding.
    const auto other = std::find_if(layout.tiles.begin() + 1, layout.tiles.end(), [&](auto &t) {
        return std::abs(t.rect.midX() - a.midX()) < 1e-6;
    });
    ASSERT_NE(other, layout.tiles.end());
    const Point early{a.minX() + 1, a.midY()};
    // Both points have the same x, one point inside their tiles, and differ in y alone. An answer
    // that ignored the depth would give the same index twice.
    const Point earlyOther{other->rect.minX() + 1, other->rect.midY()};
    EXPECT_EQ(layout.insertionIndex(early), 0);
    // A tile's id is compared directly with the insertion index, so it stands for the tile's place
    // in the list.
    EXPECT_EQ(layout.insertionIndex(earlyOther), other->id);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
