// The bar's pointer and keyboard input: the press state machine (a click on a tile, a drag out
// of the bar, a separator resize, a floating move), context menus, the operations by identity
// that keyboard navigation, edit mode, menus and assistive clients call, key routing and
// scrolling over the tab choice.
#include "Moorlane/docks/BarCoordinates.h"
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/input/Event.h"
#include "platform/input/Menus.h"
#include "platform/runtime/Clock.h"
#include "platform/windows/Layer.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace moorlane {

namespace {

// Turns window events into operations on the bar's tiles. mouseDown records what a press may
// become in floatingMove, resizeStart or pressedIdentity; mouseDragged acts on whichever is set,
// and mouseUp finishes the gesture and clears them. Clicks and callers that know only an identity
// meet in activateTile, and every menu opens through the showMenu that takes a point. The
// controller is held weakly, so each handler locks it afresh, and the host's callbacks are
// optional and tested before each call.
ActivationContext::Modifiers inputModifiers(const platform::ModifierFlags flags) {
    using platform::Modifier;
    return {.shift = flags.contains(Modifier::shift),
            .control = flags.contains(Modifier::control),
            .option = flags.contains(Modifier::option),
            .command = flags.contains(Modifier::command)};
}

bool inputIsTabChoice(const Tile &tile) {
    return tile.source.kind == Tile::Source::Kind::tabSelection;
}

double inputLength(Size offset) { return std::hypot(offset.width, offset.height); }

Size inputOffset(Point from, Point to) { return {to.x - from.x, to.y - from.y}; }

} // namespace

// Entry i belongs to tiles[i]. The two lists can differ in length, so callers test an index
// against this result as well as against tiles.
std::vector<Rect> DockBarView::tileViewRects() const {
    std::vector<Rect> rects;
    for (const AxisRect &rect : arrangement().rects) {
        rects.push_back(viewRect(rect));
    }
    return rects;
}

namespace {

// The tile of this identity and its rectangle in view coordinates (empty when it has none).
std::pair<const Tile *, Rect> inputTileAndRect(const DockBarView &bar,
                                               const std::string &identity) {
    const auto index = bar.indexOfTile(identity);
    if (!index) {
        return {nullptr, Rect{}};
    }
    const std::vector<Rect> rects = bar.tileViewRects();
    // The pointer leads into the bar's own tile list and holds only until that list is rebuilt; a
    // caller that runs host code in between has to copy the tile first.
    return {&bar.tiles[*index], *index < rects.size() ? rects[*index] : Rect{}};
}

} // namespace

// Measures inwards from the side of the view the bar is docked to, so a larger value is always
// further from that edge. With the bar at the top and a view 80 high, y = 70 gives a depth of 10.
// The separator resize relies on this: dragging away from the edge enlarges the icons on all four
// sides.
double DockBarView::depthOf(Point point) const {
    switch (edge_) {
    case DockEdge::bottom:
        return point.y;
    case DockEdge::top:
        return bounds().height() - point.y;
    case DockEdge::left:
        return point.x;
    case DockEdge::right:
        return bounds().width() - point.x;
    }
    return point.y;
}

bool DockBarView::visibleStripContains(Point point) const {
    if (!tabStrip_ || tabsView_->hidden || stripConcealed_) {
        return false;
    }
    // The strip's offset is relative to the bar's axis, hence the added origin. Its depth starts
    // where the bar's thickness ends, so the strip lies on the inner side of the tiles.
    const AxisRect strip{.start = tabStrip_->axisOffset + axisOrigin,
                         .length = tabStrip_->length,
                         .depth = thickness(arrangement()),
                         .thickness = tabStrip_->depth};
    return viewRect(strip).contains(point);
}

std::optional<std::string> DockBarView::removeBadgeIdentity(Point point) const {
    if (!isEditing || !metrics_) {
        return std::nullopt;
    }
    // The margin widens the area that answers to a press beyond the badge's frame. An icon size of
    // 48 gives b = 17 and a margin of 3.5, which takes a badge of that width to 24 points. Below b
    // = 16 the margin is a flat 4, and the cap of 22 keeps it from falling under 1.
    const double b = std::round(metrics_->iconSize * 0.36);
    const double margin = b >= 16 ? (24 - std::min(b, 22.0)) / 2 : 4;
    // Searched from the last tile back, so where two widened areas overlap the later tile's badge
    // wins.
    for (auto tile = tiles.rbegin(); tile != tiles.rend(); ++tile) {
        const auto found = removeBadges_.find(tile->identity());
        if (found == removeBadges_.end() || found->second->hidden) {
            continue;
        }
        if (found->second->frame().insetBy(-margin, -margin).contains(point)) {
            return found->first;
        }
    }
    return std::nullopt;
}

// Converts a gap counted over all tiles into one counted over item tiles alone, which is what the
// bar's menu is given. For the tiles item, window, item, gap 2 gives 1 and gap 3 gives 2. A gap
// outside the list is clamped to its ends.
std::int64_t DockBarView::layoutIndex(std::int64_t gap) const {
    const auto end = static_cast<std::size_t>(
        std::clamp<std::int64_t>(gap, 0, static_cast<std::int64_t>(tiles.size())));
    return std::count_if(
        tiles.begin(), tiles.begin() + static_cast<std::ptrdiff_t>(end),
        [](const Tile &tile) { return tile.source.kind == Tile::Source::Kind::item; });
}

void DockBarView::openContextMenu(const platform::Event &event) {
    const Point p = convertFromView(event.locationInWindow, nullptr);
    const auto index = tileIndex(p);
    const bool onTabChoice = index && static_cast<std::size_t>(*index) < tiles.size() &&
                             inputIsTabChoice(tiles[static_cast<std::size_t>(*index)]);
    // The tab strip and the tab choice tile stand for the bar as a whole, so both open its own
    // menu, at its centre; any other point opens the menu for what lies there.
    if (visibleStripContains(p) || onTabChoice) {
        const Rect b = bounds();
        showMenu(Point{b.midX(), b.midY()}, &event, /*forBar=*/true, /*selectingTab=*/false);
    } else {
        showMenu(p, &event, /*forBar=*/false, /*selectingTab=*/false);
    }
}

void DockBarView::mouseDown(const platform::Event &event) {
    // A Control-click is a context click. Returning here leaves no press state behind, so the
    // release cannot also activate the tile.
    if (event.modifiers.contains(platform::Modifier::control)) {
        openContextMenu(event);
        return;
    }
    const Point p = convertFromView(event.locationInWindow, nullptr);
    const auto owner = controller.lock();
    if (isEditing && editModeActive()) {
        // Tested before the tiles because a badge lies over its tile. The press is used up even
        // when the host has no removal callback.
        if (const auto identity = removeBadgeIdentity(p)) {
            if (owner && owner->host_.removeInEditMode) {
                owner->host_.removeInEditMode(*identity);
            }
            return;
        }
    }
    const auto index = tileIndex(p);
    const Tile *tile = index && static_cast<std::size_t>(*index) < tiles.size()
                           ? &tiles[static_cast<std::size_t>(*index)]
                           : nullptr;
    if (owner && window() != nullptr && owner->host_.observers) {
        BarInteraction press{.dockID = owner->dockID(), .edge = edge_};
        if (tile != nullptr) {
            press.tile = *tile;
            press.screenRect = screenRect(tile->identity());
        }
        press.event = std::make_shared<const platform::Event>(event);
        // Observers come before the bar's own handling. The first to return true keeps the press:
        // the later observers are not asked, and no move, resize or click is recorded for it.
        for (BarObserver *observer : owner->host_.observers()) {
            if (observer->mouseDown(press)) {
                return;
            }
        }
    }
    mouseDownPoint = p;
    labelIdentity.reset();
    // A floating bar moves when pressed where there is no tile, or on any tile with Command held;
    // the tab strip is left out. The start is kept in screen coordinates, so the offset does not
    // depend on where the window has moved meanwhile. The tile's identity is kept so that a press
    // without movement can still become a click.
    if (owner && owner->placement() && owner->placement()->isFloating && !visibleStripContains(p) &&
        (tile == nullptr || event.modifiers.contains(platform::Modifier::command))) {
        floatingMove = FloatingDockMove{
            .start = event.screenLocation,
            .identity =
                tile != nullptr ? std::optional<std::string>(tile->identity()) : std::nullopt};
        // Paired with popFloatingCursor in mouseUp, which runs whether or not the bar was moved.
        pushFloatingCursor();
        return;
    }
    if (tile != nullptr && tile->slot == TileSlot::separator) {
        resizeStart = ResizeStart{.size = metrics_ ? metrics_->iconSize : 0, .depth = depthOf(p)};
        // Cleared so that mouseUp can tell a drag from a plain click on the separator: without a
        // size set by mouseDragged it writes no settings.
        resizedSize_.reset();
    } else if (tile != nullptr) {
        pressedIdentity = tile->identity();
    }
    applyLayout();
}

void DockBarView::mouseDragged(const platform::Event &event) {
    const Point p = convertFromView(event.locationInWindow, nullptr);
    const auto owner = controller.lock();
    if (floatingMove && owner) {
        const Size offset = inputOffset(floatingMove->start, event.screenLocation);
        // Once past the threshold the move stays a move, so coming back near the start still
        // updates the preview instead of freezing it.
        floatingMove->hasDragged =
            floatingMove->hasDragged || inputLength(offset) > floatingMoveThreshold;
        if (floatingMove->hasDragged) {
            owner->previewFloatingMove(offset);
        }
        return;
    }
    if (resizeStart && owner) {
        const DockSettings *current = owner->currentSettings();
        if ((owner->host_.didShutDown && owner->host_.didShutDown()) || current == nullptr ||
            !owner->host_.applySettings) {
            return;
        }
        // Worked out from the size and depth at the press, not from the previous event, so
        // rounding never adds up. Starting at 48 with depth 10, a pointer at depth 22.4 gives
        // 60.4, rounded to 60.
        const double size = std::round(resizeStart->size + (depthOf(p) - resizeStart->depth));
        resizedSize_ = size;
        DockSettings edited = *current;
        edited.setIconSize(size, owner->dockID());
        edited.normalize();
        // Applied in memory only when the size the settings keep changed; the file is written
        // once, at the release.
        if (edited.iconSizeFor(owner->dockID()) != current->iconSizeFor(owner->dockID())) {
            owner->host_.applySettings(std::move(edited), /*persist=*/false);
        }
        return;
    }
    if (pressedIdentity && !draggedIdentity) {
        // Looked up by identity because the tiles may have been rebuilt since the press; a tile
        // that is gone starts no drag.
        const auto found = std::find_if(tiles.begin(), tiles.end(), [&](const Tile &tile) {
            return tile.identity() == *pressedIdentity;
        });
        const double moved = std::hypot(p.x - mouseDownPoint.x, p.y - mouseDownPoint.y);
        if (found != tiles.end() && moved > dragThreshold) {
            beginDrag(static_cast<std::size_t>(found - tiles.begin()), event);
        }
    }
}

void DockBarView::mouseUp(const platform::Event &event) {
    const Point p = convertFromView(event.locationInWindow, nullptr);
    const auto owner = controller.lock();
    if (floatingMove) {
        const FloatingDockMove move = *std::exchange(floatingMove, std::nullopt);
        popFloatingCursor();
        const Size offset = inputOffset(move.start, event.screenLocation);
        // The distance is measured again at the release, since the pointer can pass the threshold
        // without a drag event having reported it.
        if (move.hasDragged || inputLength(offset) > floatingMoveThreshold) {
            if (owner) {
                owner->finishFloatingMove(offset);
            }
            pressedIdentity.reset();
            resizeStart.reset();
            applyLayout();
            return;
        }
        // The press never became a move, so it goes on as an ordinary one: a Command-click on a
        // floating bar's tile reaches the activation below with its modifiers.
        pressedIdentity = move.identity;
    }
    if (resizeStart && resizedSize_ && owner && owner->host_.applySettings &&
        !(owner->host_.didShutDown && owner->host_.didShutDown())) {
        // The one write of the drag: the size at the release, even when it is the starting one.
        if (const DockSettings *current = owner->currentSettings()) {
            DockSettings edited = *current;
            edited.setIconSize(std::round(resizeStart->size + (depthOf(p) - resizeStart->depth)),
                               owner->dockID());
            edited.normalize();
            owner->host_.applySettings(std::move(edited), /*persist=*/true);
        }
    }
    // A click needs a press that became neither a resize nor a drag, outside edit mode, and a
    // release over the tile that was pressed. The click count keeps the second release of a double
    // click from activating it again.
    if (!resizeStart && pressedIdentity && !draggedIdentity && !isEditing) {
        const auto index = tileIndex(p);
        const bool same = index && static_cast<std::size_t>(*index) < tiles.size() &&
                          tiles[static_cast<std::size_t>(*index)].identity() == *pressedIdentity;
        if (same && event.clickCount <= 1) {
            // activateTile takes the identity by reference; the copy stays valid if the activation
            // changes the member.
            const std::string identity = *pressedIdentity;
            activateTile(identity, inputModifiers(event.modifiers),
                         ActivationContext::Source::click);
        }
    }
    pressedIdentity.reset();
    resizeStart.reset();
    resizedSize_.reset();
    applyLayout();
}

void DockBarView::rightMouseDown(const platform::Event &event) { openContextMenu(event); }

void DockBarView::keyDown(const platform::Event &event) {
    const auto owner = controller.lock();
    // Edit mode has the first say, then keyboard navigation. A key that neither takes goes on to
    // the base view.
    if (owner && isEditing && editModeActive() && owner->host_.editKeyDown &&
        owner->host_.editKeyDown(event, *this)) {
        return;
    }
    if (owner && owner->host_.navigationKeyDown && owner->host_.navigationKeyDown(event, *this)) {
        return;
    }
    View::keyDown(event);
}

ScrollSample scrollSample(const platform::Event &event) {
    using platform::ScrollPhase;
    // A gesture that may begin counts as begun and a cancelled one as ended, so the receiver has
    // only one start and one end to handle.
    return {.deltaX = event.scrollDX,
            .deltaY = event.scrollDY,
            .precise = event.precise,
            .began = event.phase == ScrollPhase::began || event.phase == ScrollPhase::mayBegin,
            .ended = event.phase == ScrollPhase::ended || event.phase == ScrollPhase::cancelled,
            .momentum = event.momentumPhase != ScrollPhase::none,
            .inverted = event.directionInverted,
            .time = event.timestamp};
}

// Finds the icon tile under the point with each tile stretched to the docked edge, so a pointer
// resting on that edge still hits it. At the bottom, a tile from y = 6 to 54 answers from the
// view's lower bound up to 54. Separators and spacers are passed over.
std::optional<Tile> DockBarView::windowsTile(Point point) const {
    if (!controller.lock()) {
        return std::nullopt;
    }
    const std::vector<Rect> rects = tileViewRects();
    const Rect outer = bounds();
    for (std::size_t i = 0; i < tiles.size() && i < rects.size(); ++i) {
        if (tiles[i].slot != TileSlot::icon) {
            continue;
        }
        const Rect r = rects[i];
        Rect stretched = r;
        switch (edge_) {
        case DockEdge::bottom:
            stretched = {{r.minX(), outer.minY()}, {r.width(), r.maxY() - outer.minY()}};
            break;
        case DockEdge::top:
            stretched = {{r.minX(), r.minY()}, {r.width(), outer.maxY() - r.minY()}};
            break;
        case DockEdge::left:
            stretched = {{outer.minX(), r.minY()}, {r.maxX() - outer.minX(), r.height()}};
            break;
        case DockEdge::right:
            stretched = {{r.minX(), r.minY()}, {outer.maxX() - r.minX(), r.height()}};
            break;
        }
        if (stretched.contains(point)) {
            return tiles[i];
        }
    }
    return std::nullopt;
}

void DockBarView::scrollWheel(const platform::Event &event) {
    const auto owner = controller.lock();
    if (!owner) {
        return;
    }
    const std::optional<Tile> tile = windowsTile(convertFromView(event.locationInWindow, nullptr));
    if (tile && inputIsTabChoice(*tile)) {
        // Scrolling down (a negative step) shows the next tab.
        if (const int step = tabScroll.feed(scrollSample(event)); step != 0) {
            stepTab(step < 0 ? 1 : -1);
        }
        // Over the tab choice the scroll is used up even when it has not yet made a whole step, so
        // the host's window scrolling does not see it.
        return;
    }
    if (owner->host_.windowsScroll) {
        owner->host_.windowsScroll(event, tile, owner->dockID());
    }
}

// The result says whether the tile was found and handled, not whether anything was launched; a
// failed launch is passed on only to the bounce.
bool DockBarView::activateTile(const std::string &identity, ActivationContext::Modifiers modifiers,
                               ActivationContext::Source source) {
    const auto owner = controller.lock();
    const auto [found, rect] = inputTileAndRect(*this, identity);
    if (!owner || found == nullptr) {
        return false;
    }
    if (inputIsTabChoice(*found)) {
        showMenu(Point{rect.midX(), rect.midY()}, nullptr, /*forBar=*/false, /*selectingTab=*/true);
        return true;
    }
    // A copy: the activation may rebuild the bar's tiles.
    const Tile tile = *found;
    const bool launched =
        owner->host_.activate &&
        owner->host_.activate(tile, owner->dockID(), shared_from_this(), rect, modifiers, source);
    // Applications and groups bounce; files, folders, links and actions never launch one.
    const DockItem *item = tile.source.item ? &*tile.source.item : nullptr;
    // A tile that carries no item takes this path too. Without a clock the time given is 0.
    if (item == nullptr || item->kind == DockItemKind::app || item->kind == DockItemKind::group) {
        const platform::Clock *clock = platform::Platform::current().clock.get();
        bounceAfterActivation(tile, launched, clock != nullptr ? clock->uptime() : 0);
    }
    return true;
}

bool DockBarView::showMenu(const std::string &identity) {
    const auto owner = controller.lock();
    const auto [found, rect] = inputTileAndRect(*this, identity);
    if (!owner || found == nullptr) {
        return false;
    }
    showMenu(Point{rect.midX(), rect.midY()}, nullptr, /*forBar=*/false, inputIsTabChoice(*found));
    return true;
}

// Opens a menu in a fixed order: mark the bar and the controller as showing one, lay out so the
// label goes, work out the target, show the menu, then undo the marks. Both flags are set even if
// no menu results, so every path past the first return has to reach the end.
void DockBarView::showMenu(Point at, const platform::Event *event, bool forBar, bool selectingTab) {
    auto owner = controller.lock();
    if (!owner) {
        return;
    }
    // Held: a rebuild while the menu tracks may let the bar go.
    const auto self = std::static_pointer_cast<DockBarView>(shared_from_this());
    const std::shared_ptr<platform::Window> shown = owner->panel();
    const bool inWindow = shown && window() == shown.get();
    Point screen{0, 0};
    if (inWindow) {
        // The bar's menu opens at the point asked (the bar's centre), not at the pointer.
        const bool atEvent = event != nullptr && !forBar;
        screen =
            shown->convertToScreen(atEvent ? event->locationInWindow : convertToView(at, nullptr));
    }
    isShowingMenu = true;
    owner->setMenuOpen(true);
    labelIdentity.reset();
    applyLayout();

    std::optional<Tile> target;
    // The bar's own menu keeps this gap after the last tile, so an insertion from it counts as
    // being after every item.
    std::int64_t gap = static_cast<std::int64_t>(tiles.size());
    if (!forBar) {
        if (const auto index = tileIndex(at);
            index && static_cast<std::size_t>(*index) < tiles.size()) {
            target = tiles[static_cast<std::size_t>(*index)];
        }
        const DockArrangement arranged = arrangement();
        gap = insertionIndex(at, arranged.rects);
    }
    // A window tile without its window counts as no tile.
    if (target && target->source.kind == Tile::Source::Kind::window && !target->source.window) {
        target.reset();
    }
    const DockSettings *settings = owner->currentSettings();
    const bool tabChoice =
        selectingTab && settings != nullptr && settings->dock(owner->dockID()).has_value();
    std::shared_ptr<platform::Menu> menu;
    if (owner->host_.barMenu) {
        menu = owner->host_.barMenu(owner->dockID(), tabChoice ? std::nullopt : target,
                                    layoutIndex(gap), tabChoice);
    }
    // Spacer outlines are normally hidden; menuIdentity keeps this one visible while its menu is
    // up.
    if (target && isSpacer(target->slot)) {
        menuIdentity = target->identity();
        applyLayout();
    }
    platform::MenuHost *host = platform::Platform::current().menus.get();
    if (inWindow && menu && host != nullptr) {
        // The body captures local variables by reference, so trackMenu must run it before this
        // method returns.
        const auto body = [&] { host->popUp(menu, screen); };
        if (owner->host_.trackMenu) {
            owner->host_.trackMenu(shown, body);
        } else {
            body();
        }
    }
    if (menuIdentity) {
        menuIdentity.reset();
        applyLayout();
    }
    isShowingMenu = false;
    // Read from the member again, which may have changed while the menu was up; if it is empty
    // there is no controller to tell.
    if (const auto still = controller.lock()) {
        still->setMenuOpen(false);
    }
    applyLayout();
}

} // namespace moorlane
