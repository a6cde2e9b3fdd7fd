/*
 * Turns folder listings into menus, either popped up for a clicked folder or filled in as a
 * submenu opens. `present` records the state at the click, asks the lister for the entries and
 * builds the menu when the first answer comes, then shows it from a separate turn of the main
 * loop. Subfolders get a submenu whose delegate, a FolderMenu, reads its folder only when that
 * submenu is about to open. Both routes convert the answer with `listing` and lay it out with
 * `fill`. Views, managers and menus are held weakly while a read is pending, so a slow disk does
 * not keep them alive.
 */
#include "Moorlane/menus/FolderMenu.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/menus/MenuParts.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/FamilyOpens.h"
#include "Moorlane/support/StringTables.h"
#include "platform/Platform.h"
#include "platform/runtime/MainLoop.h"
#include "platform/windows/View.h"

#include <algorithm>

namespace moorlane {

namespace {

std::shared_ptr<platform::MenuItem> disabledItem(std::string title) {
    auto item = std::make_shared<platform::MenuItem>();
    item->title = std::move(title);
    item->enabled = false;
    return item;
}

std::shared_ptr<platform::MenuItem> separatorItem() {
    auto item = std::make_shared<platform::MenuItem>();
    item->separator = true;
    return item;
}

void append(platform::Menu &menu, std::shared_ptr<platform::MenuItem> item) {
    menu.insert(std::move(item), menu.items.size());
}

// The folder's name even when the path ends in a slash: "/a/b" and "/a/b/" both give "b". The root
// has no name, so "/" is returned whole.
std::string lastComponent(const Path &url) {
    Path trimmed = url;
    if (trimmed.has_filename() || trimmed == trimmed.root_path()) {
        return trimmed.filename().empty() ? trimmed.native() : trimmed.filename().native();
    }
    return trimmed.parent_path().filename().native();
}

// The text of a folder the application may not read, one line per item.
std::vector<std::string> deniedLines() {
    // A sandboxed application gets this single line, as the steps in the system settings below are
    // for the other case.
    if (AppEnvironment::current().facts.sandboxed()) {
        return {StringTables::lookup("Moorlane has no access to this folder any more. Drag the "
                                     "folder from Finder onto the dock again.")};
    }
    const char *steps[] = {
        "Open System Settings › Privacy & Security › Files & Folders.",
        "Allow Moorlane access to this folder there.",
        "Click the folder in the dock again.",
    };
    std::vector<std::string> lines{StringTables::lookup("Moorlane may not read this folder.")};
    int number = 1;
    for (const char *step : steps) {
        // The number is added after the lookup, so the keys in the string table carry none. The
        // result is the heading followed by lines starting "1. ", "2. " and "3. ".
        lines.push_back(std::to_string(number++) + ". " + StringTables::lookup(step));
    }
    return lines;
}

// What one presentation knows from its click to its menu.
struct Presentation {
    Path url;
    Point point;
    // Weak, so that a read still under way does not keep a closed view alive.
    std::weak_ptr<platform::View> view;
    std::weak_ptr<DockManager> manager;
    std::optional<Uuid> dockID;
    // What the dock showed at the click. It stays empty when no dock was named or the dock had no
    // content, and the check against the manager is then skipped.
    std::optional<RenderContext> context;
    std::shared_ptr<PresentationRequest> request;
    // Set by the first answer that is still wanted; the lister may send a second one.
    bool handled = false;

    // The checks made before the menu is built and again before it shows.
    bool stillWanted() const {
        if (request && !request->isCurrent()) {
            return false;
        }
        // A view that has left its window gives the menu nowhere to appear.
        const auto shown = view.lock();
        if (!shown || shown->window() == nullptr) {
            return false;
        }
        if (context) {
            const auto owner = manager.lock();
            return owner && owner->stillShows(*context);
        }
        return true;
    }

    // Runs one loop turn after the menu was built, and the dock or view may have changed in
    // between, so the checks are repeated. The manager passed on can be null when there is no
    // context.
    void show(const std::shared_ptr<platform::Menu> &menu) const {
        if (stillWanted()) {
            MenuParts::popUpInView(menu, view.lock(), point, manager.lock().get());
        }
    }
};

} // namespace

FolderMenu::FolderMenu(Token, Path url, Open open) : url_(std::move(url)), open_(std::move(open)) {}

// Keeps the lister's order and only what a menu item needs: path, name and whether it is a folder.
// The reason text of an unreadable folder is not carried over, as the menu shows a fixed sentence
// instead.
FolderMenu::Listing FolderMenu::listing(const FolderListing &listed) {
    Listing result;
    switch (listed.kind) {
    case FolderListing::Kind::entries:
        result.state = Listing::State::entries;
        result.truncated = listed.truncated;
        result.entries.reserve(listed.entries.size());
        for (const StackEntry &entry : listed.entries) {
            result.entries.push_back({Path(entry.path), entry.name, entry.isFolder});
        }
        break;
    case FolderListing::Kind::unreadable:
        result.state = Listing::State::unreadable;
        break;
    case FolderListing::Kind::missing:
        result.state = Listing::State::missing;
        break;
    case FolderListing::Kind::denied:
        result.state = Listing::State::denied;
        break;
    case FolderListing::Kind::timedOut:
        result.state = Listing::State::notResponding;
        break;
    }
    return result;
}

// Only appends, so the menu must be empty on entry: `present` passes a new one and the submenu
// route clears its own first. "Open in Finder" comes first in each state, so it is there even when
// the folder could not be listed.
void FolderMenu::fill(platform::Menu &menu, const Path &url, const Listing &listing,
                      const Open &open) {
    auto finder = std::make_shared<platform::MenuItem>();
    finder->title = StringTables::lookup("Open in Finder");
    finder->handler = [url] { FamilyOpens::openURL(Url::fileURL(url.native())); };
    append(menu, finder);
    append(menu, separatorItem());
    switch (listing.state) {
    case Listing::State::unreadable:
        append(menu, disabledItem(StringTables::lookup("This folder cannot be read.")));
        return;
    case Listing::State::notResponding:
        append(menu, disabledItem(StringTables::lookup("This folder is not responding.")));
        return;
    case Listing::State::missing:
        // The name goes into a sentence, so it is cleaned of control characters first.
        append(menu, disabledItem(formatText("“%@” can’t be found. The folder was moved, renamed "
                                             "or deleted, or its disk is not connected.",
                                             {FolderLister::displayName(lastComponent(url))})));
        return;
    case Listing::State::denied:
        for (std::string &line : deniedLines()) {
            append(menu, disabledItem(std::move(line)));
        }
        return;
    case Listing::State::entries:
        break;
    }
    // Also reached for a folder that holds only hidden files, since the lister leaves those out.
    // The loop below then adds nothing.
    if (listing.entries.empty()) {
        append(menu, disabledItem(StringTables::lookup("Empty")));
    }
    const std::size_t shown = std::min(listing.entries.size(), shownLimit);
    for (std::size_t i = 0; i < shown; ++i) {
        const Entry &entry = listing.entries[i];
        auto item = std::make_shared<platform::MenuItem>();
        item->title = entry.name;
        item->representedObject = entry.url;
        if (entry.isFolder) {
            // The submenu starts without entries and reads its folder on opening, so a deep tree
            // is not walked at once. A folder item has no handler of its own.
            item->submenu = lazySubmenu(entry.url, open);
        } else {
            // The item outlives this call, so it keeps copies of `open` and the path. With an
            // empty `open` a click does nothing.
            item->handler = [open, file = entry.url] {
                if (open) {
                    open(file);
                }
            };
        }
        append(menu, item);
    }
    // The lister stopped at its limit, so the true total is unknown and no number is given.
    if (listing.truncated) {
        append(menu, separatorItem());
        append(menu, disabledItem(StringTables::lookup("More items – open the folder in Finder")));
    } else if (listing.entries.size() > shownLimit) {
        append(menu, separatorItem());
        append(menu, disabledItem(formatText(
                         "%d more items – open the folder in Finder",
                         {static_cast<long long>(listing.entries.size() - shownLimit)})));
    }
}

// An empty `open` is replaced by one that opens files through the shared manager without naming a
// dock.
std::shared_ptr<platform::Menu> FolderMenu::lazySubmenu(const Path &url, Open open) {
    if (!open) {
        open = [](const Path &file) { DockManager::shared()->openFile(file, std::nullopt); };
    }
    auto menu = std::make_shared<platform::Menu>();
    menu->title = lastComponent(url);
    menu->autoenablesItems = false;
    auto filler = std::make_shared<FolderMenu>(Token{}, url, std::move(open));
    // This link back is weak; a strong one would let the menu and its filler keep each other
    // alive.
    filler->menu_ = menu;
    // The menu owns its filler, which lives exactly as long as the menu.
    menu->delegate = filler;
    return menu;
}

void FolderMenu::menuNeedsUpdate(platform::Menu &menu) {
    // One read per submenu: opening it again shows what it already holds.
    if (loaded_) {
        return;
    }
    loaded_ = true;
    menu.removeAll();
    // Must be in place before the request, since the lister may answer before `list` returns and
    // this line would then land below the entries.
    append(menu, disabledItem(StringTables::lookup("Loading…")));
    // Whether a real listing is already up: a late time-out must not replace it.
    auto showsListing = std::make_shared<bool>(false);
    // The callback captures copies and not `this`, because the filler goes away with its menu
    // while the read may go on. The token is not kept; an answer for a menu that is gone ends at
    // the failed lock.
    FolderLister::shared().list(
        {.url = url_, .sortKey = StackSortKey::name, .ascending = true, .limit = listingLimit},
        [weak = menu_, url = url_, open = open_, showsListing](const FolderListing &listed) {
            const auto filled = weak.lock();
            if (!filled) {
                return;
            }
            const Listing converted = listing(listed);
            if (converted.state == Listing::State::notResponding && *showsListing) {
                return;
            }
            *showsListing = true;
            // Replaces either the loading line or an earlier "not responding" line, so a slow
            // folder still gets its entries while the submenu lives.
            filled->removeAll();
            fill(*filled, url, converted, open);
        });
}

void FolderMenu::present(const Path &url, const std::shared_ptr<platform::View> &view, Point point,
                         StackSortKey sortKey, bool ascending,
                         const std::shared_ptr<DockManager> &manager, std::optional<Uuid> dockID,
                         std::shared_ptr<PresentationRequest> presentation) {
    // A request already overtaken does not start a read.
    if (presentation && !presentation->isCurrent()) {
        return;
    }
    auto state = std::make_shared<Presentation>();
    state->url = url;
    state->point = point;
    state->view = view;
    state->manager = manager;
    state->dockID = dockID;
    state->request = presentation;
    if (dockID && manager) {
        if (const auto content = manager->shownContent(*dockID)) {
            const auto &generations = manager->selectionGenerations();
            const auto found = generations.find(*dockID);
            // The generation is stored with the content, so `stillShows` can compare both with the
            // dock's state later. A dock without a recorded generation counts as 0.
            state->context =
                RenderContext{*content, *dockID, found == generations.end() ? 0 : found->second};
        }
    }
    const std::weak_ptr<DockManager> weakManager = manager;
    // Weak, because the menu's items hold this closure; if the manager is gone, a click opens
    // nothing.
    const Open open = [weakManager, dockID](const Path &file) {
        if (const auto owner = weakManager.lock()) {
            owner->openFile(file, dockID);
        }
    };
    const FolderLister::Token token =
        FolderLister::shared().list({.url = url,
                                     .sortKey = sortKey,
                                     .ascending = ascending,
                                     .wantsKind = sortKey == StackSortKey::kind,
                                     .limit = listingLimit},
                                    [state, open](const FolderListing &listed) {
                                        // Only one menu comes from one click. If the time-out
                                        // answers first, the menu says the folder is not
                                        // responding, and the listing that arrives later is
                                        // dropped, unlike in a submenu.
                                        if (state->handled || !state->stillWanted()) {
                                            return;
                                        }
                                        state->handled = true;
                                        auto menu = std::make_shared<platform::Menu>();
                                        menu->title = lastComponent(state->url);
                                        menu->autoenablesItems = false;
                                        fill(*menu, state->url, listing(listed), open);
                                        // Never inside the lister's callback: the menu tracks
                                        // modally.
                                        platform::MainLoop *loop =
                                            platform::Platform::current().mainLoop.get();
                                        // Without a main loop the menu is built but not shown.
                                        if (loop) {
                                            loop->post([state, menu] { state->show(menu); });
                                        }
                                    });
    if (presentation) {
        // Cancelling the request retires the token, so no answer reaches the callback above. If
        // the lister has already delivered its result, this has no effect.
        presentation->onCancel([token] { FolderLister::shared().cancel(token); });
    }
}

void FolderMenu::install(const std::shared_ptr<DockManager> &manager) {
    // The manager owns the presenter, so a strong pointer in it would form a cycle.
    const std::weak_ptr<DockManager> weak = manager;
    manager->folderMenuPresenter = [weak](const Path &folder, const ActivationContext &context) {
        const auto owner = weak.lock();
        if (!owner) {
            return;
        }
        // The centre of the tile, no dock and no keyboard request, sorted by name.
        present(folder, context.view, Point{context.rect.midX(), context.rect.midY()},
                StackSortKey::name, true, owner, std::nullopt, nullptr);
    };
}

} // namespace moorlane
