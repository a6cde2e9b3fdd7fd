// Tiles dragged out of a dock bar through the simulated pointer: which tiles may leave, the
// payload and image they carry, the operations offered inside and outside the application, the
// removal of an item dropped far from every dock, cancelling with Escape, the count of drags
// from the docks, and the closed hand of a floating dock's move.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/DragPayload.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/input/Cursors.h"
#include "platform/input/Drags.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedCursors.h"
#include "platform/sim/SimulatedDrags.h"
#include "tests/Moorlane/docks/PanelFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::DragOperation;
using platform::sim::Input;

// What the host was asked to remove. The defaulted comparison lets a test compare a whole list of
// removals at once, source included.
struct Removal {
    Uuid itemID;
    std::optional<ContentContext> source;
    Uuid dockID;
    bool operator==(const Removal &) const = default;
};

class BarDragOut : public testing::PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // Without magnification the tiles keep their places under the pointer, so a centre
        // computed before a move is still right after it. Tests about magnified tiles turn it on
        // again.
        settings.magnification = false;
        for (Tile &tile : tiles) {
            // A tile needs a URL to be dragged as a file. Each tile of the fixture is taken to
            // have an item here, since the pointer is followed without a check.
            tile.url = Path(tile.source.item->path.value_or(""));
        }
        context = shownContext();
    }

    DockPanelController &panel() {
        if (!panel_) {
            DockPanelHost made = host();
            made.shownContent = [this](const Uuid &) {
                return std::optional<ContentContext>(context->content);
            };
            made.changeInternalDrag = [this](int delta) {
                // The depth never falls below 0, which would hide a lowering too many. That is why
                // the calls are counted separately: a whole drag makes exactly two.
                depth = std::max(0, depth + delta);
                ++depthChanges;
            };
            made.isInsideAnyDock = [this](Point screen, double slack) {
                askedSlack = slack;
                // A negative inset enlarges the frame by the slack on each side. With a slack of
                // 40, a point 39 above the bar still counts as inside and one 41 above does not.
                return panel().barFrame.insetBy(-slack, -slack).contains(screen);
            };
            made.removeDraggedItem = [this](const Uuid &itemID,
                                            const std::optional<ContentContext> &source,
                                            const Uuid &dock) {
                removals.push_back({itemID, source, dock});
                return true;
            };
            made.explainMirror = [this](const Uuid &dock) { explained.push_back(dock); };
            panel_ = std::make_shared<DockPanelController>(dockID, made);
        }
        return *panel_;
    }
    void update() { panel().update(screen, dock(), tiles, settings, /*parks=*/false); }
    DockBarView &bar() { return panel().barView(); }
    platform::sim::SimulatedDrags &drags() {
        return static_cast<platform::sim::SimulatedDrags &>(*app.record->drags);
    }
    Point onScreen(Point inBar) {
        return panel().panel()->convertToScreen(bar().convertToView(inBar, nullptr));
    }
    Point centreOf(std::size_t index) {
        // Asks the bar for the rectangles at each call, so the centre is right for the current
        // layout; an index out of range throws.
        const Rect rect = bar().tileViewRects().at(index);
        return onScreen({rect.midX(), rect.midY()});
    }
    // Presses the tile and drags it 10 points up, beyond the threshold.
    void pick(std::size_t index) {
        const Point at = centreOf(index);
        input.moveTo(at);
        input.down();
        input.moveTo({at.x, at.y + 10});
    }
    // The payload of the drag under way.
    std::optional<DragPayload> payload() {
        const platform::Pasteboard *board = drags().pasteboard();
        // Gives nothing when no drag is under way, so a test asserts the result before reading its
        // fields.
        return board ? DragPayload::read(*board, true) : std::nullopt;
    }
    // The point straight above the bar's frame at that distance from it.
    Point above(double distance) {
        const Rect frame = panel().barFrame;
        return {frame.midX(), frame.maxY() + distance};
    }

    Input input{*app.record, *app.desktop};
    int depth = 0;
    int depthChanges = 0;
    // Empty until the host is asked, which tells a drop that never asked from one that asked with
    // a slack of 0.
    std::optional<double> askedSlack;
    std::vector<Removal> removals;
    std::vector<Uuid> explained;
    std::shared_ptr<DockPanelController> panel_;
};

TEST_F(BarDragOut, TilesThatMayNotLeaveStartNoDrag) {
    Tile separator;
    separator.source = Tile::Source::ofItem(DockItem::separator());
    separator.slot = TileSlot::separator;
    Tile tabChoice;
    tabChoice.source = Tile::Source::tabSelection();
    tabChoice.title = "Tabs";
    tiles.insert(tiles.begin(), tabChoice);
    tiles.insert(tiles.begin() + 2, separator);
    addSharedTab("Work");
    context = shownContext();
    update();
    // The button is released at the end of each pass, so the next press starts fresh.
    for (const std::size_t index : {std::size_t{0}, std::size_t{2}}) {
        pick(index);
        EXPECT_FALSE(drags().active()) << index;
        EXPECT_FALSE(bar().draggedIdentity) << index;
        input.up();
    }
    // Any tile of a dock that shows one tile per window.
    bar().showsWindowView = true;
    pick(0);
    EXPECT_FALSE(drags().active());
    input.up();
    // Counting the calls shows that no drag was begun and quickly ended, which the depth alone
    // would not tell.
    EXPECT_EQ(depthChanges, 0);
    EXPECT_TRUE(explained.empty());
}

TEST_F(BarDragOut, AnItemCarriesItsPayloadAndIsCountedWhileItIsDragged) {
    update();
    pick(2);
    ASSERT_TRUE(drags().isDragging());
    EXPECT_EQ(bar().draggedIdentity, tiles[2].identity());
    EXPECT_TRUE(panel().dragging);
    EXPECT_EQ(depth, 1);
    EXPECT_TRUE(bar().ownDragActive);
    const auto carried = payload();
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->dockID, dockID);
    EXPECT_EQ(carried->itemID, tiles[2].source.item->id);
    EXPECT_EQ(carried->path, "/Applications/App2.app");
    EXPECT_EQ(carried->groupID, std::nullopt);
    EXPECT_EQ(carried->source, context->content);
    // Copy and move inside the application; nothing over the desktop or another application.
    EXPECT_EQ(DockBarView::dragSourceMask(true), DragOperation::copy | DragOperation::move);
    // A point away from the dock, where the offered operations drop from copy and move to none.
    input.moveTo({1000, 600});
    EXPECT_EQ(drags().currentMask(), DragOperation::none);
    // Dropped there, nothing takes it: a drop off the docks.
    input.up();
    EXPECT_EQ(removals.size(), 1u);
    EXPECT_EQ(depth, 0);
    EXPECT_FALSE(bar().ownDragActive);
    EXPECT_FALSE(bar().draggedIdentity);
    EXPECT_FALSE(bar().dragSource);
    EXPECT_FALSE(panel().dragging);
}

TEST_F(BarDragOut, AMirroringDockDragsFilesWithoutItemOrSourceAndExplainsTheRest) {
    settings.updateDock(dockID, [](DockConfig &config) { config.mirrorsSystemDock = true; });
    Tile spacer;
    spacer.source = Tile::Source::ofItem(DockItem::spacer(SpacerSize::large));
    spacer.slot = TileSlot::largeSpacer;
    // Copied from a tile that may be dragged, then given another item and no URL. The missing URL
    // is what keeps it in the bar.
    Tile noURL = tiles[0];
    noURL.source = Tile::Source::ofItem(DockItem::app("/Applications/Gone.app"));
    noURL.url.reset();
    tiles.push_back(spacer);
    tiles.push_back(noURL);
    update();

    pick(0);
    const auto carried = payload();
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->path, "/Applications/App0.app");
    // The file can be carried, but the payload names neither item nor source, unlike one from a
    // dock that keeps its own list.
    EXPECT_EQ(carried->itemID, std::nullopt);
    EXPECT_EQ(carried->source, std::nullopt);
    input.up();

    // The last two tiles are the spacer and the application without a URL, in the order they were
    // added.
    for (const std::size_t index : {tiles.size() - 2, tiles.size() - 1}) {
        explained.clear();
        pick(index);
        EXPECT_FALSE(drags().active()) << index;
        // Once for the press, however far it moves.
        input.moveTo({centreOf(0).x, centreOf(0).y + 30});
        EXPECT_EQ(explained, std::vector<Uuid>{dockID}) << index;
        input.up();
    }
    EXPECT_EQ(depth, 0);
}

TEST_F(BarDragOut, AnItemDroppedFartherThanFortyPointsFromEveryDockLeavesItsList) {
    update();
    struct Case {
        double distance;
        bool removed;
    };
    // One distance on each side of the limit of 40, and one at the bar's own edge.
    for (const Case c : {Case{41, true}, Case{39, false}, Case{0, false}}) {
        removals.clear();
        pick(1);
        input.moveTo(above(c.distance));
        input.up();
        EXPECT_EQ(askedSlack, DockBarView::removalSlack);
        EXPECT_EQ(!removals.empty(), c.removed) << c.distance;
        if (c.removed) {
            EXPECT_EQ(removals, (std::vector<Removal>{
                                    {*tiles[1].source.itemID(), context->content, dockID}}));
        }
        EXPECT_FALSE(bar().draggedIdentity);
    }
    EXPECT_EQ(depth, 0);
    // Three drags, each raising the count once and lowering it once, whether or not the item was
    // removed.
    EXPECT_EQ(depthChanges, 6);
}

TEST_F(BarDragOut, ARunningApplicationIsNeverRemoved) {
    Tile running;
    // A running application that is no item of the dock, so its payload has a path but no item to
    // take off a list. At 200 points an item would be removed.
    running.source = Tile::Source::ofRunning(nullptr);
    running.title = "Running";
    running.url = Path("/Applications/Running.app");
    tiles.push_back(running);
    update();
    pick(tiles.size() - 1);
    ASSERT_TRUE(drags().isDragging());
    EXPECT_EQ(payload()->itemID, std::nullopt);
    EXPECT_EQ(payload()->path, "/Applications/Running.app");
    input.moveTo(above(200));
    input.up();
    EXPECT_TRUE(removals.empty());
}

TEST_F(BarDragOut, EscapeWithTheButtonDownKeepsTheTileAndRestoresTheBar) {
    // Magnification is on so that Escape has something to restore; with it off, the checks for 0
    // below would say little.
    settings.magnification = true;
    update();
    pick(1);
    // Far enough that a drop here would remove the item, so only the cancelling can keep it.
    input.moveTo(above(200));
    input.key(platform::KeyCode::escape);
    EXPECT_FALSE(drags().active());
    EXPECT_TRUE(removals.empty());
    EXPECT_FALSE(bar().draggedIdentity);
    EXPECT_EQ(bar().magnifyProgress, 0);
    EXPECT_EQ(bar().magnifyTarget, 0);
    EXPECT_FALSE(bar().hoverCursor);
    EXPECT_EQ(depth, 0);
    EXPECT_FALSE(panel().dragging);
    // The button comes up after the drag has already ended and must not count as a drop.
    input.up();
    EXPECT_TRUE(removals.empty());
}

TEST_F(BarDragOut, TheCountIsLoweredWhenTheDragEndsAfterItsControllerIsGone) {
    update();
    // Shows below that the controller is really gone although its drag is still under way, so the
    // drag does not keep it alive.
    const std::weak_ptr<DockPanelController> weak = panel_;
    pick(1);
    ASSERT_EQ(depth, 1);
    panel().close(/*fading=*/false, DockDiagnostics::Reason::configuration);
    panel_.reset();
    ASSERT_TRUE(weak.expired());
    input.moveTo(above(200));
    input.up();
    EXPECT_EQ(depth, 0);
    // One call raised the count and one lowered it. The second came after the controller's end, so
    // it cannot have depended on the controller.
    EXPECT_EQ(depthChanges, 2);
    EXPECT_TRUE(removals.empty()) << "nothing is removed without a controller";
}

TEST_F(BarDragOut, TheImageIsTheIconAtRestUnderThePointerOrASpacersDashedOutline) {
    settings.magnification = true;
    Tile spacer;
    spacer.source = Tile::Source::ofItem(DockItem::spacer(SpacerSize::large));
    spacer.slot = TileSlot::largeSpacer;
    tiles.insert(tiles.begin() + 2, spacer);
    // The drawing is empty because only the image's identity counts: the drag must carry this same
    // image.
    tiles[1].icon =
        platform::Image::drawn({48, 48}, [](platform::Canvas &, platform::Appearance) {});
    update();
    // Read before the pointer enters the bar, while no tile is enlarged.
    const Size rest = bar().tileViewRects()[1].size;
    // Magnified under the pointer; the drag shows the icon at rest, centred on the pointer.
    const Point at = centreOf(1);
    input.moveTo(at);
    // Lets the magnification grow. The assertion after it matters, since without a larger tile the
    // image's rest size would prove nothing.
    bar().stepAnimations(5);
    ASSERT_GT(bar().tileViewRects()[1].size.width, rest.width);
    input.down();
    input.moveTo({at.x, at.y + 10});
    ASSERT_EQ(drags().images().size(), 1u);
    const Rect image = drags().images()[0].screenFrame;
    EXPECT_EQ(image.size, rest);
    EXPECT_EQ((Point{image.midX(), image.midY()}), (Point{at.x, at.y + 10}));
    EXPECT_EQ(drags().images()[0].image, tiles[1].icon);
    input.key(platform::KeyCode::escape);
    input.up();

    // The spacer's outline lies where the spacer is drawn.
    const Rect drawn = bar().tileViewRects()[2];
    // The pointer passed here is far from the spacer and has no effect, whereas an icon's image is
    // centred on the pointer.
    EXPECT_EQ(bar().dragImageFrame(2, {0, 0}), drawn);
    // Set before the outline is made, since the stroke must take this colour, at an opacity of
    // 0.8.
    bar().foreground = platform::Color::white();
    const auto outline = bar().spacerDragImage(drawn.size);
    platform::RecordingCanvas canvas;
    outline->draw(canvas, platform::Appearance::dark);
    const auto strokes = canvas.callsOf<platform::RecordingCanvas::Stroke>();
    ASSERT_EQ(strokes.size(), 1u);
    // The outline lies 2 points inside the spacer on each side, so a spacer of 20 by 50 would get
    // one of 16 by 46.
    EXPECT_EQ(strokes[0].path,
              platform::BezierPath::roundedRect(Rect{{0, 0}, drawn.size}.insetBy(2, 2), 6));
    EXPECT_EQ(strokes[0].style,
              (platform::StrokeStyle{.width = 1.5, .dash = {4, 3}, .dashPhase = 0}));
    EXPECT_EQ(strokes[0].color, platform::Color::white().withAlpha(0.8));
}

TEST_F(BarDragOut, AFloatingMoveHoldsTheClosedHandFromPressToRelease) {
    settings.updateDock(dockID, [](DockConfig &config) { config.floating = DockFloat(0.5, 0.5); });
    update();
    const auto &cursors = static_cast<platform::sim::SimulatedCursors &>(*app.record->cursors);
    // Holding Command turns the press on a tile of a floating dock into a move of the dock.
    input.hold(platform::Modifier::command);
    input.moveTo(centreOf(1));
    input.down();
    // Checked before any movement, so the hand must close on the press itself.
    EXPECT_EQ(cursors.current(), platform::CursorKind::closedHand);
    // Four times the distance that starts a drag in the other tests, so the missing drag is not
    // for want of movement.
    input.moveTo({centreOf(1).x + 40, centreOf(1).y});
    EXPECT_FALSE(drags().active()) << "the dock moves, no tile leaves";
    input.up();
    input.hold({});
    // The whole stack is compared, not just the cursor on top, so a closed hand left beneath the
    // arrow would be noticed.
    EXPECT_EQ(cursors.stack(), std::vector<platform::CursorKind>{platform::CursorKind::arrow});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
