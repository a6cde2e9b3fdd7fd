/*
 * Connects the stack panel, the icons of stack tiles and file drops into folders to the dock host.
 * start obtains the host, builds the panel and hands out callbacks that reach the feature through
 * a weak pointer; host_ then doubles as the sign that the feature is running, and shutdown clears
 * it last. A click passes through mouseDown, which may close the panel and note a toggle to
 * swallow, and then through activate, which opens a menu or the panel. A file drop is planned by
 * planJobs, carried out by FileDropWorker and ends in report.
 */
#include "Moorlane/stacks/StacksFeature.h"

#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/keyboard/PresentationRequest.h"
#include "Moorlane/kit/BarInteraction.h"
#include "Moorlane/stackpanel/StackPanelController.h"
#include "Moorlane/stacks/FolderLister.h"
#include "Moorlane/stacks/StackEditorRequest.h"
#include "Moorlane/stacks/StackIconProvider.h"
#include "Moorlane/stacks/StackSections.h"
#include "Moorlane/stacks/ThumbnailLoader.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/support/StringTables.h"
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "foundation/TextHygiene.h"
#include "platform/Platform.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Files.h"
#include "platform/runtime/Clock.h"

#include <algorithm>

namespace moorlane {

namespace {

// The separator goes between parts only: "a" and "b" with ", " give "a, b", a single part comes
// back unchanged, and an empty list gives an empty text.
std::string joined(const std::vector<std::string> &parts, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += parts[i];
    }
    return text;
}

// The result points into the vector passed in, so it holds only while that vector lives and is not
// changed. An id that is not in the list gives null.
const DockItem *stacksItemWithID(const std::vector<DockItem> &items, const Uuid &id) {
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const DockItem &item) { return item.id == id; });
    return found == items.end() ? nullptr : &*found;
}

} // namespace

StacksFeature::StacksFeature(StacksHostFactory makeHost) : makeHost_(std::move(makeHost)) {}

// Without a factory, or when the factory returns no host, this returns before the panel exists.
// Methods that need the host test host_ and do nothing then, and those that use the panel test
// that pointer as well.
void StacksFeature::start(const std::shared_ptr<DockManager> &manager) {
    if (!makeHost_) {
        return;
    }
    host_ = makeHost_(manager);
    if (!host_) {
        return;
    }
    // The callbacks below may be called after the feature is gone. Each one locks this weak
    // pointer first and then does nothing, or answers false or DragOperation::none.
    const std::weak_ptr<StacksFeature *> weakSelf = self_;
    std::weak_ptr<StacksHost> weakHost = host_;
    // The drag callback captures the host weakly, so the panel's copy of it does not keep the host
    // alive by itself.
    panel = std::make_shared<StackPanelController>(host_, host_->keyFocus(), [weakHost](int delta) {
        if (const auto host = weakHost.lock()) {
            host->changeInternalDrag(delta);
        }
    });
    // Remembers which tile's panel was closed by a click outside and when. mouseDown compares this
    // with its own click, since the same click may have landed on that very tile.
    panel->onClosedByClickOutside = [weakSelf](const Uuid &item, double at) {
        if (const auto self = weakSelf.lock()) {
            (*self)->lastClosed_ = LastClosed{item, at};
        }
    };
    panel->openInFinder = [weakSelf](const Path &folder) {
        if (const auto self = weakSelf.lock()) {
            (*self)->openInFinder(folder);
        }
    };
    panel->editGroup = [weakSelf](const DockItem &group, const Uuid &dockID,
                                  const std::optional<ContentContext> &context) {
        if (const auto self = weakSelf.lock()) {
            (*self)->editGroup(group.id, dockID, context);
        }
    };
    panel->revealInFinder = [weakSelf](const Path &file) {
        if (const auto self = weakSelf.lock()) {
            (*self)->revealInFinder(file);
        }
    };
    panel->launchApplication = [weakSelf](const Path &application, const std::string &title,
                                          const Uuid &dockID) {
        if (const auto self = weakSelf.lock()) {
            (*self)->launchApplication(application, title, dockID);
        }
    };
    panel->activateMember = [weakSelf](const DockItem &member, const DockItem &group,
                                       const Uuid &dockID,
                                       const std::optional<ContentContext> &context) {
        if (const auto self = weakSelf.lock()) {
            (*self)->activateMember(member, group.id, dockID, context);
        }
    };
    panel->dropActions.plan = [weakSelf](const std::vector<Path> &files, const Path &folder,
                                         unsigned mask, const platform::Pasteboard &pasteboard) {
        // Only the operation of the plan is passed on. A feature that is gone answers none, which
        // refuses the drop.
        const auto self = weakSelf.lock();
        return self ? (*self)->plan(files, folder, mask, pasteboard).operation
                    : DragOperation::none;
    };
    panel->dropActions.dropFiles =
        [weakSelf](const std::vector<Path> &files, const Path &folder, const std::string &name,
                   const Uuid &dockID, unsigned mask, const platform::Pasteboard &pasteboard) {
            const auto self = weakSelf.lock();
            // The empty text is the tile identity: a drop inside the panel has no tile to mark as
            // busy, so dropFiles leaves out both setBusy calls.
            return self && (*self)->dropFiles(files, folder, name, dockID, "", mask, pasteboard);
        };
    panel->dropActions.addPayload =
        [weakSelf](const DragPayload &payload, const Uuid &groupID, const Uuid &dockID,
                   std::int64_t gap, const std::optional<ContentContext> &context, bool copy) {
            const auto self = weakSelf.lock();
            return self && (*self)->add(payload, groupID, dockID, gap, context, copy);
        };
    panel->dropActions.addFiles = [weakSelf](const std::vector<Path> &files, const Uuid &groupID,
                                             const Uuid &dockID, std::int64_t gap,
                                             const std::optional<ContentContext> &context) {
        const auto self = weakSelf.lock();
        return self && (*self)->add(files, groupID, dockID, gap, context);
    };
    host_->installActivators(
        [weakSelf](const Tile &tile, const Uuid &dockID, const ActivationContext &context) {
            const auto self = weakSelf.lock();
            return self && (*self)->activate(tile, dockID, context);
        },
        [weakSelf](const DockItem &group, const Uuid &dockID) {
            const auto self = weakSelf.lock();
            return self && (*self)->openBundle(group, dockID);
        });
    // A platform without system events is accepted; the panel then simply does not close when the
    // active space changes.
    if (platform::SystemEvents *events = platform::Platform::current().systemEvents.get()) {
        spaceChanges_ =
            events->subscribe(platform::SystemEvent::activeSpaceChanged,
                              [weakSelf](const platform::SystemEventInfo &) {
                                  if (const auto self = weakSelf.lock()) {
                                      (*self)->closePanel(StackDismissReason::dockChanged);
                                  }
                              });
    }
    StackSections::registerSections();
    // The provider needs its host before the first sync, because without one it composes no
    // pictures and asks for no rebuild.
    StackIconProvider::shared().setHost(host_);
    if (const DockSettings *settings = host_->settings()) {
        syncStackIcons(*settings);
    }
}

// A second call, or one after a start that got no host, returns at once. The notice, the panel and
// the activators are dealt with while host_ is still set; it is released last, and from then on
// the guards in the other methods stop them.
void StacksFeature::shutdown() {
    if (!host_) {
        return;
    }
    dismissPinNotice();
    closePanel(StackDismissReason::dockChanged);
    spaceChanges_ = {};
    StackIconProvider::shared().stop();
    // An empty weak pointer takes the host away from the shared provider, which lives on after
    // this feature stops.
    StackIconProvider::shared().setHost({});
    host_->installActivators(nullptr, nullptr);
    host_.reset();
}

void StacksFeature::closePanel(StackDismissReason reason) {
    if (panel) {
        panel->close(reason);
    }
}

// Seconds for measuring spans, not a time of day: the clock is monotonic, so setting the system
// time does not disturb the comparison in mouseDown. Without a clock the result is 0.
double StacksFeature::now() const {
    platform::Clock *clock = platform::Platform::current().clock.get();
    return clock ? clock->monotonic() : 0;
}

void StacksFeature::displaysChanged(const std::vector<DisplayInfo> & /*displays*/) {
    closePanel(StackDismissReason::dockChanged);
}

// Carries renewed bookmarks into the settings. The renewals are taken before the guard, so a tick
// without a host or settings uses them up as well.
void StacksFeature::tick(double /*now*/) {
    BookmarkResolver::Renewals renewed = BookmarkResolver::takeRenewed();
    // Renewals taken after shutdown are dropped with the map.
    const DockSettings *settings = host_ ? host_->settings() : nullptr;
    if (renewed.empty() || !settings) {
        return;
    }
    // The settings are rebuilt as a copy, with an old bookmark replaced by the one it maps to. The
    // lambda returns an item in each case, so none is filtered out; items without a renewed
    // bookmark pass through as they were.
    DockSettings updated = settings->compactMapAllItems([&](DockItem item) {
        if (item.bookmark) {
            if (const auto fresh = renewed.find(*item.bookmark); fresh != renewed.end()) {
                item.bookmark = fresh->second;
            }
        }
        return std::optional<DockItem>(std::move(item));
    });
    updated.normalize();
    host_->applyAutomatic(updated);
}

// Runs before the click activates its tile and decides whether that activation may open the panel
// again. Pressing on the tile whose panel is open closes it and notes the tile in
// suppressedToggle_; activate then swallows that one toggle. Pressing elsewhere closes the panel
// and suppresses nothing. Both paths return false.
bool StacksFeature::mouseDown(const BarInteraction &interaction) {
    // Cleared on each press, so a suppression that no activation used up cannot swallow a later
    // click.
    suppressedToggle_.reset();
    if (!panel) {
        lastClosed_.reset();
        return false;
    }
    std::optional<Uuid> tileID;
    if (interaction.tile && interaction.tile->source.item) {
        tileID = interaction.tile->source.item->id;
    }
    // A panel that is still waiting to appear counts as open, so a second press on its tile
    // cancels it.
    if (panel->isShown() || panel->isWaiting()) {
        const std::optional<Uuid> openID =
            panel->item() ? std::optional<Uuid>(panel->item()->id) : std::nullopt;
        const bool same = tileID == openID;
        panel->close(same ? StackDismissReason::toggled : StackDismissReason::clickedOutside);
        // The extra test of tileID matters when the press hit no tile and the panel has no item:
        // two empty optionals compare equal, yet there is no tile to suppress.
        if (same && tileID) {
            suppressedToggle_ = tileID;
        }
    } else if (lastClosed_ && tileID && *tileID == lastClosed_->item &&
               now() - lastClosed_->at < reopenDelay) {
        // The panel closed itself on this very click, which landed on its own tile.
        suppressedToggle_ = tileID;
    }
    // The record serves one press only. Left in place, it could match another press on the same
    // tile within reopenDelay.
    lastClosed_.reset();
    return false;
}

// A panel whose focus is drag was opened by a drag resting on its tile and has to stay open as a
// target. One opened by pointer or keyboard closes when a drag begins.
void StacksFeature::dragBegan(const Uuid & /*dockID*/) {
    if (panel && panel->focus() != StackFocus::drag) {
        panel->close(StackDismissReason::dragEnded);
    }
}

// Returning true means the activation is dealt with, even if nothing opened; false leaves tiles
// that are neither folder nor group, and calls without host, settings or panel, to the caller.
bool StacksFeature::activate(const Tile &tile, const Uuid &dockID,
                             const ActivationContext &context) {
    if (!host_ || !host_->settings() || !panel || !tile.source.item) {
        return false;
    }
    const DockItem &item = *tile.source.item;
    if (item.kind != DockItemKind::folder && item.kind != DockItemKind::group) {
        return false;
    }
    // The press that led here already closed this tile's panel. The note is used up and the toggle
    // skipped, since toggling now would open the panel again. An empty optional equals no id.
    if (suppressedToggle_ == item.id) {
        suppressedToggle_.reset();
        return true;
    }
    using Source = ActivationContext::Source;
    const bool menuStyle = item.stackStyle == StackStyle::menu;
    // Groups and menu-style tiles do not open for a drag. The drop is reported as handled before
    // the interceptor or a menu comes into play.
    if (context.source == Source::drop && (item.kind == DockItemKind::group || menuStyle)) {
        return true;
    }
    if (host_->intercepts("activate:" + std::string(rawValue(item.kind)) + ":" + tile.title)) {
        return true;
    }
    if (menuStyle) {
        if (item.kind == DockItemKind::group) {
            host_->presentGroupMenu(item, dockID, context);
        } else if (tile.url) {
            host_->presentFolderMenu(*tile.url, context);
        }
        return true;
    }
    // Only keyboard activation asks the host for a presentation request; a click passes null, and
    // a drop opens the panel without one.
    const std::shared_ptr<PresentationRequest> presentation =
        context.source == Source::keyboard ? host_->presentationRequest(item, dockID) : nullptr;
    switch (context.source) {
    case Source::click:
        panel->toggle(item, dockID, StackFocus::pointer, presentation);
        break;
    case Source::keyboard:
        panel->toggle(item, dockID, StackFocus::keyboard, presentation);
        break;
    case Source::drop:
        // Uses open rather than toggle, because a drag may activate the same tile repeatedly. When
        // the panel already shows this item it is left as it is; a toggle would close it under the
        // drag.
        if (panel->openItemID() != item.id) {
            panel->open(item, dockID, StackFocus::drag, nullptr);
        }
        break;
    }
    return true;
}

// Sorts the group's app members into all of them and those not running. The pointers refer to the
// group's own members, so the group must outlive the result. The running apps are read once, so
// the members are judged against one list.
StacksFeature::Applications StacksFeature::applications(const DockItem &group) const {
    Applications found;
    const std::vector<Tile::App> running = host_->runningApps();
    for (const DockItem &member : group.groupMembers()) {
        if (member.kind != DockItemKind::app) {
            continue;
        }
        found.all.push_back(&member);
        if (!host_->runningAppAmong(member, host_->resolvedURL(member), running)) {
            found.newcomers.push_back(&member);
        }
    }
    return found;
}

// Launches all app members, running ones included, but asks by the number of newcomers. With five
// apps of which three run, newcomers is 2 and that is compared with openAllWithoutAsking, while
// launch is called five times. False means there were no apps, the user declined, or no launch
// succeeded.
bool StacksFeature::openBundle(const DockItem &group, const Uuid &dockID) {
    if (!host_ || !host_->settings()) {
        return false;
    }
    const Applications members = applications(group);
    if (members.all.empty()) {
        return false;
    }
    const auto newcomers = static_cast<std::int64_t>(members.newcomers.size());
    if (newcomers > openAllWithoutAsking && !host_->confirmOpenAll(newcomers)) {
        return false;
    }
    bool launched = false;
    for (const DockItem *member : members.all) {
        // The launch stands left of the ||, so it is called for each member. With the operands
        // swapped, the first success would skip the remaining launches.
        launched = host_->launch(tile(*member, std::nullopt), dockID, false) || launched;
    }
    return launched;
}

// Differs from openBundle in launching the newcomers only: with five apps of which three run, two
// are launched. When all are running it returns without asking.
void StacksFeature::openAll(const DockItem &group, const Uuid &dockID) {
    if (!host_ || !host_->settings()) {
        return;
    }
    const Applications members = applications(group);
    const auto newcomers = static_cast<std::int64_t>(members.newcomers.size());
    if (newcomers == 0 || (newcomers > openAllWithoutAsking && !host_->confirmOpenAll(newcomers))) {
        return;
    }
    for (const DockItem *member : members.newcomers) {
        host_->launch(tile(*member, std::nullopt), dockID, false);
    }
}

bool StacksFeature::canQuitApps() const {
    return host_ && host_->settings() && host_->canQuitOtherApps();
}

// Asks the members' running apps to quit, matched against one list read beforehand. Members that
// are not running are passed over.
void StacksFeature::quitAll(const DockItem &group) {
    if (!canQuitApps()) {
        return;
    }
    const std::vector<Tile::App> running = host_->runningApps();
    for (const DockItem &member : group.groupMembers()) {
        if (member.kind != DockItemKind::app) {
            continue;
        }
        const Tile::App app = host_->runningAppAmong(member, host_->resolvedURL(member), running);
        // Finder is left running. An app without a bundle identifier does not equal this value and
        // is therefore not skipped here.
        if (!app || app->bundleID() == std::optional<std::string>("com.apple.finder")) {
            continue;
        }
        // Asked per member, so an intercepted quit skips that one app and the loop goes on with
        // the next.
        if (host_->intercepts("quit:" + member.name.value_or(""))) {
            continue;
        }
        host_->quit(app);
    }
}

// Activates a group member as if it were a tile of its own, then stores the place where it was
// found if that differs from the saved path.
void StacksFeature::activateMember(const DockItem &member, const Uuid &groupID, const Uuid &dockID,
                                   const std::optional<ContentContext> &context) {
    if (!host_ || !host_->settings()) {
        return;
    }
    const auto controller = host_->controller(dockID);
    if (!controller) {
        return;
    }
    const Tile memberTile = tile(member, std::nullopt);
    Rect rect{};
    const DockBarView &bar = controller->barView();
    const std::vector<Rect> rects = bar.tileViewRects();
    // A member has no tile in the bar, so the rectangle of its group's tile stands in for it. An
    // empty rectangle is passed if the group is not in the bar or has no rectangle at its index.
    for (std::size_t i = 0; i < bar.tiles.size(); ++i) {
        const Uuid *id = bar.tiles[i].source.itemID();
        if (id && *id == groupID) {
            rect = i < rects.size() ? rects[i] : Rect{};
            break;
        }
    }
    // The path is written only after a successful activation of a member that has a URL and is not
    // missing, so a failed lookup does not overwrite the saved path.
    if (!host_->activate(memberTile, dockID, rect) || !memberTile.url || memberTile.isMissing) {
        return;
    }
    // A member found through its bookmark or bundle identifier at a new place keeps that place.
    const std::string path = memberTile.url->lexically_normal().native();
    // Nothing is written when the path is unchanged, which spares a settings change on each
    // activation, or when the dock is mirroring.
    if ((member.path && *member.path == path) || host_->isMirroring(dockID)) {
        return;
    }
    const Uuid memberID = member.id;
    // The layout to change is the caller's context if given, else the content the dock now
    // renders, else none.
    const std::optional<ContentContext> list =
        context                        ? context
        : host_->renderContext(dockID) ? std::optional(host_->renderContext(dockID)->content)
                                       : std::nullopt;
    // The id and path are captured by value, and the member is looked up again in the layout
    // handed in, because the reference passed to this method belongs to another copy. For example,
    // a member saved as /Applications/A.app and found at /Applications/Tools/A.app gets the second
    // path. The search ends at the first match.
    host_->change(list, dockID, [memberID, path](DockLayout &layout) {
        for (DockItem &item : layout.items) {
            if (item.kind != DockItemKind::group || !item.members) {
                continue;
            }
            for (DockItem &each : *item.members) {
                if (each.id == memberID) {
                    each.path = path;
                    return;
                }
            }
        }
    });
}

// Builds a temporary app item just for this launch; it is not added to any dock.
void StacksFeature::launchApplication(const Path &application, const std::string &title,
                                      const Uuid &dockID) {
    if (!host_ || !host_->settings()) {
        return;
    }
    const DockItem item = DockItem::app(application.native(), std::nullopt, title);
    host_->launch(tile(item, title), dockID, false);
}

void StacksFeature::openInFinder(const Path &folder) {
    if (!host_) {
        return;
    }
    if (host_->intercepts("open-in-finder:" + folder.filename().native())) {
        return;
    }
    // The disk is looked at only after opening has failed, to choose between two messages: the
    // folder exists but could not be opened, or it cannot be found. If the facts cannot be read,
    // exists stays false and the second message is used.
    if (host_->openURL(folder)) {
        return;
    }
    const std::string name = FolderLister::displayName(folder.filename().native());
    bool exists = false;
    if (platform::Files *files = platform::Platform::current().files.get()) {
        const auto facts = files->facts(folder);
        exists = facts.ok() && facts->exists;
    }
    host_->report(exists ? formatText("Finder could not open “%@”.", {name})
                         : formatText("“%@” can’t be found. The folder was moved, renamed or "
                                      "deleted, or its disk is not connected.",
                                      {name}),
                  std::nullopt, true);
}

// The request is filed before the settings window is asked to show, so it is already waiting when
// the window comes up. Without a host the request is still filed, but no window is shown.
void StacksFeature::editGroup(const Uuid &groupID, const Uuid &dockID,
                              const std::optional<ContentContext> &context) {
    if (host_ && host_->intercepts("edit-group:" + groupID.text())) {
        return;
    }
    std::optional<ContentContext> in = context;
    if (!in && host_) {
        if (const auto shown = host_->renderContext(dockID)) {
            in = shown->content;
        }
    }
    StackEditorRequest::shared().request(groupID, dockID, in);
    if (host_) {
        host_->showSettings(dockID);
    }
}

void StacksFeature::revealInFinder(const Path &file) {
    if (host_ && !host_->intercepts("show-in-finder:" + file.filename().native())) {
        host_->revealInFileViewer(file);
    }
}

// Builds a tile for an item that has none in the bar. The title is the one given, else the item's
// name, else the file name without its extension: /Applications/Notes.app gives "Notes". If all
// three are lacking it stays empty.
Tile StacksFeature::tile(const DockItem &item, const std::optional<std::string> &title) const {
    Tile made{.source = Tile::Source::ofItem(item)};
    const std::optional<Path> url = host_ ? host_->resolvedURL(item) : std::nullopt;
    if (title) {
        made.title = *title;
    } else if (item.name) {
        made.title = *item.name;
    } else if (url) {
        made.title = TextHygiene::display(url->stem().native());
    }
    made.url = url;
    made.runningApp = host_ ? host_->runningAppAmong(item, url, host_->runningApps()) : nullptr;
    made.iconKey = url ? url->native() : std::string();
    // A running app is not checked on disk and isMissing is left alone. For the rest, an
    // unresolved URL, unreadable facts or a platform without files all count as missing.
    if (!made.runningApp) {
        bool exists = false;
        if (url) {
            if (platform::Files *files = platform::Platform::current().files.get()) {
                const auto facts = files->facts(*url);
                exists = facts.ok() && facts->exists;
            }
        }
        made.isMissing = !exists;
    }
    return made;
}

// The cached images are cleared before the icons are synced, so the sync works with an empty cache
// and the new setting.
void StacksFeature::settingsChanged(const DockSettings &from, const DockSettings &to) {
    if (!host_) {
        return;
    }
    // A notice offers to undo its own change only while nothing else has changed.
    if (pinNotice_ && !(*pinNotice_->after == to)) {
        dismissPinNotice();
    }
    // Pictures made with the other setting must not be shown again from the cache.
    if (from.stackThumbnails != to.stackThumbnails) {
        ThumbnailLoader::shared().removeAllImages();
    }
    syncStackIcons(to);
}

// The icons are synced first, and then the panel is told that the bar with its tile was rebuilt.
void StacksFeature::barConfigured(const Uuid &dockID, const std::vector<Tile> & /*tiles*/) {
    if (const DockSettings *settings = host_ ? host_->settings() : nullptr) {
        syncStackIcons(*settings);
    }
    if (panel) {
        panel->barRebuilt(dockID);
    }
}

// Uses host_ without a test; callers must make sure it is set.
void StacksFeature::syncStackIcons(const DockSettings &settings) {
    StackIconProvider::shared().sync(host_->visibleTabContexts(), settings);
}

// Finds the item a drag stands for. An item id is looked up in the source layout, or inside the
// named group if there is a group id; a path is used only when there is no item id, and makes a
// new item. The result is a copy, so later changes to the settings do not affect it.
std::optional<DockItem> StacksFeature::draggedItem(const DragPayload &payload,
                                                   const DockSettings &settings) {
    const DockLayout *list = nullptr;
    if (payload.source) {
        try {
            list = &settings.layout(*payload.source);
        } catch (const TabError &) {
            // The tab the drag came from may have gone in the meantime; the drag then stands for
            // nothing.
            return std::nullopt;
        }
    } else {
        list = &settings.layout(payload.dockID);
    }
    if (payload.itemID) {
        if (!payload.groupID) {
            const DockItem *item = stacksItemWithID(list->items, *payload.itemID);
            return item ? std::optional<DockItem>(*item) : std::nullopt;
        }
        const DockItem *group = stacksItemWithID(list->items, *payload.groupID);
        // An id that now belongs to something other than a group yields no item.
        if (group == nullptr || group->kind != DockItemKind::group) {
            return std::nullopt;
        }
        const DockItem *member = stacksItemWithID(group->groupMembers(), *payload.itemID);
        return member ? std::optional<DockItem>(*member) : std::nullopt;
    }
    if (payload.path) {
        return ItemFactory::item(*payload.path);
    }
    return std::nullopt;
}

bool StacksFeature::FileDropJobs::movesAll() const {
    // The test for empty is needed because all_of is true for an empty range; a refused drop would
    // otherwise count as a move.
    return !jobs.empty() && std::all_of(jobs.begin(), jobs.end(), [](const auto &job) {
        return job.action == FileDropPlanner::Action::move;
    });
}

// Translates the three modifiers the planner knows; other held keys are left out.
FileDropPlanner::Modifiers StacksFeature::plannerModifiers(platform::ModifierFlags held) {
    FileDropPlanner::Modifiers modifiers;
    if (held.contains(platform::Modifier::option)) {
        modifiers = modifiers | FileDropPlanner::Modifiers::option;
    }
    if (held.contains(platform::Modifier::command)) {
        modifiers = modifiers | FileDropPlanner::Modifiers::command;
    }
    if (held.contains(platform::Modifier::control)) {
        modifiers = modifiers | FileDropPlanner::Modifiers::control;
    }
    return modifiers;
}

// Decides for each file whether it is moved, copied or otherwise handled, and which single
// operation the drag shows. A default result, with no jobs, means the drop is refused. Both plan,
// which only previews, and dropFiles come through here, so the two follow the same rules.
StacksFeature::FileDropJobs StacksFeature::planJobs(const std::vector<Path> &files,
                                                    const Path &folder, unsigned mask,
                                                    const platform::Pasteboard *pasteboard,
                                                    FileDropPlanner::Modifiers modifiers) const {
    if (!host_ || !host_->settings() || !host_->dropsIntoFoldersAvailable() || files.empty()) {
        return {};
    }
    const auto snapshot = DragSnapshot::current(pasteboard, files);
    // One application among the files refuses the whole drop, which is why isApplication can be
    // passed as false below.
    if (snapshot->containsApplication()) {
        return {};
    }
    const DragSnapshot::Destination &into = snapshot->destination(folder);
    constexpr unsigned known =
        DragOperation::copy | DragOperation::link | DragOperation::generic | DragOperation::move;
    // Bits outside the four known operations are removed before the mask reaches the planner.
    const FileDropPlanner::Allowed allowed(mask & known);
    const auto facts = FileDropPlanner::FileFacts::system();
    FileDropJobs planned;
    planned.destinationIdentity = into.identity;
    for (const DragSnapshot::Source &source : snapshot->sources()) {
        // Identities and volumes are optional. If either side is unknown the comparison is false,
        // so the file counts as not already there, or as not on the same volume.
        const FileDropPlanner::Action action = FileDropPlanner::action(
            {.source = source.canonicalPath,
             .destination = into.canonicalPath,
             .alreadyThere =
                 source.parentIdentity && into.identity && *source.parentIdentity == *into.identity,
             .sameVolume = source.volume && into.volume && *source.volume == *into.volume,
             .isApplication = false,
             .allowed = allowed,
             .modifiers = modifiers,
             .sourceReadOnly = source.readOnly,
             .destinationReadOnly = into.readOnly},
            facts);
        if (action == FileDropPlanner::Action::none) {
            return {}; // one file that can go nowhere refuses the drop
        }
        planned.jobs.push_back({source.path, action, source.identity});
    }
    // A drag can show only one operation. Two moves under a mask of copy and move show move; one
    // move and one copy show copy, though each job keeps its own action. If the mask lacks the
    // operation wanted, generic is shown.
    if (planned.movesAll()) {
        planned.operation =
            (mask & DragOperation::move) ? DragOperation::move : DragOperation::generic;
    } else {
        planned.operation =
            (mask & DragOperation::copy) ? DragOperation::copy : DragOperation::generic;
    }
    return planned;
}

StacksFeature::DropPlan StacksFeature::plan(const std::vector<Path> &files, const Path &folder,
                                            unsigned mask, const platform::Pasteboard &pasteboard,
                                            FileDropPlanner::Modifiers modifiers) const {
    const FileDropJobs planned = planJobs(files, folder, mask, &pasteboard, modifiers);
    return {.operation = planned.operation, .movesAll = planned.movesAll()};
}

// Only folders shown in a panel open under a resting drag; groups and menu-style folders do not.
bool StacksFeature::opensOnSpringLoading(const DockItem &item) {
    return item.kind == DockItemKind::folder && item.effectiveStackStyle() != StackStyle::menu;
}

// Plans the drop afresh and starts it. True means the work was handed over, not that it succeeded;
// the outcome comes later through report. An empty tile identity means no tile is marked busy.
bool StacksFeature::dropFiles(const std::vector<Path> &files, const Path &folder,
                              const std::string &name, const Uuid &dockID,
                              const std::string &tileIdentity, unsigned mask,
                              const platform::Pasteboard &pasteboard,
                              FileDropPlanner::Modifiers modifiers) {
    if (!host_ || !host_->settings()) {
        return false;
    }
    FileDropJobs planned = planJobs(files, folder, mask, &pasteboard, modifiers);
    if (planned.jobs.empty()) {
        return false;
    }
    const bool marks = !tileIdentity.empty();
    if (marks) {
        host_->setBusy(dockID, tileIdentity, true);
    }
    // Noted before the work starts, so the completion can tell whether the dock still shows the
    // same tab.
    const auto shownAtDrop = host_->shownTab(dockID);
    FileDropWorker::perform(
        std::move(planned.jobs), folder, planned.destinationIdentity,
        [weakSelf = std::weak_ptr<StacksFeature *>(self_),
         weakHost = std::weak_ptr<StacksHost>(host_), dockID, tileIdentity, marks, shownAtDrop,
         name, folder](const FileDropWorker::Outcome &outcome) {
            const auto host = weakHost.lock();
            // The mark belongs to the tab the drop was made on; another tab's bar dropped it.
            if (marks && host && host->settings() && host->shownTab(dockID) == shownAtDrop) {
                host->setBusy(dockID, tileIdentity, false);
            }
            if (const auto self = weakSelf.lock()) {
                (*self)->report(outcome, name, folder, dockID);
            }
        });
    return true;
}

// Turns one outcome into messages. Successes are joined into a single notice: one file moved and
// three copied give "1 item moved to “Docs”. 3 items copied to “Docs”." Collisions, denials and
// other failures are each reported separately, so one drop can produce several messages.
void StacksFeature::report(const FileDropWorker::Outcome &outcome, const std::string &name,
                           const Path &destination, const std::optional<Uuid> &dockID) {
    if (!host_ || !host_->settings()) {
        return;
    }
    std::vector<std::string> summary;
    if (outcome.moved == 1) {
        summary.push_back(formatText("1 item moved to “%@”.", {name}));
    } else if (outcome.moved >= 2) {
        summary.push_back(formatText("%d items moved to “%@”.", {outcome.moved, name}));
    }
    if (outcome.copied == 1) {
        summary.push_back(formatText("1 item copied to “%@”.", {name}));
    } else if (outcome.copied >= 2) {
        summary.push_back(formatText("%d items copied to “%@”.", {outcome.copied, name}));
    }
    if (!summary.empty()) {
        inform(joined(summary, " "), dockID);
    }
    if (!outcome.movedCollisions.empty()) {
        host_->report(formatText("Not moved, because “%@” already contains an item with that "
                                 "name: %@. Rename it in Finder, then drag it again.",
                                 {name, joined(outcome.movedCollisions, ", ")}),
                      dockID, true);
    }
    if (!outcome.copiedCollisions.empty()) {
        host_->report(formatText("Not copied, because “%@” already contains an item with that "
                                 "name: %@. Rename it in Finder, then drag it again.",
                                 {name, joined(outcome.copiedCollisions, ", ")}),
                      dockID, true);
    }
    std::vector<std::string> failures = outcome.failures;
    if (!outcome.denied.empty()) {
        // For a protected folder the steps for granting access are shown. For any other folder the
        // denial is treated as an ordinary failure, and its reasons join the list reported below.
        if (host_->isProtectedFolder(destination)) {
            host_->report(deniedText(name, outcome.denied), dockID, true);
        } else {
            failures.insert(failures.end(), outcome.deniedReasons.begin(),
                            outcome.deniedReasons.end());
        }
    }
    if (!failures.empty()) {
        host_->report(formatText("Not everything could be moved to “%@”. Check in Finder whether "
                                 "you may change both folders. (macOS says: %@)",
                                 {name, joined(failures, " ")}),
                      dockID, true);
    }
}

// Shows a text and announces it as well, so it does not depend on being seen. The latest one is
// kept in lastInformation_.
void StacksFeature::inform(const std::string &text, const std::optional<Uuid> &dockID) {
    if (!host_ || !host_->settings()) {
        return;
    }
    lastInformation_ = text;
    host_->flash(text, dockID);
    host_->announce(text);
}

// Puts the sentence naming the folder and the files first, then the three steps numbered "1. " to
// "3. ", all in one line separated by spaces. Each step is looked up in the string tables on its
// own, so the number is not part of the key.
std::string StacksFeature::deniedText(const std::string &name,
                                      const std::vector<std::string> &items) {
    std::vector<std::string> parts{
        formatText("Moorlane may not put files into “%@”: %@.", {name, joined(items, ", ")})};
    const char *steps[] = {"Open System Settings › Privacy & Security › Files & Folders.",
                           "Allow Moorlane access to this folder there.",
                           "Drag the files onto the folder again."};
    int number = 0;
    for (const char *step : steps) {
        parts.push_back(std::to_string(++number) + ". " + StringTables::lookup(step));
    }
    return joined(parts, " ");
}

} // namespace moorlane
