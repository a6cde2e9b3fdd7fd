// The bar as the destination of drags: what a drop at the pointer would do (files, web links and
// tiles dragged out of a dock or a stack panel), the rest on an application tile that turns a
// drop of applications into a new group, the spring-loaded opening of folders, carrying out the
// drop, and moving or copying a dragged tile into the dock's list in one commit.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/LinkActions.h"
#include "core/model/DockLayout.h"
#include "core/settings/DockSettings.h"
#include "foundation/AsciiCase.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/input/Pasteboard.h"
#include "platform/runtime/Clock.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

using SourceKind = Tile::Source::Kind;

// The media clock, which the dwell is measured on.
double dropNow() {
    // Without a clock both ends of a dwell read 0, so the measured rest stays 0.
    const platform::Clock *clock = platform::Platform::current().clock.get();
    return clock != nullptr ? clock->monotonic() : 0;
}

const DockItem *dropItemOf(const Tile &tile) {
    // The pointer leads into the tile itself, so it is good only until the bar's tiles are
    // replaced.
    return tile.source.kind == SourceKind::item && tile.source.item ? &*tile.source.item : nullptr;
}

bool dropItemIs(const Tile &tile, DockItemKind kind) {
    const DockItem *item = dropItemOf(tile);
    return item != nullptr && item->kind == kind;
}

bool dropIsShelf(const Tile &tile) {
    const DockItem *item = dropItemOf(tile);
    return item != nullptr && item->kind == DockItemKind::widget &&
           item->widget == DockWidget::shelf;
}

std::string dropJoined(const std::vector<std::string> &texts) {
    std::string joined;
    for (const std::string &text : texts) {
        if (!joined.empty()) {
            joined += ' ';
        }
        joined += text;
    }
    return joined;
}

const DockItem *dropFindItem(const std::vector<DockItem> &items, const Uuid &id) {
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const DockItem &item) { return item.id == id; });
    return found == items.end() ? nullptr : &*found;
}

// Moves the list's item that points at the same thing as `item` to the position; false when
// the list has none.
bool dropMoveSameTarget(DockLayout &list, const DockItem &item, std::int64_t index) {
    // This keeps one target from appearing twice in a list: moveOrCopy tries it before inserting
    // an item from a group or another tab. The entry already in the list keeps its own ID, not
    // that of the dragged item.
    const auto existing =
        std::find_if(list.items.begin(), list.items.end(),
                     [&](const DockItem &other) { return other.sameTarget(item); });
    if (existing == list.items.end()) {
        return false;
    }
    list.move(existing->id, index);
    return true;
}

} // namespace

DropServices *DockBarView::dropServices() const {
    const auto owner = controller.lock();
    // Null when the controller is gone or the host offers no services, so callers must check. The
    // pointer carries no ownership.
    return owner ? owner->host_.dropServices.get() : nullptr;
}

const DragPayload *DockBarView::payload(const DropDrag &drag) {
    // Null means the drag is not a tile dragged out of a dock or a stack panel; resolveDropDetail
    // and performDrop then look for files and web links instead.
    return dropPayloads_.payload(drag.pasteboard, drag.fromThisProcess);
}

namespace {

// The file a dropped URL names on this machine: only a file URL without a host, or with
// "localhost", and without user or port. An encoded NUL or slash inside a segment would make
// the decoded path name another file than the one shown, so such a URL names none.
std::optional<Path> localFile(const Url &url) {
    if (!url.isFileURL() || url.hasUserInfo() || url.port() ||
        (url.host() && !url.host()->empty() &&
         !equalsIgnoringASCIICase(*url.host(), "localhost"))) {
        return std::nullopt;
    }
    const std::string_view path = url.path();
    for (std::size_t at = path.find('%'); at != std::string_view::npos;
         at = path.find('%', at + 1)) {
        // The scan runs on the encoded path, since after decoding a slash from an escape looks
        // like any other: "/a%2Fb" would become "/a/b". "/a%252Fb" passes, because its escape is
        // "25" and the decoded name merely contains the text "%2F". A "%" at the very end gives an
        // empty code, as substr accepts a start equal to the length.
        const std::string_view code = path.substr(at + 1, 2);
        if (code == "00" || equalsIgnoringASCIICase(code, "2F")) {
            return std::nullopt;
        }
    }
    const std::string decoded = url.filePath();
    if (decoded.empty() || decoded.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    // One name per file for every drop: a folder's URL ends in "/", and "." or ".." name the
    // file they lead to, so that the Trash and a folder's move take it as a plain path.
    return Path(standardizedPath(decoded, "/"));
}

} // namespace

std::vector<Path> DockBarView::fileURLs(const platform::Pasteboard &pasteboard) {
    std::vector<Path> files;
    // URLs that name no local file are left out without a word, so the result can be shorter than
    // what the pasteboard holds. An empty result makes the callers try web links.
    for (const Url &url : pasteboard.urls(/*fileURLsOnly=*/true)) {
        if (auto file = localFile(url)) {
            files.push_back(std::move(*file));
        }
    }
    return files;
}

// ---- Tracking ----

namespace {

DockBarView::DropDrag dropDragOf(const platform::DraggingInfo &info) {
    return {.pasteboard = info.pasteboard,
            .fromThisProcess = info.fromThisProcess,
            .mask = info.sourceMask,
            .modifiers = info.modifiers};
}

} // namespace

unsigned DockBarView::entered(const platform::DraggingInfo &info) {
    return dropEntered(dropDragOf(info), convertFromView(info.locationInWindow, nullptr));
}

unsigned DockBarView::updated(const platform::DraggingInfo &info) {
    return dropUpdated(dropDragOf(info), convertFromView(info.locationInWindow, nullptr));
}

void DockBarView::exited(const platform::DraggingInfo & /*info*/) { dropExited(); }

void DockBarView::ended(const platform::DraggingInfo & /*info*/) { dropEnded(); }

bool DockBarView::perform(const platform::DraggingInfo &info) {
    return performDrop(dropDragOf(info), convertFromView(info.locationInWindow, nullptr));
}

bool DockBarView::springLoading(const platform::DraggingInfo &info) {
    // The answer comes from the same resolution as a drop, so a folder springs open only where
    // letting go would put the files into it.
    return springFolder(dropDragOf(info), convertFromView(info.locationInWindow, nullptr))
        .has_value();
}

void DockBarView::springActivated(const platform::DraggingInfo &info) {
    // Resolved again rather than remembered from springLoading, because the tiles or the pointer
    // may have changed since that question was answered.
    const auto index =
        springFolder(dropDragOf(info), convertFromView(info.locationInWindow, nullptr));
    if (index) {
        activateTile(tiles[static_cast<std::size_t>(*index)].identity(), {},
                     ActivationContext::Source::drop);
    }
}

unsigned DockBarView::dropEntered(const DropDrag &drag, Point point) {
    // Remembers which content was shown when the drag came in. The perform methods edit this
    // content and pass it to guardError together with what is shown at the release, so a tab
    // change during the drag can be noticed.
    dropContext = shownContent;
    return dropUpdated(drag, point);
}

unsigned DockBarView::dropUpdated(const DropDrag &drag, Point point) {
    // Told on every update and ahead of the window-tile check, so the controller hears of the
    // pointer even when the dock refuses the drop. dropExited gives the counterpart.
    if (const auto owner = controller.lock()) {
        owner->pointerEntered();
    }
    // A dock of window tiles has no list to drop into.
    if (showsWindowView) {
        return DragOperation::none;
    }
    // The dwell must be brought up to date first, since the resolution asks dwellElapsed whether
    // the drop makes a new group. showDrop comes last because it can lay the bar out again, and
    // both steps before it work from the arrangement the pointer was over.
    updateDwell(drag, point);
    const DropResolution resolution = resolveDropDetail(drag, point);
    showDrop(resolution);
    return resolution.operation;
}

void DockBarView::dropExited() {
    clearDrop();
    if (const auto owner = controller.lock()) {
        owner->pointerExited();
    }
}

void DockBarView::dropEnded() {
    clearDrop();
    // The payload is dropped when the drag is over, not in dropExited, so a drag that leaves and
    // returns can still use it.
    dropPayloads_.reset();
    if (DropServices *services = dropServices()) {
        services->closeDragStackPanel();
    }
}

void DockBarView::showDrop(const DropResolution &resolution) {
    std::optional<std::pair<std::int64_t, std::string>> tag;
    // A tag is tied to a tile: for a folder at index 3 it becomes the pair (3, "Copy to “Docs”").
    // Without a tile target the text has no place and is left out.
    if (resolution.tag && resolution.target && resolution.target->kind == DropTarget::Kind::tile) {
        tag.emplace(resolution.target->index, *resolution.tag);
    }
    // After clearDrop there is no target or tag and the kind is gap. A resolution with those same
    // values compares equal although the drag has only just arrived, so dragOver decides whether
    // one layout is still needed.
    if (resolution.target == pendingDropTarget && tag == dropTag && resolution.kind == dropKind) {
        // Periodic updates of an unchanged drop lay nothing out again.
        const bool wasOver = dragOver;
        dragOver = true;
        if (!wasOver) {
            applyLayout();
        }
        return;
    }
    pendingDropTarget = resolution.target;
    dropTag = std::move(tag);
    dropKind = resolution.kind;
    dragOver = true;
    applyLayout();
}

// ---- Dwell and groups ----

void DockBarView::updateDwell(const DropDrag &drag, Point point) {
    const auto owner = controller.lock();
    const DockSettings *settings = owner ? owner->currentSettings() : nullptr;
    // A dock that mirrors the system Dock gets no dwell, and so never offers a new group.
    if (settings == nullptr || settings->isMirroringSystemDock(owner->dockID())) {
        dwell.reset();
        return;
    }
    const DropTarget target = dropTarget(point, arrangement().rects);
    if (target.kind == DropTarget::Kind::tile && target.index >= 0 &&
        static_cast<std::size_t>(target.index) < tiles.size()) {
        const Tile &tile = tiles[static_cast<std::size_t>(target.index)];
        // A listed tile must be an application; running applications and windows pass this first
        // test and are checked further in groupsOnto. A folder or a file tile never starts a
        // dwell.
        if ((tile.source.kind != SourceKind::item || dropItemIs(tile, DockItemKind::app)) &&
            groupsOnto(target.index, draggedApps(drag))) {
            const std::string identity = tile.identity();
            // The start time is set once per tile and kept while the drag rests there. It is tied
            // to the identity, not the index, so a tile that shifts from place 4 to 5 under the
            // pointer goes on counting.
            if (!dwell || dwell->first != identity) {
                dwell.emplace(identity, dropNow());
            }
            return;
        }
    }
    // Leaving the tile, even for one update, throws the time away; coming back starts again from
    // zero.
    dwell.reset();
}

bool DockBarView::dwellElapsed(std::int64_t index) const {
    // An index outside the bar names no tile, so nothing has rested on it.
    if (!dwell || index < 0 || static_cast<std::size_t>(index) >= tiles.size() ||
        tiles[static_cast<std::size_t>(index)].identity() != dwell->first) {
        return false;
    }
    // A rest begun at 12.0 and asked about at 12.6 gives 0.6 to hold against dwellSeconds;
    // reaching the limit exactly counts.
    return dropNow() - dwell->second >= dwellSeconds;
}

bool DockBarView::groupsOnto(std::int64_t index, const std::vector<DockItem> &dragged) const {
    if (index < 0 || static_cast<std::size_t>(index) >= tiles.size()) {
        return false;
    }
    const Tile &tile = tiles[static_cast<std::size_t>(index)];
    if (tile.slot != TileSlot::icon) {
        return false;
    }
    DockItem target;
    // The target is put into one form for the comparison below. A listed application is used as it
    // is; an unlisted one is turned into a temporary item from its standardized path and bundle
    // ID, so that sameTarget can recognise it.
    if (const DockItem *item = dropItemOf(tile)) {
        if (item->kind != DockItemKind::app) {
            return false;
        }
        target = *item;
    } else {
        if (!tile.url) {
            return false;
        }
        const Tile::App &app = tile.runningApp ? tile.runningApp : tile.source.running;
        target = DockItem::app(absoluteStandardizedPath(tile.url->native()),
                               app ? app->bundleID() : std::nullopt);
    }
    // One application other than the target is enough: dropping A and B on A gives a group,
    // dropping A alone on A does not. An empty list gives false, which is how draggedApps rules a
    // group out.
    return std::any_of(dragged.begin(), dragged.end(), [&](const DockItem &item) {
        return item.kind == DockItemKind::app && item.id != target.id && !item.sameTarget(target);
    });
}

std::vector<DockItem> DockBarView::draggedApps(const DropDrag &drag) {
    if (const DragPayload *dragged = payload(drag)) {
        DropServices *services = dropServices();
        auto item = services ? services->draggedItem(*dragged) : std::nullopt;
        if (item && item->kind == DockItemKind::app) {
            return {std::move(*item)};
        }
        // A dragged tile that is no application ends here and never falls back to the files on the
        // pasteboard.
        return {};
    }
    const std::vector<Path> files = fileURLs(drag.pasteboard);
    std::vector<DockItem> apps;
    for (const Path &file : files) {
        // One file that is no application empties the whole result: A.app with note.txt gives no
        // applications at all, as such a drop is meant for opening, not grouping.
        if (!ItemFactory::isApplication(file)) {
            return {};
        }
        apps.push_back(ItemFactory::item(file));
    }
    return apps;
}

std::optional<GroupSeed> DockBarView::groupSeed(std::int64_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= tiles.size()) {
        return std::nullopt;
    }
    const Tile &tile = tiles[static_cast<std::size_t>(index)];
    if (tile.slot != TileSlot::icon) {
        return std::nullopt;
    }
    if (const DockItem *item = dropItemOf(tile)) {
        if (item->kind != DockItemKind::app) {
            return std::nullopt;
        }
        // A listed application is named by its ID alone. The running one below has no list entry
        // yet, so its seed has to bring the item, its place in the list and its unlisted
        // neighbours.
        return GroupSeed{GroupSeed::Item{item->id}};
    }
    if (!tile.url) {
        return std::nullopt;
    }
    // The unlisted applications shown before it, back to the first item tile, keep their
    // places when the group takes the running one into the list.
    std::vector<DockItem> keeping;
    // For the tiles X (listed), R1, R2, R3 (unlisted) and index 3 the walk collects R2, then R1,
    // and stops at X. Reversed, keeping is R1, R2, the order shown in the bar.
    for (std::int64_t k = index - 1; k >= 0; --k) {
        const Tile &before = tiles[static_cast<std::size_t>(k)];
        if (before.source.kind == SourceKind::item) {
            break;
        }
        if (before.url) {
            keeping.push_back(ItemFactory::item(*before.url));
        }
    }
    std::reverse(keeping.begin(), keeping.end());
    return GroupSeed{
        GroupSeed::Running{ItemFactory::item(*tile.url), layoutIndex(index), std::move(keeping)}};
}

// ---- Resolution ----

DropResolution DockBarView::resolveDropDetail(const DropDrag &drag, Point point) {
    using namespace DropTargeting;
    // 1-2. The tab strip and the tab choice take no drops.
    if (visibleStripContains(point)) {
        return DropResolution::refused();
    }
    if (const auto under = tileIndex(point);
        under && *under >= 0 && static_cast<std::size_t>(*under) < tiles.size() &&
        tiles[static_cast<std::size_t>(*under)].source.kind == SourceKind::tabSelection) {
        return DropResolution::refused();
    }
    // 3. Where the dock lets the pointer through, the drop belongs to what lies below.
    const auto owner = controller.lock();
    // The point goes from the bar's coordinates to the view's, then to the screen's, where the
    // controller judges it. With no window there is no screen position, and the test is skipped.
    if (owner && window() != nullptr &&
        owner->letsPointerThrough(window()->convertToScreen(convertToView(point, nullptr)))) {
        return DropResolution::refused();
    }
    // 4.
    const DockArrangement arranged = arrangement();
    // Gap and target are read from one arrangement, so both speak of the same layout. The gap is
    // worked out even over a tile, because many cases below fall back to it.
    const std::int64_t gap = insertionIndex(point, arranged.rects);
    const DropTarget target = dropTarget(point, arranged.rects);
    // onto is set only for a tile index inside the bar; n is used as a tile position only together
    // with it or with a tile target.
    const Tile *onto = target.kind == DropTarget::Kind::tile && target.index >= 0 &&
                               static_cast<std::size_t>(target.index) < tiles.size()
                           ? &tiles[static_cast<std::size_t>(target.index)]
                           : nullptr;
    const std::int64_t n = target.index;
    const DragPayload *dragged = payload(drag);
    DropServices *services = dropServices();

    // 5. An Action Pad takes files on its shelf and its own tiles only.
    if (owner) {
        const DockSettings *settings = owner->currentSettings();
        const auto config = settings ? settings->dock(owner->dockID()) : std::nullopt;
        if (config && config->isActionPad()) {
            const bool shelf = onto != nullptr && dropIsShelf(*onto);
            const bool filesOntoShelf = shelf && !fileURLs(drag.pasteboard).empty();
            if (!actionPadAccepts(dragged, owner->dockID(), filesOntoShelf)) {
                return DropResolution::refused();
            }
            // Files are settled here, and without an operation they are refused; on an ordinary
            // dock the same files would go on to become a gap. A dragged tile that was accepted
            // continues to step 7.
            if (dragged == nullptr && shelf) {
                const unsigned op = operation(DropTargeting::filesOntoShelf, drag.mask);
                if (op == DragOperation::none) {
                    return DropResolution::refused();
                }
                return {DropTarget::tile(n), op, DropKind::intoShelf,
                        StringTables::lookup("Add to Shelf")};
            }
        }
    }

    // 6. Files and web links.
    if (dragged == nullptr) {
        const std::vector<Path> files = fileURLs(drag.pasteboard);
        if (!files.empty()) {
            if (onto != nullptr) {
                const DockItem *item = dropItemOf(*onto);
                // The order of the tests matters, as the first match returns. A Trash that cannot
                // be used right now matches nothing further down, so the files land in the gap.
                if (item != nullptr && item->kind == DockItemKind::trash && services != nullptr &&
                    services->trashUsable()) {
                    // With no operation the Trash refuses; it is no gap.
                    const unsigned op = operation(filesOntoTrash, drag.mask);
                    return {op ? std::optional(DropTarget::tile(n)) : std::nullopt, op,
                            DropKind::trash, std::nullopt};
                }
                if (item != nullptr && item->kind == DockItemKind::folder && onto->url && owner &&
                    services != nullptr) {
                    const FolderDropPlan plan = services->planFolderDrop(
                        files, *onto->url, drag.mask, drag.pasteboard, drag.modifiers);
                    // A plan with no operation is no refusal: the files then go into the list at
                    // the gap. The tag says "Move" only if the whole drop moves; a mix of moves
                    // and copies is shown as "Copy".
                    if (plan.operation != DragOperation::none) {
                        return {DropTarget::tile(n), plan.operation, DropKind::intoFolder,
                                formatText(plan.movesAll ? "Move to “%@”" : "Copy to “%@”",
                                           {onto->title})};
                    }
                }
                if (dropIsShelf(*onto)) {
                    if (const unsigned op = operation(DropTargeting::filesOntoShelf, drag.mask)) {
                        return {DropTarget::tile(n), op, DropKind::intoShelf,
                                StringTables::lookup("Add to Shelf")};
                    }
                }
                const bool application = onto->source.kind == SourceKind::running ||
                                         onto->source.kind == SourceKind::window ||
                                         (item != nullptr && item->kind == DockItemKind::app);
                if (application) {
                    const unsigned op = operation(filesOntoApplication, drag.mask);
                    const bool documents =
                        std::any_of(files.begin(), files.end(),
                                    [](const Path &f) { return !ItemFactory::isApplication(f); });
                    // A single document among the files makes the drop an opening: A.app with
                    // note.txt opens both with the application. Without an allowed operation the
                    // target is empty, so performDrop does nothing.
                    if (documents) {
                        return {op ? std::optional(DropTarget::tile(n)) : std::nullopt, op,
                                DropKind::openWith, std::nullopt};
                    }
                    // Until the rest on the tile is long enough, applications fall through to the
                    // gap. A quick drop on a tile thus adds them to the list, and the same drop
                    // after a pause makes a group.
                    if (op != DragOperation::none && dwellElapsed(n) &&
                        groupsOnto(n, draggedApps(drag))) {
                        return {DropTarget::tile(n), op, DropKind::newGroup,
                                StringTables::lookup("New Group")};
                    }
                }
                if (item != nullptr && item->kind == DockItemKind::group) {
                    if (const unsigned op = operation(filesOntoGroup, drag.mask)) {
                        return {DropTarget::tile(n), op, DropKind::intoGroup,
                                formatText("Add to “%@”", {onto->title})};
                    }
                }
            }
            const unsigned op = operation(filesAtGap, drag.mask);
            if (op == DragOperation::none) {
                return DropResolution::refused();
            }
            return {DropTarget::gap(gap), op, DropKind::gap, std::nullopt};
        }
        // Reached only when no local file was found, so a pasteboard with both a file and a link
        // is treated as files. Links ignore the tile below and go to the gap.
        if (!LinkActions::webLinks(drag.pasteboard).empty()) {
            const unsigned op = operation(filesAtGap, drag.mask);
            if (op == DragOperation::none) {
                return DropResolution::refused();
            }
            return {DropTarget::gap(gap), op, DropKind::gap, std::nullopt};
        }
        return DropResolution::refused();
    }

    // 7. A dragged tile.
    const unsigned op = operation(draggedTile, drag.mask);
    if (op == DragOperation::none) {
        return DropResolution::refused();
    }
    if (onto != nullptr) {
        // Without an owner or services the item stays empty. Then neither group case can match,
        // and the tile resolves to a gap.
        auto item = owner && services ? services->draggedItem(*dragged) : std::nullopt;
        const DockItem *group = dropItemOf(*onto);
        // The group a member was dragged out of is not offered to it again. A tile from no group
        // has an empty groupID, which differs from each group's ID and passes.
        if (group != nullptr && group->kind == DockItemKind::group && item &&
            (item->kind == DockItemKind::app || item->kind == DockItemKind::file ||
             item->kind == DockItemKind::folder) &&
            dragged->groupID != group->id) {
            return {DropTarget::tile(n), op, DropKind::intoGroup,
                    formatText("Add to “%@”", {onto->title})};
        }
        std::vector<DockItem> apps;
        if (item) {
            apps.push_back(std::move(*item));
        }
        if (dwellElapsed(n) && groupsOnto(n, apps)) {
            return {DropTarget::tile(n), op, DropKind::newGroup, StringTables::lookup("New Group")};
        }
    }
    DropTarget landing = DropTarget::gap(gap);
    if (!dragged->groupID && owner && dragged->dockID == owner->dockID() && draggedIdentity &&
        target.kind == DropTarget::Kind::tile) {
        // The tile dragged within its own bar takes the place of the tile it is dropped on.
        if (const auto own = indexOfTile(*draggedIdentity)) {
            const auto j = static_cast<std::int64_t>(*own);
            if (n != j) {
                // The gap lies on the far side of the tile, seen from where the dragged one stood.
                // From 1 onto 3 it is gap 4, after tile 3; from 3 onto 1 it is gap 1, before tile
                // 1. Over its own place the ordinary gap stands.
                landing = DropTarget::gap(j < n ? n + 1 : n);
            }
        }
    }
    return {landing, op, DropKind::gap, std::nullopt};
}

std::optional<std::int64_t> DockBarView::springFolder(const DropDrag &drag, Point point) {
    const DropResolution resolution = resolveDropDetail(drag, point);
    // A drop that resolves to a gap, for instance because the folder's plan allows nothing,
    // springs nothing open.
    if (resolution.kind != DropKind::intoFolder || !resolution.target ||
        resolution.target->kind != DropTarget::Kind::tile) {
        return std::nullopt;
    }
    const std::int64_t n = resolution.target->index;
    DropServices *services = dropServices();
    const DockItem *item = n >= 0 && static_cast<std::size_t>(n) < tiles.size()
                               ? dropItemOf(tiles[static_cast<std::size_t>(n)])
                               : nullptr;
    if (item == nullptr || services == nullptr || !services->opensOnSpringLoading(*item)) {
        return std::nullopt;
    }
    return n;
}

// ---- Performing a drop ----

bool DockBarView::refuseWithGuard(std::optional<TabError::Kind> error, const Uuid &dockID) const {
    const auto owner = controller.lock();
    // The result is false on every path, so callers can return it directly as the failed drop. The
    // host's own refusal of editing takes precedence and keeps the tab error from being reported
    // on top.
    if (!owner || !error) {
        return false;
    }
    const DockPanelHost &host = owner->host_;
    if (host.refusesEditing && host.refusesEditing(dockID)) {
        return false;
    }
    if (host.reportTabRejection) {
        host.reportTabRejection(std::make_exception_ptr(TabError::of(*error)), dockID);
    }
    return false;
}

bool DockBarView::performDrop(const DropDrag &drag, Point point) {
    const auto owner = controller.lock();
    if (!owner) {
        return false;
    }
    // Worked out again at the release instead of taken from pendingDropTarget, so the drop follows
    // the bar as it is now. The resolution still needs the dwell for a new group, which is why the
    // dwell is cleared only at the end.
    DropResolution resolution = resolveDropDetail(drag, point);
    if (!resolution.target) {
        return false;
    }
    bool performed = false;
    if (dropServices() != nullptr) {
        if (payload(drag) != nullptr) {
            performed = performTileDrop(drag, point, std::move(resolution),
                                        DropTargeting::copies(drag.mask));
        } else {
            const std::vector<Path> files = fileURLs(drag.pasteboard);
            performed = performFileDrop(drag, point, std::move(resolution), files);
        }
    }
    // The rest of the drop state goes when the drag ends.
    dwell.reset();
    return performed;
}

bool DockBarView::performTileDrop(const DropDrag &drag, Point point, DropResolution resolution,
                                  bool copy) {
    const auto owner = controller.lock();
    // performDrop has checked the controller, the services, the payload and the target before the
    // call; they are used here without another test.
    DropServices &services = *dropServices();
    const Uuid dockID = owner->dockID();
    // The edit goes to the content shown when the drag came in, not to whatever is shown now. If
    // the two do not agree for guardError, the guarded paths below refuse instead of changing a
    // list the user no longer sees.
    const std::optional<ContentContext> context = dropContext ? dropContext : shownContent;
    const auto guard = DropTargeting::guardError(dropContext, shownContent);
    // A copy, so that the calls below do not depend on what dropPayloads_ still holds.
    const DragPayload dragged = *payload(drag);
    const DockPanelHost &host = owner->host_;
    if (host.refusesEditing && host.refusesEditing(dockID)) {
        return false;
    }
    DropTarget &target = *resolution.target;
    if (target.kind == DropTarget::Kind::tile) {
        const auto n = static_cast<std::size_t>(target.index);
        if (resolution.kind == DropKind::newGroup) {
            if (guard) {
                return refuseWithGuard(guard, dockID);
            }
            const auto seed = groupSeed(target.index);
            const GroupOutcome outcome =
                seed ? services.makeGroup(*seed,
                                          GroupIncoming{GroupIncoming::Payload{dragged, copy}},
                                          dockID, context)
                     : GroupOutcome::gone();
            // Just the outcome "gone" goes on, for a missing seed too: the tile to group with no
            // longer exists, and the drop becomes an insertion at the gap now under the pointer.
            // Any other outcome is final, and only a created group counts as done.
            if (outcome.kind != GroupOutcome::Kind::gone) {
                return outcome.kind == GroupOutcome::Kind::created;
            }
            target = DropTarget::gap(insertionIndex(point, arrangement().rects));
        } else if (resolution.kind == DropKind::intoGroup) {
            const DockItem *group =
                n < tiles.size() ? dropItemOf(tiles[static_cast<std::size_t>(n)]) : nullptr;
            if (group == nullptr) {
                return false;
            }
            if (guard) {
                return refuseWithGuard(guard, dockID);
            }
            return services.addToGroup(dragged, *group, dockID, std::nullopt, context, copy);
        } else {
            return performFileDrop(drag, point, std::move(resolution), fileURLs(drag.pasteboard));
        }
    }
    if (guard) {
        return refuseWithGuard(guard, dockID);
    }
    // The target counts places in the bar, where unlisted running applications stand too;
    // layoutIndex turns it into a place in the list.
    const std::int64_t index = layoutIndex(target.index);
    if (dragged.itemID) {
        return moveOrCopy(dragged, index, context, copy);
    }
    // A tile of a dock that mirrors the macOS Dock: its file joins the list; the drop counts
    // as done whatever the list made of it.
    if (dragged.path) {
        services.addItems({Path(*dragged.path)}, context, index, dockID);
    }
    return true;
}

bool DockBarView::performFileDrop(const DropDrag &drag, Point point, DropResolution resolution,
                                  const std::vector<Path> &files) {
    // As in performTileDrop, performDrop has already made sure of the controller, the services and
    // the target.
    const auto owner = controller.lock();
    DropServices &services = *dropServices();
    const Uuid dockID = owner->dockID();
    const std::optional<ContentContext> context = dropContext ? dropContext : shownContent;
    const auto guard = DropTargeting::guardError(dropContext, shownContent);
    DropTarget &target = *resolution.target;
    const bool ontoTile = target.kind == DropTarget::Kind::tile;
    const Tile *tile =
        ontoTile && target.index >= 0 && static_cast<std::size_t>(target.index) < tiles.size()
            ? &tiles[static_cast<std::size_t>(target.index)]
            : nullptr;

    if (files.empty()) {
        // 7. Web links go into the list at a gap.
        const auto links = LinkActions::webLinks(drag.pasteboard);
        // A link can only go between tiles, so a tile target ends the drop here without a report.
        if (links.empty() || ontoTile) {
            return false;
        }
        if (guard) {
            return refuseWithGuard(guard, dockID);
        }
        std::vector<DockItem> items;
        for (const auto &link : links) {
            items.push_back(DockItem::link(link.url, link.title));
        }
        return services.insert(items, context, layoutIndex(target.index), dockID);
    }

    if (ontoTile && tile != nullptr) {
        switch (resolution.kind) {
        case DropKind::newGroup: {
            if (guard) {
                return refuseWithGuard(guard, dockID);
            }
            std::vector<DockItem> apps;
            for (const Path &file : files) {
                apps.push_back(ItemFactory::item(file));
            }
            // resolveDropDetail offers a new group only when each file is an application, so all
            // of them can join the seed.
            const auto seed = groupSeed(target.index);
            const GroupOutcome outcome =
                seed
                    ? services.makeGroup(*seed, GroupIncoming{GroupIncoming::Apps{std::move(apps)}},
                                         dockID, context)
                    : GroupOutcome::gone();
            if (outcome.kind != GroupOutcome::Kind::gone) {
                return outcome.kind == GroupOutcome::Kind::created;
            }
            // With the target turned into a gap, the code after the switch no longer stops at its
            // tile test and adds the applications to the list.
            target = DropTarget::gap(insertionIndex(point, arrangement().rects));
            break;
        }
        // The Trash, an application, a folder and the shelf do not check the guard: they leave the
        // dock's list alone, so a tab change during the drag does not matter to them.
        case DropKind::trash: {
            std::vector<Url> urls;
            for (const Path &file : files) {
                urls.push_back(Url::fileURL(file.native()));
            }
            const std::vector<std::string> failures = services.moveToTrash(urls);
            if (!failures.empty()) {
                services.report(formatText("Not everything could be moved to the Trash. Check in "
                                           "Finder whether you may change these files. (macOS "
                                           "says: %@)",
                                           {dropJoined(failures)}),
                                dockID);
            }
            // The drop succeeds if at least one file got away: with 3 files, 1 failure gives true
            // and 3 failures give false. The failures were reported above either way.
            return failures.size() < files.size();
        }
        case DropKind::openWith:
            if (!tile->url) {
                return false;
            }
            return services.openWith(files, *tile, dockID);
        case DropKind::intoFolder:
            if (!tile->url) {
                return false;
            }
            // The mask, pasteboard and modifiers are the same inputs that planFolderDrop had, so
            // the drop can be planned as it was shown.
            return services.dropFiles(files, *tile->url, tile->title, dockID, tile->identity(),
                                      drag.mask, drag.pasteboard, drag.modifiers);
        case DropKind::intoGroup: {
            const DockItem *group = dropItemOf(*tile);
            if (group == nullptr) {
                return false;
            }
            if (guard) {
                return refuseWithGuard(guard, dockID);
            }
            return services.addFilesToGroup(files, *group, dockID, std::nullopt, context);
        }
        case DropKind::intoShelf: {
            const DockItem *shelf = dropItemOf(*tile);
            if (shelf == nullptr) {
                return false;
            }
            const ShelfAddition added = services.addToShelf(files, shelf->id);
            // One message at most. With 2 free places and 3 files, 2 are added and 1 is refused:
            // if the shelf was saved, the limit is reported. If saving failed after something was
            // added, that message wins and the refusal goes unmentioned.
            if (added.added == 0 || added.saved) {
                if (added.refused > 0) {
                    services.report(
                        formatText("The shelf holds up to %d items. Remove some to make room.",
                                   {100}),
                        dockID);
                }
            } else {
                services.report(StringTables::lookup("The shelf could not be saved. These files "
                                                     "stay on it only until Moorlane quits."),
                                dockID);
            }
            // Files that could not be saved still count as dropped, since they stay on the shelf
            // until the application quits.
            return added.added > 0;
        }
        case DropKind::gap:
            break;
        }
    }
    // A tile target that no case has settled, such as an index outside the bar, fails here instead
    // of being guessed into a gap.
    if (target.kind == DropTarget::Kind::tile) {
        return false;
    }
    if (guard) {
        return refuseWithGuard(guard, dockID);
    }
    return services.addItems(files, context, layoutIndex(target.index), dockID);
}

// ---- Moving and copying a dragged tile ----

bool DockBarView::moveOrCopy(const DragPayload &dragged, std::int64_t index,
                             const std::optional<ContentContext> &context, bool copy) {
    const auto owner = controller.lock();
    DropServices *services = dropServices();
    if (!owner || services == nullptr || !dragged.itemID) {
        return false;
    }
    const Uuid dockID = owner->dockID();
    const DockPanelHost &host = owner->host_;
    // Reports the error if the host takes such reports and returns false in each case, so it can
    // serve as the return value of a failed move.
    const auto reject = [&](std::exception_ptr error) {
        if (host.reportTabRejection) {
            host.reportTabRejection(std::move(error), dockID);
        }
        return false;
    };
    if (!context) {
        return reject(std::make_exception_ptr(TabError::of(TabError::Kind::missingSet)));
    }
    const DockSettings *current = owner->currentSettings();
    if (current == nullptr) {
        return false;
    }
    // A payload without a source falls back to what its dock shows now, which may not be what it
    // showed when the drag began.
    const std::optional<ContentContext> source =
        dragged.source ? dragged.source : services->shownContent(dragged.dockID);
    // All edits go to this copy. An error at any step leaves the real settings as they were, and
    // the destination never changes without the source.
    DockSettings working = *current;
    const bool mirror = current->isMirroringSystemDock(dragged.dockID);
    const Uuid &itemID = *dragged.itemID;
    try {
        // Both contexts are checked before a list is read or changed, as a tab may have been
        // removed while the drag was under way. A throw goes to the handlers below.
        services->validate(*context);
        if (!source) {
            throw TabError::of(TabError::Kind::missingSet);
        }
        services->validate(*source);
        // The list as it was before the edits. The item and its group are looked up here, so
        // changing the destination, which may be the same list, does not disturb the search.
        const DockLayout sourceList = working.layout(*source);
        const bool sameTab = source->setID == context->setID && source->tabID == context->tabID;
        bool full = false;
        if (dragged.groupID) {
            const DockItem *group = dropFindItem(sourceList.items, *dragged.groupID);
            const DockItem *found =
                group != nullptr ? dropFindItem(group->groupMembers(), itemID) : nullptr;
            if (found == nullptr) {
                return false;
            }
            const DockItem member = *found;
            const Uuid groupID = group->id;
            working.updateLayout(*context, [&](DockLayout &list) {
                // The member leaves its group for the list. If the list already has the same
                // target, that entry moves to the position; otherwise a new one is inserted. Its
                // fresh ID keeps it apart from the member that stays in the group when copying.
                if (!dropMoveSameTarget(list, member, index)) {
                    DockItem fresh = member;
                    fresh.id = Uuid::random();
                    if (!list.insert(fresh, index)) {
                        full = true;
                        // Leaves before the member is removed from its group. The flag becomes an
                        // error after updateLayout has returned.
                        return;
                    }
                }
                // Within one tab the removal belongs to the same list, so it is done in this edit.
                // For another tab it follows separately below, and there a mirroring source keeps
                // its items.
                if (sameTab && !copy) {
                    list.removeMember(member.id, groupID);
                }
            });
            if (full) {
                throw TabError::capacityExceeded("items", DockLayout::maxItemsPerList, 0);
            }
            if (!copy && !sameTab && !mirror) {
                working.updateLayout(
                    *source, [&](DockLayout &list) { list.removeMember(member.id, groupID); });
            }
        } else if (sameTab) {
            // Within one tab a copy would only duplicate the tile: it moves.
            working.updateLayout(*context, [&](DockLayout &list) { list.move(itemID, index); });
        } else {
            const DockItem *found = dropFindItem(sourceList.items, itemID);
            if (found == nullptr) {
                return false;
            }
            const DockItem item = *found;
            bool already = false;
            working.updateLayout(*context, [&](DockLayout &list) {
                // The destination already has this target, so its entry is just moved. The flag
                // then also keeps the dragged item in the source list, because nothing new took
                // its place.
                if (dropMoveSameTarget(list, item, index)) {
                    already = true;
                    return;
                }
                // withFreshIDs works on a whole layout, so the item is wrapped in a list of one
                // and taken out again with its new ID.
                DockItem fresh =
                    DockLayout(std::vector<DockItem>{item}).withFreshIDs().items.front();
                if (!list.insert(std::move(fresh), index)) {
                    full = true;
                }
            });
            if (full) {
                throw TabError::capacityExceeded("items", DockLayout::maxItemsPerList, 0);
            }
            // The item leaves its old tab only after the destination took it in, and not when
            // copying or when the source mirrors the system Dock.
            if (!copy && !mirror && !already) {
                working.updateLayout(*source, [&](DockLayout &list) { list.remove(itemID); });
            }
        }
    } catch (const TabError &error) {
        // A full list has its own report and counts as a finished drop, whereas other errors go
        // through reject and fail it. In both cases the working copy is thrown away.
        if (error.isFullList()) {
            services->reportFullList(1, dockID);
            return true;
        }
        return reject(std::current_exception());
    } catch (...) {
        return reject(std::current_exception());
    }
    // One commit for the destination and the source together.
    if (host.didShutDown && host.didShutDown()) {
        return true;
    }
    working.normalize();
    try {
        services->applyLayoutEdit(std::move(working));
    } catch (...) {
        // The settings are handed over by move, so working must not be used after this. A failure
        // to apply is reported on its own, and the drop still returns true.
        services->reportApplyFailure(std::current_exception());
    }
    return true;
}

} // namespace moorlane
