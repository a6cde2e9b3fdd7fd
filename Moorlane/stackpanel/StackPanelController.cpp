/*
 * Opens, fills, places and closes the panel of one folder or group item at a time. open() stores
 * the item, dock and context, then either reads a group's members at once or starts a folder
 * listing whose answer reaches receive(). show() presents the panel the first time, and apply()
 * rebuilds the presentation from the stored state whenever a shown panel changes. path_ holds the
 * folders entered, the last one being shown; in a group an empty path_ means the members. A shown
 * panel closes through the popover coordinator, and didDismiss() then runs cleanUp(), which
 * empties item_, dockID_ and path_, so methods copy what they still need before calling close().
 */
#include "Moorlane/stackpanel/StackPanelController.h"

#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/keyboard/PresentationRequest.h"
#include "Moorlane/stackpanel/StackContentView.h"
#include "Moorlane/stackpanel/StackEntriesView.h"
#include "Moorlane/stacks/FolderWatcher.h"
#include "Moorlane/stacks/StacksHost.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "core/layout/DockGeometry.h"
#include "core/layout/StackPanelGeometry.h"
#include "core/settings/DockSettings.h"
#include "core/stacks/StackRules.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"
#include "platform/files/Files.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace moorlane {

namespace {

// Only escape and an outside click keep their meaning here; the rest become programmatic. close()
// therefore keeps the exact reason in closingReason_ for didDismiss().
PopoverDismissReason coordinatorReason(StackDismissReason reason) {
    switch (reason) {
    case StackDismissReason::escape:
        return PopoverDismissReason::escape;
    case StackDismissReason::clickedOutside:
        return PopoverDismissReason::clickOutside;
    default:
        return PopoverDismissReason::programmatic;
    }
}

// Used when the coordinator dismisses the panel on its own, with no closingReason_ set. A changed
// bar and a closed dock both become dockChanged.
StackDismissReason panelReason(PopoverDismissReason reason) {
    switch (reason) {
    case PopoverDismissReason::clickOutside:
        return StackDismissReason::clickedOutside;
    case PopoverDismissReason::escape:
        return StackDismissReason::escape;
    case PopoverDismissReason::barChanged:
    case PopoverDismissReason::dockClosed:
        return StackDismissReason::dockChanged;
    case PopoverDismissReason::replaced:
        return StackDismissReason::replaced;
    case PopoverDismissReason::programmatic:
        return StackDismissReason::chosen;
    }
    // Reached for a value that no case names. The switch has no default label, so compilers can
    // warn when an enumerator is left out.
    return StackDismissReason::chosen;
}

// Without a file service, or when the query fails, the path counts as not existing, so callers
// treat an unreadable item like a missing one.
bool fileExists(const Path &path) {
    platform::Files *files = platform::Platform::current().files.get();
    if (!files) {
        return false;
    }
    const auto facts = files->facts(path);
    return facts.ok() && facts->exists;
}

// A folder whose extension is "app" in any case is an application, never a folder to step into.
bool isPackage(const Path &path) {
    std::string extension = path.extension().native();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // the bytes of a non-ASCII extension would give where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".app";
}

// Returns nullptr when the group no longer has the member. The pointer is borrowed, so activate()
// looks it up in its own copy of the item and copies the member before closing the panel.
const DockItem *memberWithID(const DockItem &group, const Uuid &id) {
    for (const DockItem &member : group.groupMembers()) {
        if (member.id == id) {
            return &member;
        }
    }
    return nullptr;
}

} // namespace

// keyFocus is not owned and may be null; when given, it is still used by the destructor through
// menuEnded(). internalDrag receives 1 when an entry drag begins and -1 when it ends.
StackPanelController::StackPanelController(std::shared_ptr<StacksHost> host,
                                           KeyFocusController *keyFocus,
                                           std::function<void(int)> internalDrag)
    : host_(std::move(host)), keyFocus_(keyFocus), internalDrag_(std::move(internalDrag)) {}

// Does not go through close(), which would need the coordinator to call back into an object being
// destroyed. It stops the timer, the listing and the watcher directly.
StackPanelController::~StackPanelController() {
    if (pendingShow_) {
        pendingShow_->cancel();
    }
    if (listing_) {
        FolderLister::shared().cancel(*listing_);
    }
    if (watcher_) {
        watcher_->stop();
    }
    // Both calls do nothing unless a drag or a menu is still open; if one is, they send the
    // missing -1 and pop the focus token, so the shared count and focus stack stay balanced.
    draggedCell_.reset();
    entryDragEnded();
    menuEnded();
}

// Made on first use and then kept: cleanUp() empties the entries but leaves the window and its
// content view for the next opening.
DockPopoverPanel &StackPanelController::panel() {
    if (!panel_) {
        panel_ = std::make_unique<DockPopoverPanel>();
        panel_->window().setContentView(content_ ? content_ : content().shared_from_this());
    }
    return *panel_;
}

// Also made on first use. This cannot move to the constructor, because weak_from_this() yields a
// usable pointer only once a shared_ptr owns the controller.
StackContentView &StackPanelController::content() {
    if (!content_) {
        const platform::Platform &platform = platform::Platform::current();
        if (!platform.fonts) {
            throw std::logic_error("the stack panel needs the platform's fonts");
        }
        content_ = std::make_shared<StackContentView>(*platform.fonts, platform.symbols.get());
        content_->entries().controller = weak_from_this();
        // The callbacks hold the controller weakly: it owns the view and the view owns the
        // callbacks, so a strong capture would keep both alive forever.
        const std::weak_ptr<StackPanelController> weakSelf = weak_from_this();
        content_->onBack = [weakSelf] {
            if (const auto self = weakSelf.lock()) {
                self->goBack();
            }
        };
        content_->onAction = [weakSelf](StackPresentation::Action action) {
            if (const auto self = weakSelf.lock()) {
                self->perform(action);
            }
        };
    }
    return *content_;
}

StackEntriesView &StackPanelController::entries() { return content().entries(); }

// Answers nullptr once the panel has been cleaned up, since the menu needs the item and its dock.
std::shared_ptr<platform::Menu> StackPanelController::menu(const StackCell &cell) {
    if (!item_ || !dockID_ || !host_) {
        return nullptr;
    }
    return host_->entryMenu(cell, shared_from_this(), *item_, *dockID_);
}

// Tests panel_ itself rather than calling panel(), so that no window is created just for a menu.
// Without a host or a panel, the tracking runs directly.
void StackPanelController::trackMenu(const std::function<void()> &track) {
    if (host_ && panel_) {
        host_->trackMenu(panel_->sharedWindow(), track);
    } else {
        track();
    }
}

// The coordinator is the only authority on what is shown. An opening that still waits for its
// listing does not count, which is why several callers also test isWaiting().
bool StackPanelController::isShown() const {
    PopoverCoordinator *popovers = host_ ? host_->popovers() : nullptr;
    return popovers && popovers->current().get() == this;
}

std::optional<Uuid> StackPanelController::openItemID() const {
    return isShown() && item_ ? std::optional<Uuid>(item_->id) : std::nullopt;
}

// An opening made without a presentation request has nothing that could cancel it, so it counts as
// current.
bool StackPanelController::requestStillCurrent() const {
    return !presentation_ || presentation_->isCurrent();
}

// The two kinds start at different depths. A group starts with an empty path_, so one folder is
// already below the top; a folder item starts with its own folder in path_, so only a second one
// is.
bool StackPanelController::belowTopLevel() const {
    if (item_ && item_->kind == DockItemKind::group) {
        return !path_.empty();
    }
    return path_.size() >= 2;
}

std::optional<ContentContext> StackPanelController::contentContext() const {
    return context_ ? std::optional<ContentContext>(context_->content) : std::nullopt;
}

// ---- Opening and closing ----

void StackPanelController::toggle(const DockItem &item, const Uuid &dockID, StackFocus focus,
                                  std::shared_ptr<PresentationRequest> presentation) {
    // A waiting opening counts as open, so a second toggle before the panel appears cancels it.
    // The dock is compared too: the same item ID on another dock opens there instead of closing
    // here.
    if ((isShown() || isWaiting()) && item_ && item_->id == item.id && dockID_ == dockID) {
        close(StackDismissReason::toggled);
        return;
    }
    open(item, dockID, focus, std::move(presentation));
}

void StackPanelController::open(const DockItem &item, const Uuid &dockID, StackFocus focus,
                                std::shared_ptr<PresentationRequest> presentation) {
    // Tested before anything changes, so a request for an unknown dock leaves an open panel as it
    // is.
    if (!host_ || !host_->controller(dockID)) {
        return;
    }
    // This has to come before the assignments below, because closing runs cleanUp(), which would
    // erase the new item and dock.
    if (isShown() || isWaiting()) {
        close(StackDismissReason::replaced);
    }
    item_ = item;
    dockID_ = dockID;
    context_ = host_->renderContext(dockID);
    focus_ = focus;
    presentation_ = std::move(presentation);
    if (presentation_) {
        const std::weak_ptr<StackPanelController> weakSelf = weak_from_this();
        const std::weak_ptr<PresentationRequest> weakRequest = presentation_;
        presentation_->onCancel([weakSelf, weakRequest] {
            const auto self = weakSelf.lock();
            const auto request = weakRequest.lock();
            // The comparison keeps an older request, cancelled late, from closing a panel that a
            // newer request has opened.
            if (self && request && self->presentation_ == request) {
                self->close(StackDismissReason::chosen);
            }
        });
        // A request cancelled already closed the panel through its action.
        if (!item_ || !presentation_ || !presentation_->isCurrent()) {
            cleanUp();
            return;
        }
    }
    // cleanUp() leaves broken_, truncatedAt_, entryCount_ and the last dismiss reason standing. A
    // group does not set truncatedAt_, so without this reset it would carry over the cut-off count
    // of the folder shown before.
    lastDismissReason_.reset();
    closingReason_.reset();
    entries_.clear();
    broken_.clear();
    truncatedAt_.reset();
    entryCount_ = 0;
    cells_.clear();

    if (item.kind == DockItemKind::group) {
        path_.clear();
        refreshMembers();
        show();
        return;
    }
    const std::optional<Path> url = host_->resolvedURL(item);
    // path_ stays empty here, so startListing() and watch() return at once and no Finder action
    // has a folder to open. The panel shows only the message, in grid style.
    if (!url) {
        path_.clear();
        state_ = host_->sandboxed() ? StackContentState::denied() : StackContentState::missing();
        style_ = StackStyle::grid;
        show();
        return;
    }
    path_ = {*url};
    state_ = StackContentState::loading();
    const StackStyle raw = item.effectiveStackStyle();
    const auto &known = FolderLister::shared().knownCounts();
    const auto count = known.find(url->native());
    const bool countKnown = count != known.end();
    // An unknown count enters as 0, which makes the style provisional; receive() resolves it again
    // with the real number of entries.
    style_ = resolvedStyle(raw, countKnown ? static_cast<std::int64_t>(count->second) : 0);
    // state_ is tested again below, so an answer that arrives within this call is shown at once.
    startListing();
    // A fan has no panel to hold a placeholder in: it opens on its listing's answer (a time-out
    // answers too), never first as a panel that loads.
    const bool fanWaits =
        style_ == StackStyle::fan && state_.kind == StackContentState::Kind::loading;
    // The panel opens at once when its style is settled: the count is known, the style is not
    // automatic, or the answer is already here. An automatic folder that was never counted waits,
    // while a list opens immediately and shows its loading state.
    if (!fanWaits && (countKnown || raw != StackStyle::automatic ||
                      state_.kind != StackContentState::Kind::loading)) {
        show();
        return;
    }
    // Shown once, in the style the count calls for: the first listing usually comes sooner.
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (!loop) {
        show();
        return;
    }
    const std::weak_ptr<StackPanelController> weakSelf = weak_from_this();
    // Listing and timer race to show the panel. If the listing wins, show() cancels the timer. A
    // fan waits the lister's whole time-out, the other styles only firstShowingWait.
    pendingShow_ = loop->postAfter(fanWaits ? FolderLister::timeout : firstShowingWait, [weakSelf] {
        if (const auto self = weakSelf.lock()) {
            // Dropped first, so that show() does not try to cancel a timer that has already fired.
            self->pendingShow_.reset();
            self->show();
        }
    });
}

// Presents the panel, or updates it in place when it is already up. Where a first showing is given
// up before presenting, cleanUp() is called directly, because no dismissal will follow to do it.
void StackPanelController::show() {
    if (pendingShow_) {
        pendingShow_->cancel();
        pendingShow_.reset();
    }
    if (!requestStillCurrent()) {
        // Only a shown panel can be dismissed by the coordinator; one that never appeared gets no
        // didDismiss() and is cleaned up here.
        if (isShown()) {
            close(StackDismissReason::chosen);
        } else {
            cleanUp();
        }
        return;
    }
    const auto controller = dockID_ && host_ ? host_->controller(*dockID_) : nullptr;
    const auto tile =
        controller && item_ ? controller->restingScreenRect(item_->id.text()) : std::nullopt;
    // The item's tile is what the panel is anchored to, so without its resting rectangle there is
    // no place to open.
    if (!tile) {
        cleanUp();
        return;
    }
    if (context_ && !host_->stillShows(*context_, item_->id)) {
        cleanUp();
        return;
    }
    // Runs before presenting, so the window already has its frame and cells when it comes on
    // screen.
    apply();
    if (isShown()) {
        return; // updated in place
    }
    ++presentations_;
    const bool reduce = QuilletAccessibility::reduceMotion();
    platform::Window &window = panel().window();
    if (!reduce) {
        // Hidden before it is presented and faded in only after the focus test below, so a panel
        // that fails the test is closed before its fade begins.
        window.setAlpha(0);
    }
    PopoverCoordinator *popovers = host_->popovers();
    if (!popovers) {
        cleanUp();
        return;
    }
    popovers->present(shared_from_this(), {*dockID_, *tile, controller->edge()},
                      focus_ != StackFocus::drag);
    // Presenting runs other code that may already have dismissed the panel, and the item and dock
    // would then be gone, so this is asked again before going on.
    if (!isShown()) {
        return;
    }
    // A panel the keyboard cannot reach must not stay on screen.
    if (focus_ != StackFocus::drag && (!window.makeFirstResponder(&entries()) ||
                                       window.firstResponder() != &entries() || !window.isKey())) {
        close(StackDismissReason::escape);
        return;
    }
    if (reduce) {
        window.setAlpha(1);
    } else {
        window.animateAlpha(1, fadeIn, nullptr);
    }
    if (platform::Accessibility *accessibility =
            platform::Platform::current().accessibility.get()) {
        accessibility->post(*entries().accessibilityElement(),
                            platform::AccessibleNotification::created);
    }
    // While the folder is still loading there is no entry 0 and this only clears the highlight;
    // receive() then highlights the first entry when the listing arrives.
    if (focus_ == StackFocus::keyboard) {
        entries().highlight(0, true);
    }
    announceState();
}

// Has two separate routes: a waiting opening is cancelled and cleaned up here, while a shown panel
// is dismissed by the coordinator. With neither, the call does nothing.
void StackPanelController::close(StackDismissReason reason) {
    if (pendingShow_) {
        pendingShow_->cancel();
        pendingShow_.reset();
        if (!isShown()) {
            lastDismissReason_ = reason;
            cleanUp();
            return;
        }
    }
    if (isShown()) {
        // Must be set before dismiss(), whose own reason is coarser: toggled is passed on as
        // programmatic, which panelReason() would turn back into chosen.
        closingReason_ = reason;
        host_->popovers()->dismiss(coordinatorReason(reason));
    }
}

// A reason stored by close() wins over the coordinator's. It is cleared right away so that it
// cannot be taken for the reason of a later dismissal.
void StackPanelController::didDismiss(PopoverDismissReason reason) {
    lastDismissReason_ = closingReason_ ? *closingReason_ : panelReason(reason);
    closingReason_.reset();
    // Has to run before cleanUp(), which erases the item whose ID is reported. Without a clock the
    // time given is 0.
    if (item_ && lastDismissReason_ == StackDismissReason::clickedOutside &&
        onClosedByClickOutside) {
        platform::Clock *clock = platform::Platform::current().clock.get();
        onClosedByClickOutside(item_->id, clock ? clock->monotonic() : 0);
    }
    cleanUp();
}

// Ends everything that belongs to one opening and may run more than once. lastDismissReason_ is
// kept, so it can still be read after the panel has closed.
void StackPanelController::cleanUp() {
    if (listing_) {
        FolderLister::shared().cancel(*listing_);
        listing_.reset();
    }
    if (watcher_) {
        watcher_->stop();
        watcher_.reset();
    }
    watched_.reset();
    // The dock's controller is found through dockID_, so the bar must be restored before dockID_
    // is reset below. This undoes what willPresent() set: the open flag and the hold.
    if (const auto controller = dockID_ && host_ ? host_->controller(*dockID_) : nullptr) {
        DockBarView &bar = controller->barView();
        if (bar.popoverOpen) {
            bar.popoverOpen = false;
            bar.applyLayout();
        }
        controller->refreshOverlapOpacity();
        controller->reconcileHover();
        if (holdToken_) {
            controller->endHold(*holdToken_);
        }
    }
    // Dropped even if the dock's controller is gone, so that an old token is not handed to a later
    // one.
    holdToken_.reset();
    presentation_.reset();
    item_.reset();
    dockID_.reset();
    context_.reset();
    path_.clear();
    cells_.clear();
    entries_.clear();
    // Closing during a drag also ends it here, which sends the -1 that balances entryDragBegan().
    draggedCell_.reset();
    entryDragEnded();
    shown_.cells.clear();
    shown_.mode = StackLayoutMode::list();
    // Tests content_ instead of calling content(), so that no view is built only to be emptied.
    // The view's cells go here, so references to them end with the closing.
    if (content_) {
        content_->entries().setCells({}, StackLayoutMode::list());
    }
}

// Holds the bar and marks its popover as open; cleanUp() takes both back, so anything added here
// needs its counterpart there.
void StackPanelController::willPresent(const PopoverAnchor &anchor) {
    const auto controller = host_ ? host_->controller(anchor.dockID) : nullptr;
    if (!controller) {
        return;
    }
    holdToken_ = controller->hold("stack");
    DockBarView &bar = controller->barView();
    if (!bar.popoverOpen) {
        bar.popoverOpen = true;
        if (bar.magnifyProgress != 0) {
            bar.startAnimating();
        }
        bar.applyLayout();
    }
    controller->refreshOverlapOpacity();
}

// Brings an open panel in step with a changed dock. It closes when the item is gone, has changed
// its kind, has no tile any more or is now shown as a menu; otherwise the new settings are applied
// in place.
void StackPanelController::barRebuilt(const Uuid &dockID) {
    if (!isShown() || dockID_ != dockID || !item_) {
        return;
    }
    if (context_) {
        const auto refreshed = host_->refreshed(*context_);
        if (!refreshed) {
            close(StackDismissReason::dockChanged);
            return;
        }
        context_ = refreshed;
    }
    const auto layout = host_->displayedLayout(dockID);
    const DockItem *now = nullptr;
    if (layout) {
        for (const DockItem &each : layout->items) {
            if (each.id == item_->id) {
                now = &each;
                break;
            }
        }
    }
    const auto controller = host_->controller(dockID);
    if (!now || now->kind != item_->kind || !controller ||
        !controller->restingScreenRect(item_->id.text()) ||
        now->effectiveStackStyle() == StackStyle::menu) {
        close(StackDismissReason::dockChanged);
        return;
    }
    const DockItem updated = *now;
    const StackStyle raw = updated.effectiveStackStyle();
    // Decided while item_ still holds the old settings. With the sort unchanged, going from grid
    // to fan reuses entries_, but going from grid to list needs a new listing.
    bool relist = true;
    if (updated.effectiveSortKey() == item_->effectiveSortKey() &&
        updated.effectiveSortAscending() == item_->effectiveSortAscending()) {
        // A list shows kind descriptions, which the listing must then read.
        relist = (item_->effectiveStackStyle() == StackStyle::list) != (raw == StackStyle::list);
    }
    item_ = updated;
    if (updated.kind == DockItemKind::group) {
        // Inside a folder of the group the shown level is left alone; goBack() reads the members
        // afresh when the user returns to them.
        if (path_.empty()) {
            refreshMembers();
        }
    } else {
        const std::optional<Path> url = host_->resolvedURL(updated);
        const std::optional<Path> root =
            path_.empty() ? std::nullopt : std::optional(path_.front());
        // The item now leads to another folder, so the levels in path_ no longer belong to it. An
        // item that was unresolved and still is compares equal, and its message stays open.
        if (url != root) {
            close(StackDismissReason::dockChanged);
            return;
        }
        style_ = resolvedStyle(raw, entryCount_);
        // Cells depend on the style: a fan cuts them to its capacity and a list adds kind
        // descriptions. They are rebuilt even when the folder is not read again.
        buildFolderCells();
        if (relist) {
            startListing();
        }
    }
    apply();
}

// ---- Entries and header ----

void StackPanelController::activate(const StackCell &chosen) {
    if (!item_ || !dockID_) {
        return;
    }
    // A copy: the cell may be one of the entries view's, which closing the panel empties.
    const StackCell cell = chosen;
    // Copied for the same reason as the cell: close() resets these members before the actions
    // below use them. The folder to open in Finder is likewise read from path_ before closing.
    const DockItem item = *item_;
    const Uuid dockID = *dockID_;
    const std::optional<ContentContext> context = contentContext();
    switch (cell.role.kind) {
    case StackCell::Role::Kind::finder: {
        const std::optional<Path> folder =
            path_.empty() ? std::nullopt : std::optional(path_.back());
        close(StackDismissReason::chosen);
        if (folder && openInFinder) {
            openInFinder(*folder);
        }
        return;
    }
    case StackCell::Role::Kind::entry: {
        if (!cell.url) {
            return;
        }
        // Tested before isFolder, so that a link is judged by what it points to now; follow() then
        // picks one of the same outcomes.
        if (cell.isAlias) {
            follow(cell, *cell.url);
            return;
        }
        if (cell.isFolder) {
            // A fan is not stepped into: the folder opens in Finder and the panel closes. The
            // other styles show the folder inside the panel.
            if (style_ == StackStyle::fan) {
                close(StackDismissReason::chosen);
                if (openInFinder) {
                    openInFinder(*cell.url);
                }
            } else {
                stepInto(*cell.url);
            }
            return;
        }
        close(StackDismissReason::chosen);
        // Application entries are named by their file name alone; on this system launching goes
        // to the workspace, which never runs a file it is handed.
        if (cell.isApplication) {
            if (launchApplication) {
                launchApplication(*cell.url, cell.title, dockID);
            }
        } else {
            host_->openFile(*cell.url, dockID);
        }
        return;
    }
    case StackCell::Role::Kind::member: {
        const DockItem *found = memberWithID(item, cell.role.memberID);
        // The member may have left the group since the cells were built; the click then does
        // nothing.
        if (!found) {
            return;
        }
        const DockItem member = *found;
        // Unlike a folder entry in a fan, a folder member is entered in any style, since
        // resolvedStyle() makes a fan's deeper level a grid.
        if (member.kind == DockItemKind::folder) {
            if (const auto url = host_->resolvedURL(member)) {
                stepInto(*url);
            }
            return;
        }
        close(StackDismissReason::chosen);
        if (member.kind == DockItemKind::file) {
            const auto url = host_->resolvedURL(member);
            // Looked up again at the click, because the cell's isBroken dates from the last
            // refresh and the file may have moved since.
            if (url && fileExists(*url)) {
                host_->openFile(*url, dockID);
            } else {
                host_->report(formatText("“%@” can’t be found. The file was moved, renamed or "
                                         "deleted, or its disk is not connected.",
                                         {cell.title}),
                              dockID, true);
            }
            return;
        }
        if (activateMember) {
            activateMember(member, item, dockID, context);
        }
        return;
    }
    }
}

// All actions but back close the panel first, so they work from the copies taken here and not from
// the members.
void StackPanelController::perform(StackPresentation::Action action) {
    if (!item_ || !dockID_) {
        return;
    }
    const DockItem item = *item_;
    const Uuid dockID = *dockID_;
    const std::optional<ContentContext> context = contentContext();
    const std::optional<Path> folder = path_.empty() ? std::nullopt : std::optional(path_.back());
    switch (action) {
    case StackPresentation::Action::openInFinder:
        close(StackDismissReason::chosen);
        if (folder && openInFinder) {
            openInFinder(*folder);
        }
        return;
    case StackPresentation::Action::edit:
        close(StackDismissReason::chosen);
        if (editGroup) {
            editGroup(item, dockID, context);
        }
        return;
    case StackPresentation::Action::removeFromDock:
        close(StackDismissReason::chosen);
        host_->remove(item.id, context, dockID);
        return;
    case StackPresentation::Action::back:
        goBack();
        return;
    }
}

// Drops the old level's cells at once, so the panel shows the loading state and not the former
// folder. A listing still running for that level is cancelled by startListing().
void StackPanelController::stepInto(const Path &folder) {
    path_.push_back(folder);
    state_ = StackContentState::loading();
    cells_.clear();
    entries_.clear();
    truncatedAt_.reset();
    if (item_) {
        style_ = resolvedStyle(item_->effectiveStackStyle(), 0);
    }
    if (watcher_) {
        watcher_->stop();
        watcher_.reset();
    }
    // With watched_ empty, startListing() finds that it differs from the new folder and starts a
    // watcher for it.
    watched_.reset();
    apply();
    startListing();
}

// Returns false at the top level, where nothing changes. From a folder path of A, B it lists A
// again; from a group path of just A it returns to the members.
bool StackPanelController::goBack() {
    if (!item_ || !belowTopLevel()) {
        return false;
    }
    path_.pop_back();
    if (watcher_) {
        watcher_->stop();
        watcher_.reset();
    }
    watched_.reset();
    // Cancelled here and not left to startListing(), because the way back to a group's members
    // starts no listing.
    if (listing_) {
        FolderLister::shared().cancel(*listing_);
        listing_.reset();
    }
    truncatedAt_.reset();
    if (!path_.empty()) {
        state_ = StackContentState::loading();
        cells_.clear();
        style_ = resolvedStyle(item_->effectiveStackStyle(), 0);
        apply();
        startListing();
    } else {
        refreshMembers();
        apply();
    }
    return true;
}

// Resolves the link when it is clicked. A link that cannot be resolved, or whose target does not
// exist, is reported and the panel stays open.
void StackPanelController::follow(const StackCell &cell, const Path &link) {
    const std::optional<Path> shownFolder =
        path_.empty() ? std::nullopt : std::optional(path_.back());
    const std::optional<Uuid> dockID = dockID_;
    std::optional<Path> target;
    bool isFolder = false;
    if (platform::Files *files = platform::Platform::current().files.get()) {
        if (auto resolved = files->canonicalPath(link); resolved.ok() && fileExists(*resolved)) {
            target = *resolved;
            const auto facts = files->facts(*target);
            // An application bundle is a directory too, but must be opened like a file, so it is
            // excluded here.
            isFolder = facts.ok() && facts->isDirectory && !isPackage(*target);
        }
    }
    const std::optional<Path> stillShown =
        path_.empty() ? std::nullopt : std::optional(path_.back());
    // The level shown before the lookup is compared with the one shown now, so a result is dropped
    // when the panel has closed or moved on to another folder.
    if (!isShown() || stillShown != shownFolder || !dockID) {
        return;
    }
    if (!target) {
        host_->report(formatText("The original item for “%@” can’t be found.", {cell.title}),
                      *dockID, true);
        return;
    }
    if (isFolder) {
        if (style_ == StackStyle::fan) {
            close(StackDismissReason::chosen);
            if (openInFinder) {
                openInFinder(*target);
            }
        } else {
            stepInto(*target);
        }
        return;
    }
    close(StackDismissReason::chosen);
    // The link itself is handed over here, whereas a folder is entered or opened by its resolved
    // target.
    host_->openFile(link, *dockID);
}

// ---- Geometry and style ----

std::optional<StackPanelController::Geometry> StackPanelController::geometry() const {
    // Every missing part gives nullopt: apply() then leaves the panel as it was, and
    // resolvedStyle() works with a fan capacity of 0.
    if (!dockID_ || !item_ || !host_) {
        return std::nullopt;
    }
    const auto controller = host_->controller(*dockID_);
    const DockSettings *settings = host_->settings();
    if (!controller || !settings) {
        return std::nullopt;
    }
    const auto dock = settings->dock(*dockID_);
    if (!dock) {
        return std::nullopt;
    }
    const std::vector<DisplayInfo> displays = host_->displays();
    const auto display = std::find_if(displays.begin(), displays.end(), [&](const DisplayInfo &d) {
        return d.uuid == dock->displayUUID;
    });
    const auto tile = controller->restingScreenRect(item_->id.text());
    if (display == displays.end() || !tile) {
        return std::nullopt;
    }
    // The tab strip counts as part of the bar, so the anchor covers both.
    Rect bar = controller->barFrame;
    if (controller->tabStripFrame) {
        bar = bar.unionWith(*controller->tabStripFrame);
    }
    const DockEdge edge = controller->edge();
    const bool horizontal = edge == DockEdge::bottom || edge == DockEdge::top;
    // The anchor takes the tile's extent along the bar and the bar's extent across it. At the
    // bottom, a tile at x 300 that is 64 wide on a bar at y 0 that is 80 high gives an anchor at
    // 300, 0 of 64 by 80.
    const Rect anchor = horizontal
                            ? Rect{{tile->minX(), bar.minY()}, {tile->width(), bar.height()}}
                            : Rect{{bar.minX(), tile->minY()}, {bar.width(), tile->height()}};
    // Other docks on the same display reduce the free area. Parked ones are left out, and so is
    // this dock, which the anchor stands for.
    std::vector<DockGeometry::Footprint> footprints;
    for (const DockConfig &other : settings->docksOn(display->uuid)) {
        if (other.id == *dockID_) {
            continue;
        }
        const auto otherController = host_->controller(other.id);
        if (otherController && !otherController->isParked) {
            footprints.push_back(otherController->footprint());
        }
    }
    return Geometry{edge, anchor, DockGeometry::clearArea(display->screen.visibleFrame, footprints),
                    display->screen.backingScale};
}

// Turns the wanted style into one the panel can show. The level counts before the rules: automatic
// and fan become a grid in any deeper folder, whatever the count.
StackStyle StackPanelController::resolvedStyle(StackStyle wanted, std::int64_t count) const {
    const auto g = geometry();
    const std::int64_t capacity =
        g ? StackPanelGeometry::fanCapacity(g->anchor, g->edge, g->visible) : 0;
    if ((wanted == StackStyle::automatic || wanted == StackStyle::fan) && belowTopLevel()) {
        return StackStyle::grid;
    }
    const bool isGroup = item_ && item_->kind == DockItemKind::group;
    const StackStyle resolved = StackRules::resolved(wanted, isGroup, count, capacity);
    // A group's fan has no cell for what does not fit, so it must hold all members. With a
    // capacity of 8, eight members stay a fan and nine become a grid; a folder's fan is shortened
    // in buildFolderCells() instead.
    if (isGroup && resolved == StackStyle::fan) {
        return capacity < count ? StackStyle::grid : StackStyle::fan;
    }
    // A menu is no panel style, so it falls back to the grid.
    return resolved == StackStyle::menu ? StackStyle::grid : resolved;
}

std::string StackPanelController::title() const {
    if (!item_) {
        return {};
    }
    const auto folderName = [&] {
        return path_.empty() ? FolderLister::displayName("")
                             : FolderLister::displayName(path_.back().filename().native());
    };
    if (item_->kind == DockItemKind::group) {
        if (path_.empty()) {
            return item_->name ? *item_->name : StringTables::lookup("Group");
        }
        return folderName();
    }
    // The item's own name stands for its top folder only. An item named Work that has been stepped
    // into at Old is titled Old.
    if (path_.size() >= 2 || !item_->name) {
        return folderName();
    }
    return *item_->name;
}

// Fills just the state, sandbox flag and name of a temporary presentation, so the spoken text
// comes from the same stateText() that a presentation offers.
void StackPanelController::announceState() {
    StackPresentation spoken;
    spoken.state = state_;
    spoken.sandboxed = host_ && host_->sandboxed();
    spoken.missingName = title();
    const auto text = spoken.stateText();
    // Loading is not spoken; receive() calls this again for a shown panel when the answer is
    // there.
    if (text && state_.kind != StackContentState::Kind::loading && host_) {
        host_->announce(*text);
    }
}

// ---- Content ----

void StackPanelController::startListing() {
    if (path_.empty() || !item_) {
        return;
    }
    // One listing runs per panel. A change reported by the watcher or a new level replaces the one
    // still running.
    if (listing_) {
        FolderLister::shared().cancel(*listing_);
        listing_.reset();
    }
    const bool group = item_->kind == DockItemKind::group;
    const Path url = path_.back();
    // A folder inside a group is sorted by name, ascending, whatever sort settings the group item
    // carries. Kind descriptions are requested only for a list or a sort by kind.
    FolderLister::Request request{.url = url,
                                  .sortKey = group ? StackSortKey::name : item_->effectiveSortKey(),
                                  .ascending = group || item_->effectiveSortAscending(),
                                  .wantsKind = item_->effectiveStackStyle() == StackStyle::list ||
                                               item_->effectiveSortKey() == StackSortKey::kind,
                                  .limit = listingLimit};
    // Watched from the moment the level is entered, so that a change made while the first
    // listing runs is not lost between the listing and its watch.
    if (watched_ != url) {
        // Reached only when the level has changed. A listing started by the watcher finds its
        // folder already watched and keeps that watcher running.
        watch();
    }
    const std::weak_ptr<StackPanelController> weakSelf = weak_from_this();
    const std::optional<RenderContext> context = context_;
    const Uuid itemID = item_->id;
    listing_ = FolderLister::shared().list(
        request, [weakSelf, url, context, itemID](const FolderListing &listing) {
            // The answer may come after the user has moved on. It is dropped if the controller is
            // gone, another level is shown, the request was cancelled or the item is no longer
            // shown in the context captured at the start.
            const auto self = weakSelf.lock();
            if (!self || self->path_.empty() || self->path_.back() != url ||
                !self->requestStillCurrent() ||
                (context && !self->host_->stillShows(*context, itemID))) {
                return;
            }
            self->receive(listing);
        });
}

// Stores an answer, rebuilds the cells, and then either shows the waiting panel or updates the
// shown one.
void StackPanelController::receive(const FolderListing &listing) {
    if (!item_) {
        return;
    }
    switch (listing.kind) {
    case FolderListing::Kind::entries:
        entries_ = listing.entries;
        broken_ = listing.broken;
        entryCount_ = static_cast<std::int64_t>(listing.entries.size());
        // The count of entries received, and only when the listing was cut short: a listing
        // truncated after 500 entries gives 500, a complete one gives nothing.
        truncatedAt_ = listing.truncated ? std::optional(entryCount_) : std::nullopt;
        state_ = entries_.empty() ? StackContentState::emptyFolder() : StackContentState::entries();
        // Only now is the real count known, so an automatic style is settled here and may differ
        // from the provisional one.
        style_ = resolvedStyle(item_->effectiveStackStyle(), entryCount_);
        listing_.reset();
        break;
    case FolderListing::Kind::unreadable:
        state_ = StackContentState::unreadable(listing.text);
        listing_.reset();
        break;
    case FolderListing::Kind::missing:
        state_ = StackContentState::missing();
        listing_.reset();
        break;
    case FolderListing::Kind::denied:
        state_ = StackContentState::denied();
        listing_.reset();
        break;
    // listing_ is kept in this case alone, so the running read can still be cancelled. A panel
    // that already shows entries and was only being read again keeps them.
    case FolderListing::Kind::timedOut:
        // The slow read may still answer; its entries then replace the placeholder.
        if (state_.kind == StackContentState::Kind::loading) {
            state_ = StackContentState::notResponding();
        }
        break;
    }
    // Needed after failures too: entries_ still holds the last good listing, and this call empties
    // the cells for any state other than entries.
    buildFolderCells();
    // A fan that waited opens here, also after a time-out, because notResponding is no longer
    // loading and has a message to show.
    if (isWaiting() && state_.kind != StackContentState::Kind::loading) {
        show();
    } else if (isShown()) {
        apply();
        // Highlights the first entry only if none is highlighted, so that reading a changed folder
        // again does not move the user's highlight.
        if (focus_ == StackFocus::keyboard && state_.kind == StackContentState::Kind::entries &&
            !entries().highlighted) {
            entries().highlight(0, true);
        }
        announceState();
    }
}

void StackPanelController::watch() {
    if (path_.empty()) {
        return;
    }
    if (watcher_) {
        watcher_->stop();
    }
    const std::weak_ptr<StackPanelController> weakSelf = weak_from_this();
    // Recorded before the watcher starts, so that startListing() sees this level as watched.
    watched_ = path_.back();
    // Each report reads the folder again from scratch. A folder that has vanished gets no special
    // treatment: the new listing finds that out and sets the state.
    watcher_ = FolderWatcher::start(path_.back(), watchDebounce, /*backsOff=*/false,
                                    [weakSelf](bool /*gone*/) {
                                        if (const auto self = weakSelf.lock()) {
                                            self->startListing();
                                        }
                                    });
}

// Works from the stored entries without reading the disk, so it can run again whenever only the
// style has changed.
void StackPanelController::buildFolderCells() {
    if (state_.kind != StackContentState::Kind::entries) {
        cells_.clear();
        return;
    }
    std::size_t shown = entries_.size();
    std::optional<std::int64_t> more;
    if (style_ == StackStyle::fan) {
        if (const auto g = geometry()) {
            const std::int64_t capacity =
                StackPanelGeometry::fanCapacity(g->anchor, g->edge, g->visible);
            // One place is kept for the Finder cell. With a capacity of 8, twenty entries give 7
            // cells and 13 more in Finder, while five entries give 5 and 0 more. Raising the
            // capacity to at least 2 leaves room for one entry and keeps a smaller number from
            // wrapping round in the cast to size_t.
            shown = std::min(entries_.size(),
                             static_cast<std::size_t>(std::max<std::int64_t>(capacity, 2) - 1));
            more = static_cast<std::int64_t>(entries_.size() - shown);
        }
    }
    cells_.clear();
    cells_.reserve(shown + 1);
    for (std::size_t i = 0; i < shown; ++i) {
        const StackEntry &entry = entries_[i];
        cells_.push_back(
            {.role = StackCell::Role::entry(),
             .title = entry.name,
             .url = Path(entry.path),
             .isFolder = entry.isFolder,
             .isApplication = entry.isApplication,
             .isAlias = entry.isAlias,
             .isBroken = broken_.count(entry.path) > 0,
             .secondary = style_ == StackStyle::list ? entry.kindDescription : std::nullopt,
             .modified = entry.dateModified});
    }
    // Set for any fan with a known geometry, even when every entry fits; the cell then reads Open
    // in Finder instead of giving a count.
    if (more) {
        cells_.push_back({.role = StackCell::Role::finder(*more),
                          .title = *more > 0 ? formatText("%d more in Finder", {*more})
                                             : StringTables::lookup("Open in Finder"),
                          .url = path_.empty() ? std::nullopt : std::optional(path_.back())});
    }
}

// Builds a group's cells straight from the item and its tile, with no listing, so count, state and
// style are settled when it returns.
void StackPanelController::refreshMembers() {
    if (!item_ || item_->kind != DockItemKind::group || !dockID_ || !host_) {
        return;
    }
    // Running members and badges come from the item's tile in the bar. Without a tile no member
    // counts as running and none has a badge.
    const Tile *tile = nullptr;
    const auto controller = host_->controller(*dockID_);
    if (controller) {
        for (const Tile &each : controller->barView().tiles) {
            if (each.source.item && each.source.item->id == item_->id) {
                tile = &each;
                break;
            }
        }
    }
    const std::vector<Tile::App> running = tile ? tile->runningMembers : std::vector<Tile::App>{};
    cells_.clear();
    for (const DockItem &member : item_->groupMembers()) {
        const std::optional<Path> url = host_->resolvedURL(member);
        const bool isApp = member.kind == DockItemKind::app;
        bool isRunning = false;
        if (isApp && !running.empty()) {
            isRunning = host_->runningAppAmong(member, url, running) != nullptr;
        }
        // Files and applications are checked on disk, but a running application is not marked as
        // broken even if its path cannot be found. Folder members are not checked here and never
        // marked.
        const bool isBroken = (member.kind == DockItemKind::file || (isApp && !isRunning)) &&
                              (!url || !fileExists(*url));
        std::string title = StackCell::memberTitle(member, url);
        std::optional<std::string> badge;
        if (tile) {
            if (const auto found = tile->memberBadges.find(member.id);
                found != tile->memberBadges.end()) {
                badge = found->second;
            }
        }
        cells_.push_back({.role = StackCell::Role::member(member.id),
                          .title = std::move(title),
                          .url = url,
                          .isFolder = member.kind == DockItemKind::folder,
                          .isApplication = isApp,
                          .isBroken = isBroken,
                          .isRunning = isRunning,
                          .badge = std::move(badge),
                          .icon = host_->memberIcon(member, url)});
    }
    entryCount_ = static_cast<std::int64_t>(cells_.size());
    state_ = cells_.empty() ? StackContentState::emptyGroup() : StackContentState::entries();
    style_ = resolvedStyle(item_->effectiveStackStyle(), entryCount_);
}

void StackPanelController::apply() {
    const auto g = geometry();
    const DockSettings *settings = host_ ? host_->settings() : nullptr;
    // Without a place to put it, the panel keeps its last frame and contents.
    if (!g || !settings || !item_) {
        return;
    }
    StackPresentation p;
    p.title = title();
    p.isGroup = item_->kind == DockItemKind::group;
    p.state = state_;
    p.cells = cells_;
    p.truncatedAt = truncatedAt_;
    p.canGoBack = belowTopLevel();
    p.edge = g->edge;
    p.appearance = settings->effectiveAppearance(dockID_).appearance;
    p.tint = item_->tint;
    p.sandboxed = host_->sandboxed();
    p.showsPreviews = settings->stackThumbnails && host_->thumbnailsAvailable();
    p.backingScale = g->backingScale;
    p.missingName = p.title;

    Rect frame;
    // A fan is laid out only for entries. While loading, or with a message to show, even the fan
    // style takes the ordinary panel below.
    const bool fan = state_.kind == StackContentState::Kind::entries && style_ == StackStyle::fan;
    if (fan) {
        const auto laid = StackPanelGeometry::fan(
            g->anchor, g->edge, static_cast<std::int64_t>(cells_.size()), g->visible);
        frame = laid.frame;
        const auto local = [&](std::vector<Rect> rects) {
            for (Rect &rect : rects) {
                // The geometry gives rectangles on the screen, but the view needs them relative to
                // the window: with the frame at 100, 50, a row at 110, 90 becomes 10, 40.
                rect.origin = {rect.minX() - frame.minX(), rect.minY() - frame.minY()};
            }
            return rects;
        };
        p.mode = StackLayoutMode::fan(local(laid.rows), local(laid.icons), laid.labelsOnLeft);
        p.notch = 40;
    } else {
        if (style_ == StackStyle::list) {
            p.mode = StackLayoutMode::list();
        } else {
            p.mode = StackLayoutMode::grid(
                StackMetrics::gridColumns(static_cast<std::int64_t>(cells_.size()),
                                          settings->stackIconSize, g->visible.width() - 16),
                settings->stackIconSize);
        }
        // p must already hold its cells, state and mode at this point, because its own
        // contentSize() gives the size to place.
        const auto placement = StackPanelGeometry::panel(g->anchor, g->edge, p.contentSize(),
                                                         g->visible, /*cornerRadius=*/12);
        frame = placement.frame;
        // The arrow is drawn in the strip toward the tile.
        switch (g->edge) {
        case DockEdge::bottom:
            // The strip lies on the side of the dock and y grows upward on screen, so the origin
            // moves down as the height grows. With a depth of 10, a frame at y 90 of height 300
            // becomes y 80 and height 310, and its top edge stays put.
            frame.origin.y -= arrowDepth;
            frame.size.height += arrowDepth;
            break;
        case DockEdge::top:
            // The tile is above, so growing the height alone extends the frame toward it; the
            // right edge works the same way with the width.
            frame.size.height += arrowDepth;
            break;
        case DockEdge::left:
            frame.origin.x -= arrowDepth;
            frame.size.width += arrowDepth;
            break;
        case DockEdge::right:
            frame.size.width += arrowDepth;
            break;
        }
        placementNotch_ = placement.notch;
        p.notch = placement.notch;
    }
    platform::Window &window = panel().window();
    window.setHasShadow(!fan);
    if (window.frame() != frame) {
        window.setFrame(frame, false);
    }
    StackContentView &view = content();
    view.setFrame({{0, 0}, frame.size});
    // Copied before the move in the next line, after which p must not be read.
    shown_ = p;
    view.show(std::move(p));
}

// ---- Drags and menus of entries ----

void StackPanelController::entryDragBegan() {
    // Repeated calls count once, so the single -1 sent by entryDragEnded() balances them.
    if (dragging_) {
        return;
    }
    dragging_ = true;
    if (internalDrag_) {
        internalDrag_(1);
    }
}

// Setting a cell starts the drag's bookkeeping and setting none ends it, so the cell and the count
// change together.
void StackPanelController::setDraggedCell(std::optional<StackCell> cell) {
    draggedCell_ = std::move(cell);
    if (draggedCell_) {
        entryDragBegan();
    } else {
        entryDragEnded();
    }
}

std::optional<platform::PasteboardItem>
StackPanelController::pasteboardWriter(const StackCell &cell) const {
    if (!item_ || !dockID_) {
        return std::nullopt;
    }
    // A member carries its own ID, its group and its dock, by which acceptDrop() can tell a
    // reorder from an addition. An entry carries just its file URL, and the Finder cell cannot be
    // dragged.
    switch (cell.role.kind) {
    case StackCell::Role::Kind::member:
        return DragPayload{.dockID = *dockID_,
                           .itemID = cell.role.memberID,
                           .path = cell.url ? std::optional(cell.url->native()) : std::nullopt,
                           .groupID = item_->id,
                           .source = contentContext()}
            .pasteboardItem();
    case StackCell::Role::Kind::finder:
        return std::nullopt;
    case StackCell::Role::Kind::entry:
        break;
    }
    return cell.url ? std::optional(platform::PasteboardItem::url(Url::fileURL(cell.url->native())))
                    : std::nullopt;
}

unsigned StackPanelController::sourceOperationMask(bool withinApplication) const {
    if (!draggedCell_) {
        return DragOperation::none;
    }
    // Members can be dropped only within the application, because elsewhere their payload offers
    // no operation.
    if (draggedCell_->role.kind == StackCell::Role::Kind::member) {
        return withinApplication ? DragOperation::copy | DragOperation::move : DragOperation::none;
    }
    // Within the application an entry is offered for copy or link, not for move. Move is offered
    // only outside, and only when the host allows drags out of panels.
    if (withinApplication) {
        return DragOperation::copy | DragOperation::link;
    }
    if (!host_ || !host_->dragOutOfPanelsAvailable()) {
        return DragOperation::none;
    }
    return DragOperation::copy | DragOperation::link | DragOperation::generic | DragOperation::move;
}

void StackPanelController::dragEnded(Point screen, unsigned operation, bool cancelled) {
    // Copied first, since the next line clears it. The drag's bookkeeping then ends even when the
    // drag was cancelled or the panel has closed.
    const std::optional<StackCell> cell = draggedCell_;
    setDraggedCell(std::nullopt);
    payloads_.reset();
    if (!cell || !item_ || !dockID_ || cancelled) {
        return;
    }
    const bool inside = panel_ && panel_->window().frame().contains(screen);
    switch (cell->role.kind) {
    case StackCell::Role::Kind::member:
        // A member leaves the group only when three things hold: nothing took the drop, it ended
        // outside the panel, and it was farther than dockSlack from every dock. Dropped just
        // beside a dock, it stays.
        if (operation == DragOperation::none && !inside && host_ &&
            !host_->isInsideAnyDock(screen, dockSlack)) {
            const Uuid memberID = cell->role.memberID;
            const Uuid groupID = item_->id;
            host_->change(contentContext(), *dockID_, [memberID, groupID](DockLayout &layout) {
                layout.removeMember(memberID, groupID);
            });
        }
        break;
    case StackCell::Role::Kind::entry:
        // An entry taken elsewhere closes the panel; one dropped inside the panel, or taken by
        // nothing, leaves it open.
        if (operation != DragOperation::none && !inside) {
            close(StackDismissReason::dragEnded);
        }
        break;
    case StackCell::Role::Kind::finder:
        break;
    }
}

StackPanelController::DropAnswer
StackPanelController::validateDrop(const platform::Pasteboard &pasteboard, bool fromThisProcess,
                                   const StackCell *cell, std::int64_t /*gap*/, unsigned mask) {
    if (!item_) {
        return {};
    }
    // At the top of a group a drop adds or moves members. In a folder, including one inside a
    // group, it acts on files, which is handled further down.
    if (item_->kind == DockItemKind::group && path_.empty()) {
        unsigned operation = DragOperation::none;
        if (const DragPayload *payload = payloads_.payload(pasteboard, fromThisProcess)) {
            // Move is preferred. Copy is accepted only for a payload from outside this group, so a
            // member of the group can be moved within it but not copied into it.
            if (mask & DragOperation::move) {
                operation = DragOperation::move;
            } else if (payload->groupID != item_->id && (mask & DragOperation::copy)) {
                operation = DragOperation::copy;
            }
        } else if (!DockBarView::fileURLs(pasteboard).empty()) {
            // The first operation the source allows is taken, in this order: a mask of generic and
            // link gives generic.
            for (const unsigned each :
                 {DragOperation::copy, DragOperation::generic, DragOperation::link}) {
                if (mask & each) {
                    operation = each;
                    break;
                }
            }
        }
        return operation == DragOperation::none ? DropAnswer{} : DropAnswer{operation, false, true};
    }
    const std::vector<Path> files = DockBarView::fileURLs(pasteboard);
    if (files.empty() || path_.empty() || !dropActions.plan) {
        return {};
    }
    // Only a folder entry takes the drop itself. Over any other cell, or between cells, the files
    // go to the folder being shown.
    const bool intoCell = cell && cell->role.kind == StackCell::Role::Kind::entry && cell->isFolder;
    const Path destination = intoCell && cell->url ? *cell->url : path_.back();
    const unsigned operation = dropActions.plan(files, destination, mask, pasteboard);
    return {operation, intoCell && operation != DragOperation::none, false};
}

bool StackPanelController::acceptDrop(const platform::Pasteboard &pasteboard, bool fromThisProcess,
                                      const StackCell *cell, std::int64_t gap, unsigned mask) {
    if (!item_ || !dockID_) {
        return false;
    }
    // The rules are applied again at the drop, so a result from an earlier hover is not relied on.
    const DropAnswer answer = validateDrop(pasteboard, fromThisProcess, cell, gap, mask);
    if (answer.operation == DragOperation::none) {
        return false;
    }
    const Uuid groupID = item_->id;
    const Uuid dockID = *dockID_;
    if (item_->kind == DockItemKind::group && path_.empty()) {
        if (const DragPayload *payload = payloads_.payload(pasteboard, fromThisProcess)) {
            // A payload from this very group is a reorder: the member moves to the gap within the
            // group instead of being added a second time.
            if (payload->groupID == groupID && payload->itemID) {
                const Uuid memberID = *payload->itemID;
                return host_ && host_->change(contentContext(), dockID,
                                              [memberID, groupID, gap](DockLayout &layout) {
                                                  layout.moveMember(memberID, groupID, gap);
                                              });
            }
            // The last argument is true when the source does not allow a move, so the payload is
            // then added as a copy.
            return dropActions.addPayload &&
                   dropActions.addPayload(*payload, groupID, dockID, gap, contentContext(),
                                          (mask & DragOperation::move) == 0);
        }
        return dropActions.addFiles && dropActions.addFiles(DockBarView::fileURLs(pasteboard),
                                                            groupID, dockID, gap, contentContext());
    }
    if (path_.empty() || !dropActions.dropFiles) {
        return false;
    }
    const bool into = answer.intoCell && cell != nullptr;
    const Path destination = into && cell->url ? *cell->url : path_.back();
    // The name goes with the destination: the title of the folder entry that was hit, or the
    // panel's own title.
    const std::string name = into ? cell->title : title();
    return dropActions.dropFiles(DockBarView::fileURLs(pasteboard), destination, name, dockID, mask,
                                 pasteboard);
}

// Called from the end of a drag, from cleanUp() and from the destructor; the flag lets just the
// first of them send the -1.
void StackPanelController::entryDragEnded() {
    if (!dragging_) {
        return;
    }
    dragging_ = false;
    if (internalDrag_) {
        internalDrag_(-1);
    }
}

void StackPanelController::menuBegan() {
    menuIsOpen_ = true;
    // A second call while the token is held pushes nothing, so one menuEnded() is enough to
    // restore the focus.
    if (!menuToken_ && keyFocus_) {
        menuToken_ = keyFocus_->push("menu");
    }
}

// Does nothing harmful when no menu was open: without a token there is nothing to pop, which lets
// the destructor call it unconditionally.
void StackPanelController::menuEnded() {
    menuIsOpen_ = false;
    if (menuToken_ && keyFocus_) {
        keyFocus_->pop(*menuToken_);
        menuToken_.reset();
    }
}

} // namespace moorlane
