// The bar's layers per tile: one record per identity, kept across configurations and dropped
// with the tile, redrawn only when the tile's drawing changed; separators, spacer outlines, the
// missing mark, badges and captions; remove badges in edit mode and where they sit.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/TileLayers.h"
#include "platform/windows/Layer.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/docks/BarTiles.h"
#include "tests/Moorlane/tiles/FakeApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::appTile;
using testing::metrics48;
using testing::slotTile;

// Drives a DockBarView without a panel through configure and checks the resulting layer records by
// address, order and property, not by pixels. The tests hand in tiles, then set fields straight on
// the bar and call syncLayers, syncRemoveBadges or layoutRemoveBadges, because plain assignment
// alone moves nothing. They keep pointers or references to layers across calls, which shows both
// that records are updated in place and that dropped ones leave the tree. The helper compares
// addresses among direct sublayers only, so a layer nested deeper does not count.
bool holds(const platform::Layer &parent, const platform::Layer &child) {
    return std::any_of(parent.sublayers().begin(), parent.sublayers().end(),
                       [&](const auto &layer) { return layer.get() == &child; });
}

class BarLayers : public ::testing::Test {
  protected:
    // Everything except the tiles is fixed, so when a test calls this twice, a difference in the
    // layers comes from the tiles or from fields set on the bar in between.
    void configure(std::vector<Tile> shown) {
        bar->configure(std::move(shown), DockEdge::bottom, metrics48(), std::nullopt, 300,
                       std::nullopt);
    }
    // The configuration reads the system's version and screens.
    SimulatedApplication app;
    // Declared after app, so it is built once the simulated system exists and destroyed before
    // that goes.
    std::shared_ptr<DockBarView> bar = std::make_shared<DockBarView>();
};

// The redraw counter is cumulative, so the expected values add up: 3 for the first configuration,
// still 3 after the same tiles, 4 after one new title, 7 after three tiles at another size.
TEST_F(BarLayers, OneRecordPerIdentityRedrawnOnlyWhenItsDrawingChanged) {
    std::vector<Tile> tiles{appTile("Mail"), appTile("Notes"), appTile("Maps")};
    configure(tiles);
    ASSERT_EQ(bar->tileLayers().size(), 3U);
    EXPECT_EQ(bar->tileRedraws(), 3);
    // This copied pointer is used again after the tile is erased, to look for its layers in the
    // tree.
    const auto notes = bar->tileLayers().at(tiles[1].identity());
    EXPECT_TRUE(holds(bar->tilesLayer(), *notes->container));
    // The dot is a sibling of the container, not a part of it, so dropping a tile has to remove
    // two layers from the tiles layer.
    EXPECT_TRUE(holds(bar->tilesLayer(), *notes->dot));
    // Back to front inside the container.
    const std::vector<const platform::Layer *> order{notes->tintPlate.get(), notes->icon.get(),
                                                     notes->shade.get(),     notes->missing.get(),
                                                     notes->caption.get(),   notes->badge.get()};
    // Must hold before the loop, which indexes the sublayers by the length of the expected order.
    ASSERT_EQ(notes->container->sublayers().size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(notes->container->sublayers()[i].get(), order[i]) << i;
    }

    // The same tiles again: nothing redrawn. One changed title: that tile only.
    configure(tiles);
    EXPECT_EQ(bar->tileRedraws(), 3);
    tiles[2].title = "Atlas";
    configure(tiles);
    EXPECT_EQ(bar->tileRedraws(), 4);
    EXPECT_EQ(bar->tileLayers().at(tiles[1].identity()), notes) << "kept across configurations";

    // Another icon size redraws every tile; a tile gone takes its layers with it.
    bar->configure(tiles, DockEdge::bottom, DockMetrics(64, 4, 0.1, 0.3, 1, std::nullopt, false),
                   std::nullopt, 300, std::nullopt);
    EXPECT_EQ(bar->tileRedraws(), 7);
    // Taken before the erase: afterwards index 1 is Maps.
    const std::string notesIdentity = tiles[1].identity();
    tiles.erase(tiles.begin() + 1);
    configure(tiles);
    EXPECT_EQ(bar->tileLayers().size(), 2U);
    EXPECT_FALSE(bar->tileLayers().contains(notesIdentity));
    EXPECT_FALSE(holds(bar->tilesLayer(), *notes->container));
    EXPECT_FALSE(holds(bar->tilesLayer(), *notes->dot));
}

TEST_F(BarLayers, SeparatorsAndSpacersGetLinesAndDashedOutlinesInTheForeground) {
    const Tile separator = slotTile(DockItem::separator(), TileSlot::separator);
    const Tile spacer = slotTile(DockItem::spacer(SpacerSize::large), TileSlot::largeSpacer);
    configure({appTile("Mail"), separator, spacer});
    ASSERT_TRUE(bar->separators().contains(separator.identity()));
    ASSERT_TRUE(bar->spacerOutlines().contains(spacer.identity()));
    const auto line = bar->separators().at(separator.identity());
    const auto outline = bar->spacerOutlines().at(spacer.identity());
    EXPECT_EQ(line->background, bar->foreground.withAlpha(0.3));
    EXPECT_EQ(outline->stroke, bar->foreground.withAlpha(0.35));
    EXPECT_EQ(outline->dash, (std::vector<double>{4, 3}));
    EXPECT_EQ(outline->lineWidth, 1);
    EXPECT_FALSE(outline->fill);
    // Separators and spacers live in maps of their own; only Mail has a tile record.
    EXPECT_TRUE(bar->tileLayers().size() == 1);

    // The foreground's alpha rises from 0.3 to 0.75 on the line and from 0.35 to 0.8 on the
    // outline. Both are read through the pointers taken earlier, so the sync must recolour the
    // existing layers and not replace them.
    bar->highContrast = true;
    bar->syncLayers();
    EXPECT_EQ(line->background, bar->foreground.withAlpha(0.75));
    EXPECT_EQ(outline->stroke, bar->foreground.withAlpha(0.8));

    configure({appTile("Mail")});
    EXPECT_TRUE(bar->separators().empty());
    EXPECT_TRUE(bar->spacerOutlines().empty());
    EXPECT_FALSE(holds(bar->tilesLayer(), *line));
    EXPECT_FALSE(holds(bar->tilesLayer(), *outline));
}

// The references to the two records stay in use after the second configure, which works only
// because a record outlives a configuration that still has its tile.
TEST_F(BarLayers, MissingItemsBadgesAndCaptionsShowOnTheirLayers) {
    Tile missing = appTile("Gone");
    missing.isMissing = true;
    Tile badged = appTile("Mail");
    badged.badge = "12";
    configure({missing, badged});
    const auto &gone = *bar->tileLayers().at(missing.identity());
    const auto &mail = *bar->tileLayers().at(badged.identity());
    EXPECT_FALSE(gone.missing->hidden);
    EXPECT_EQ(gone.missing->text, "?");
    EXPECT_FLOAT_EQ(gone.icon->opacity, 0.45F);
    EXPECT_TRUE(mail.missing->hidden);
    EXPECT_FLOAT_EQ(mail.icon->opacity, 1);
    EXPECT_FALSE(mail.badge->hidden);
    EXPECT_EQ(mail.badgeText->text, "12");
    EXPECT_TRUE(gone.badge->hidden);
    EXPECT_TRUE(mail.caption->hidden) << "captions are off";
    EXPECT_TRUE(mail.dot->hidden) << "not running";

    badged.badge.reset();
    configure({missing, badged});
    // Set after configure and followed by a sync, since the caption layer takes its visibility and
    // text from the sync.
    bar->captions = true;
    bar->syncLayers();
    EXPECT_TRUE(mail.badge->hidden);
    EXPECT_FALSE(mail.caption->hidden);
    EXPECT_EQ(mail.caption->text, "Mail");
}

TEST_F(BarLayers, ARunningTileShowsItsDotAndEndsTheLaunchBounceOnce) {
    Tile mail = appTile("Mail");
    configure({mail});
    auto &layers = *bar->tileLayers().at(mail.identity());
    EXPECT_TRUE(layers.dot->hidden);
    // The animation is put in by hand under the key the bar removes; its content plays no part
    // here.
    layers.container->addAnimation("bounce", {});

    // Still launching: the bounce goes on.
    configure({mail});
    EXPECT_TRUE(layers.container->animation("bounce"));
    mail.runningApp = tiletest::app(7, "/Applications/Mail.app");
    // It is the change from not running to running that shows the dot and ends the bounce. The
    // configurations before and after this one leave the running state as it was, so they leave
    // the animation too.
    configure({mail});
    EXPECT_FALSE(layers.dot->hidden);
    EXPECT_EQ(layers.dot->background, bar->foreground.withAlpha(0.85));
    EXPECT_FALSE(layers.container->animation("bounce"));
    // Already running: a new bounce is left alone.
    layers.container->addAnimation("bounce", {});
    configure({mail});
    EXPECT_TRUE(layers.container->animation("bounce"));

    bar->showIndicators = false;
    bar->syncLayers();
    EXPECT_TRUE(layers.dot->hidden);
}

TEST_F(BarLayers, AReorderClearsThePressedTileAndASameOrderKeepsIt) {
    const std::vector<Tile> tiles{appTile("Mail"), appTile("Notes")};
    configure(tiles);
    bar->pressedIdentity = tiles[0].identity();
    // The drop target and the drop tag name a tile by index. After the swap index 1 is Mail
    // instead of Notes, so keeping them would point at the wrong tile; the pressed identity and
    // the dwell are dropped along with them.
    bar->pendingDropTarget = DropTarget::tile(1);
    bar->dropTag = std::pair<std::int64_t, std::string>{1, "Open with"};
    bar->dwell = std::pair<std::string, double>{tiles[1].identity(), 3.0};
    configure(tiles);
    EXPECT_TRUE(bar->pressedIdentity);
    EXPECT_TRUE(bar->pendingDropTarget);
    EXPECT_TRUE(bar->dropTag);
    EXPECT_TRUE(bar->dwell);
    configure({tiles[1], tiles[0]});
    EXPECT_FALSE(bar->pressedIdentity);
    EXPECT_FALSE(bar->pendingDropTarget);
    EXPECT_FALSE(bar->dropTag);
    EXPECT_FALSE(bar->dwell);
}

TEST_F(BarLayers, RemoveBadgesSitOnItemTilesInEditModeOnly) {
    Tile switcher;
    switcher.source = Tile::Source::tabSelection();
    const Tile separator = slotTile(DockItem::separator(), TileSlot::separator);
    const std::vector<Tile> tiles{switcher, appTile("Mail"), separator};
    configure(tiles);
    EXPECT_TRUE(bar->removeBadges().empty());

    bar->isEditing = true;
    bar->syncRemoveBadges();
    // Two of three tiles: the separator can be removed like an application, while the tab
    // selection tile gets no badge.
    ASSERT_EQ(bar->removeBadges().size(), 2U);
    EXPECT_FALSE(bar->removeBadges().contains(switcher.identity()));
    const auto badge = bar->removeBadges().at(tiles[1].identity());
    EXPECT_EQ(badge->zPosition, 58);
    EXPECT_EQ(badge->borderWidth, 1);

    bar->setFrame({{0, 0}, {300, 70}});
    const DockArrangement arranged = bar->arrangement();
    bar->layoutRemoveBadges(arranged.rects);
    // round(48 × 0.36) = 17, near the icon's top left corner.
    const Rect icon = bar->viewRect(arranged.rects[1]);
    // Vertical coordinates grow upwards, so maxY is the top. The centre lies 0.3 × 17 = 5.1 inside
    // the corner and half a badge is 8.5, so the badge reaches 3.4 points past the icon at the
    // left and at the top.
    EXPECT_EQ(badge->frame(),
              (Rect{{icon.minX() + 0.3 * 17 - 8.5, icon.maxY() - 0.3 * 17 - 8.5}, {17, 17}}));
    EXPECT_EQ(badge->cornerRadius, 8.5);
    // The bar of the minus sign is centred: x 4.59 plus half of 7.82 gives 8.5, and y 7.5 plus
    // half of 2 gives 8.5.
    EXPECT_EQ(badge->sublayers().front()->frame(),
              (Rect{{0.27 * 17, 0.5 * 17 - 1}, {0.46 * 17, 2}}));
    const auto lineBadge = bar->removeBadges().at(separator.identity());
    const Rect line = bar->viewRect(arranged.rects[2]);
    // A separator is too narrow for a corner, so its badge is centred on it, half a badge below
    // its top.
    EXPECT_EQ(lineBadge->position, (Point{line.midX(), line.maxY() - 8.5}));
    // An open popover only hides the badge, in the layout step; leaving edit mode takes it out of
    // the map and the tree, in the sync step.
    bar->popoverOpen = true;
    bar->layoutRemoveBadges(arranged.rects);
    EXPECT_TRUE(badge->hidden);

    bar->isEditing = false;
    bar->syncRemoveBadges();
    EXPECT_TRUE(bar->removeBadges().empty());
    EXPECT_FALSE(holds(bar->tilesLayer(), *badge));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
