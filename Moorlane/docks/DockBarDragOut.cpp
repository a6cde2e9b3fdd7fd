// The bar as the source of a drag: a tile taken out of the dock with its payload, the image it
// shows, the operations it offers, and what happens when nothing takes it (removal far from every
// dock); the count of drags from the docks that keeps tabs still meanwhile; and the closed hand
// while a floating dock is moved.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/DragPayload.h"
#include "core/layout/Magnification.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/input/Cursors.h"
#include "platform/input/Drags.h"
#include "platform/input/Event.h"

#include <algorithm>
#include <utility>

namespace moorlane {

// Hands the session's questions to the bar; owned by the bar, which the session holds.
class DockBarView::DragOutSource final : public platform::DragSource {
  public:
    explicit DragOutSource(DockBarView &bar) : bar_(bar) {}
    unsigned sourceMask(bool withinApplication) override {
        // The answer does not depend on the bar's state, so the session may ask at any moment of
        // the drag.
        return DockBarView::dragSourceMask(withinApplication);
    }
    void ended(Point screen, unsigned operation) override { bar_.draggingEnded(screen, operation); }

  private:
    DockBarView &bar_;
};

namespace {

bool dragOutIsTabChoice(const Tile &tile) {
    return tile.source.kind == Tile::Source::Kind::tabSelection;
}

} // namespace

// Outside the application the mask is empty, so a tile let go over another program ends with
// operation none. finishDrag reads that as a drag nobody took, and may remove the item.
unsigned DockBarView::dragSourceMask(bool withinApplication) {
    return withinApplication ? platform::DragOperation::copy | platform::DragOperation::move
                             : platform::DragOperation::none;
}

void DockBarView::beginDrag(std::size_t index, const platform::Event &event) {
    platform::Drags *drags = platform::Platform::current().drags.get();
    const auto owner = controller.lock();
    // Each reason to give up comes before draggedIdentity and the drag count are touched, so an
    // early return here or below leaves nothing to undo.
    if (index >= tiles.size() || drags == nullptr || !owner || showsWindowView) {
        return;
    }
    const Tile &tile = tiles[index];
    if (tile.slot == TileSlot::separator || dragOutIsTabChoice(tile)) {
        return;
    }
    const DockSettings *settings = owner->currentSettings();
    const bool mirroring = settings != nullptr && settings->isMirroringSystemDock(owner->dockID());
    std::optional<ContentContext> source;
    if (mirroring) {
        if (isSpacer(tile.slot) || !tile.url) {
            // One explanation for the press: the moves that follow it start nothing more.
            pressedIdentity.reset();
            if (owner->host_.explainMirror) {
                owner->host_.explainMirror(owner->dockID());
            }
            return;
        }
    } else {
        source = shownContent;
    }

    DragPayload payload{.dockID = owner->dockID(), .source = source};
    // A tile of a mirroring dock carries no item ID, just its path. On the receiving side
    // performTileDrop tells the two apart by this: with an ID the item is moved or copied, with a
    // path alone the file is added to the list.
    if (!mirroring && tile.source.itemID() != nullptr) {
        payload.itemID = *tile.source.itemID();
    }
    if (tile.url) {
        payload.path = tile.url->native();
    }
    std::optional<platform::PasteboardItem> written = payload.pasteboardItem();
    if (!written) {
        return;
    }
    const Rect frame = dragImageFrame(index, convertFromView(event.locationInWindow, nullptr));
    std::shared_ptr<const platform::Image> image =
        isSpacer(tile.slot) ? spacerDragImage(frame.size) : tile.icon;

    // The state is set before the session begins, so whatever the session calls back into,
    // draggingEnded included, finds the dragged tile and its source. From here on the drag must
    // end through draggingEnded, which undoes both.
    draggedIdentity = tile.identity();
    setOwnDrag(source);
    pressedIdentity.reset();
    labelIdentity.reset();
    owner->dragWillBegin();
    if (!dragOutSource_) {
        dragOutSource_ = std::make_shared<DragOutSource>(*this);
    }
    drags->begin(*this, *dragOutSource_,
                 {platform::DragItem{std::move(*written), frame, std::move(image)}}, event,
                 /*animatesBackOnFail=*/false);
    applyLayout();
}

Rect DockBarView::dragImageFrame(std::size_t index, Point point) const {
    if (!metrics_ || index >= tiles.size()) {
        return {point, {0, 0}};
    }
    if (isSpacer(tiles[index].slot)) {
        // A spacer's outline starts exactly where the spacer now stands in the bar, whereas an
        // icon is centred on the pointer below.
        const DockArrangement shown = arrangement();
        return index < shown.rects.size() ? viewRect(shown.rects[index]) : Rect{point, {0, 0}};
    }
    // The tile at rest: no pointer, no magnification, the view's whole length.
    const bool across = edge_ == DockEdge::bottom || edge_ == DockEdge::top;
    const Rect b = bounds();
    const auto tileSlots = slots();
    const DockArrangement rest = DockGeometry::arrangement(
        tileSlots, *metrics_,
        {.cursor = std::nullopt,
         .magnifiedSize = magnifiedSize_.value_or(metrics_->iconSize),
         .progress = 0,
         .origin = axisOrigin,
         .barLength = barLength_ > 0 ? std::optional<double>(barLength_) : std::nullopt,
         .effectWidthFactor = 2.0,
         .cursorDepth = std::nullopt,
         .availableLength = across ? b.size.width : b.size.height});
    if (index >= rest.rects.size()) {
        return {point, {0, 0}};
    }
    const Size size = viewRect(rest.rects[index]).size;
    // Centred on the pointer: with the pointer at (200, 30) and a resting tile of 48 by 48 the
    // frame starts at (176, 6). Using the resting size keeps a magnified tile from giving an
    // enlarged drag image.
    return {{point.x - size.width / 2, point.y - size.height / 2}, size};
}

std::shared_ptr<const platform::Image> DockBarView::spacerDragImage(Size size) const {
    // Size and colour are captured by value, so drawing needs nothing from the bar later. The
    // inset of 2 leaves room for the half of the 1.5 wide stroke that falls outside the path: a 48
    // by 20 image gets a 44 by 16 outline.
    const platform::Color color = foreground.withAlpha(foreground.alpha * 0.8);
    return platform::Image::drawn(size, [size, color](platform::Canvas &canvas,
                                                      platform::Appearance) {
        const Rect outline = Rect{{0, 0}, size}.insetBy(2, 2);
        canvas.stroke(platform::BezierPath::roundedRect(outline, 6),
                      platform::StrokeStyle{.width = 1.5, .dash = {4, 3}, .dashPhase = 0}, color);
    });
}

void DockBarView::draggingEnded(Point screen, unsigned operation) {
    const platform::Screens *screens = platform::Platform::current().screens.get();
    // A release and a cancel can both report operation none; the button still being held tells
    // them apart. Without a screens service the drag counts as released and goes to finishDrag.
    const bool buttonDown = screens != nullptr && (screens->pressedMouseButtons() & 1u) != 0;
    if (operation == platform::DragOperation::none && buttonDown) {
        // Cancelled (Escape): nothing leaves the dock.
        draggedIdentity.reset();
        endOwnDrag();
        settleAfterOwnDrag();
        clearDrop();
        if (const auto owner = controller.lock()) {
            owner->dragDidEnd();
        }
        return;
    }
    finishDrag(screen, operation);
}

void DockBarView::finishDrag(Point screen, unsigned operation) {
    const auto owner = controller.lock();
    // Removal needs all of this: nobody took the drag, the tile is still in the bar under its
    // identity, it stands for a list item, and the host can both judge the distance and remove.
    if (operation == platform::DragOperation::none && owner && draggedIdentity) {
        const Tile *dragged = tileNamed(*draggedIdentity);
        const Uuid *itemID = dragged != nullptr ? dragged->source.itemID() : nullptr;
        const DockPanelHost &host = owner->host_;
        // Running applications and windows are never removed, nor anything dropped near a dock.
        if (itemID != nullptr && host.isInsideAnyDock && host.removeDraggedItem &&
            !host.isInsideAnyDock(screen, removalSlack)) {
            // The ID is copied because itemID points into a tile, and the removal may rebuild the
            // tiles. It must also run before endOwnDrag, which clears the dragSource passed here.
            const Uuid item = *itemID;
            host.removeDraggedItem(item, dragSource, owner->dockID());
        }
    }
    draggedIdentity.reset();
    endOwnDrag();
    settleAfterOwnDrag();
    clearDrop();
    if (const auto still = controller.lock()) {
        still->dragDidEnd();
    }
}

void DockBarView::setOwnDrag(std::optional<ContentContext> source) {
    dragSource = std::move(source);
    const auto owner = controller.lock();
    // The count goes up at most once per drag; a second call just replaces dragSource. Without a
    // host callback ownDragActive stays false, so endOwnDrag has nothing to lower.
    if (ownDragActive || !owner || !owner->host_.changeInternalDrag) {
        return;
    }
    ownDragActive = true;
    // Kept here so that endOwnDrag can send its -1 without locking the controller, which may be
    // gone by then.
    dragLockOwner_ = owner->host_.changeInternalDrag;
    dragLockOwner_(1);
}

void DockBarView::endOwnDrag() {
    dragSource.reset();
    if (!ownDragActive) {
        return;
    }
    // The flag falls and the callback is taken out before the call, so a call that leads back into
    // endOwnDrag cannot lower the count twice.
    ownDragActive = false;
    // The manager's own call does nothing once the manager is gone and never goes below 0.
    if (const auto lower = std::exchange(dragLockOwner_, {})) {
        lower(-1);
    }
}

// Magnification drops to 0 at once instead of easing out. No layout happens here: both callers go
// on to clearDrop, whose applyLayout shows the result.
void DockBarView::settleAfterOwnDrag() {
    hoverScreenPoint.reset();
    hoverCursor.reset();
    hoverDepth.reset();
    magnifyTarget = 0;
    magnifyProgress = 0;
    if (const auto owner = controller.lock()) {
        owner->magnificationDidEnd();
    }
}

// Shared by the end of an own drag and by a drag leaving the bar. What dropPayloads_ holds is left
// alone, as the same drag may come back.
void DockBarView::clearDrop() {
    dropContext.reset();
    pendingDropTarget.reset();
    dropTag.reset();
    dropKind = DropKind::gap;
    dwell.reset();
    dragOver = false;
    applyLayout();
}

void DockBarView::pushFloatingCursor() {
    platform::Cursors *cursors = platform::Platform::current().cursors.get();
    if (cursors == nullptr) {
        return;
    }
    // A press whose release never came still holds its hand: it is given back first.
    if (floatingCursorPushed_) {
        cursors->pop();
    }
    cursors->push(platform::CursorKind::closedHand);
    floatingCursorPushed_ = true;
}

void DockBarView::popFloatingCursor() {
    platform::Cursors *cursors = platform::Platform::current().cursors.get();
    // The flag is read and cleared only when there is a cursor service, and a second call finds it
    // false, so pushes and pops stay in balance.
    if (cursors != nullptr && std::exchange(floatingCursorPushed_, false)) {
        cursors->pop();
    }
}

} // namespace moorlane
