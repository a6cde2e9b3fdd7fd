// Addresses of tab content: what a dock shows, handed out when a bar, menu or editor is built and
// checked again before its edit is applied, and the one message for every failed tab or item
// edit.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/InsertionTargets.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/CustomAppIcons.h"
#include "Moorlane/tiles/TabCopy.h"
#include "core/model/TabError.h"
#include "core/store/SettingsFileLock.h"
#include "core/store/SettingsStore.h"
#include "foundation/Url.h"

namespace moorlane {

namespace {

// Contexts are both built from and compared with the URL this helper makes. validate, stillShows
// and following depend on that: a URL formed another way could differ for the same file and make
// current content look foreign.
Url storeURL(const Path &settingsURL) { return Url::fileURL(settingsURL.native()); }

} // namespace

// Looks up which tab the dock shows now and stamps its address with the settings file's URL and
// the arrangement generation, so that validate can later tell an address from another file or an
// earlier arrangement. It throws missingDock for an unknown dock and missingSet for a dock without
// a shown tab; reportTabRejection words both alike.
ContentContext DockManager::contentContext(const Uuid &dockID) const {
    const DockSettings &current = settings.value();
    if (!current.dock(dockID)) {
        throw TabError::of(TabError::Kind::missingDock);
    }
    const auto shown = current.shownTab(dockID);
    if (!shown) {
        throw TabError::of(TabError::Kind::missingSet);
    }
    return current.context(shown->setID, shown->tabID, ArrangementScope::current(),
                           storeURL(settingsURL_), arrangementGeneration_);
}

// The same lookup for callers to whom a dock without a tab is ordinary, such as visibleTabContexts
// and tiles. Only TabError becomes an empty result; other exceptions pass through.
std::optional<ContentContext> DockManager::shownContent(const Uuid &dockID) const {
    try {
        return contentContext(dockID);
    } catch (const TabError &) {
        return std::nullopt;
    }
}

// Adds to the content which dock showed it and at which selection generation, the two facts
// requireCurrent needs to notice that the dock has moved on.
RenderContext DockManager::renderContext(const Uuid &dockID) const {
    ContentContext content = contentContext(dockID);
    const auto found = selectionGenerations_.find(dockID);
    // A dock without an entry counts as generation 0. requireCurrent and stillShows use the same
    // default, and they must agree: otherwise a context made before the dock had an entry would be
    // refused at once.
    return {.content = std::move(content),
            .dockID = dockID,
            .selectionGeneration = found == selectionGenerations_.end() ? 0 : found->second};
}

std::optional<RenderContext> DockManager::shownRenderContext(const Uuid &dockID) const {
    std::optional<ContentContext> content = shownContent(dockID);
    if (!content) {
        return std::nullopt;
    }
    const auto found = selectionGenerations_.find(dockID);
    return RenderContext{.content = std::move(*content),
                         .dockID = dockID,
                         .selectionGeneration =
                             found == selectionGenerations_.end() ? 0 : found->second};
}

// Checks from the outside in: file and document, then arrangement generation, then the set and tab
// through a layout lookup whose result is discarded. It does not ask whether a dock still shows
// the tab; requireCurrent adds that.
void DockManager::validate(const ContentContext &context) const {
    if (!(context.store.effectiveURL == storeURL(settingsURL_)) ||
        context.store.documentID != settings->documentID) {
        throw TabError::of(TabError::Kind::wrongDocument);
    }
    // With the manager at generation 5, a context stamped 4 is refused here, even if its set and
    // tab ids still exist.
    if (context.arrangementGeneration != arrangementGeneration_) {
        throw TabError::of(TabError::Kind::replacedArrangement);
    }
    (void)settings->layout(context);
}

void DockManager::requireCurrent(const RenderContext &render) const {
    validate(render.content);
    const auto shown = settings->shownTab(render.dockID);
    const auto found = selectionGenerations_.find(render.dockID);
    const std::uint64_t generation = found == selectionGenerations_.end() ? 0 : found->second;
    // The generation is compared as well as the ids. A render made at generation 3 is stale at
    // generation 4 even when the dock shows the same set and tab again.
    if (!shown || shown->setID != render.content.setID || shown->tabID != render.content.tabID ||
        generation != render.selectionGeneration) {
        throw TabError::of(TabError::Kind::staleContent);
    }
}

// Docks without a controller are skipped. The address holds no dock id, so two docks with equal
// contexts give one entry in the set.
std::unordered_set<ContentContext> DockManager::visibleTabContexts() const {
    std::unordered_set<ContentContext> contexts;
    for (const DockConfig &dock : settings->docks) {
        if (!controllers_.contains(dock.id)) {
            continue;
        }
        if (auto context = shownContent(dock.id)) {
            contexts.insert(std::move(*context));
        }
    }
    return contexts;
}

// Asks what requireCurrent asks but answers with false instead of staleContent, and also gives
// false after shutdown. With an item id, that item must still be in the dock's layout too.
bool DockManager::stillShows(const RenderContext &render, std::optional<Uuid> itemID) const {
    if (didShutDown_ || !(render.content.store.effectiveURL == storeURL(settingsURL_)) ||
        render.content.store.documentID != settings->documentID ||
        render.content.arrangementGeneration != arrangementGeneration_) {
        return false;
    }
    const auto found = selectionGenerations_.find(render.dockID);
    if ((found == selectionGenerations_.end() ? 0 : found->second) != render.selectionGeneration) {
        return false;
    }
    const auto shown = settings->shownTab(render.dockID);
    if (!shown || shown->setID != render.content.setID || shown->tabID != render.content.tabID) {
        return false;
    }
    if (!itemID) {
        return true;
    }
    // Reached only once the dock is known to show a tab. An item counts whether the layout holds
    // it directly or inside a group.
    const DockLayout &layout = settings->layout(render.dockID);
    return layout.index(*itemID).has_value() || layout.groupContaining(*itemID).has_value();
}

// Rebuilds the content from the present settings but keeps the old dock and generation, which
// stillShows has just found equal to the current ones.
std::optional<RenderContext> DockManager::refreshed(const RenderContext &render) const {
    if (!stillShows(render)) {
        return std::nullopt;
    }
    auto content = following(render.content);
    if (!content) {
        return std::nullopt;
    }
    return RenderContext{.content = std::move(*content),
                         .dockID = render.dockID,
                         .selectionGeneration = render.selectionGeneration};
}

// Keeps the set, tab and arrangement named by the context instead of asking what a dock shows now,
// so a tab that still exists but is no longer shown can be followed.
std::optional<ContentContext> DockManager::following(const ContentContext &context) const {
    if (!(context.store.effectiveURL == storeURL(settingsURL_)) ||
        context.store.documentID != settings->documentID ||
        context.arrangementGeneration != arrangementGeneration_) {
        return std::nullopt;
    }
    try {
        return settings->context(context.setID, context.tabID, context.arrangement,
                                 storeURL(settingsURL_), arrangementGeneration_);
    } catch (const TabError &) {
        return std::nullopt;
    }
}

// Sorts the error by type. Each case with its own wording reports and returns; whatever breaks or
// falls out of the try block ends at reportFailure. A new case that reports without returning
// would therefore give two messages.
void DockManager::reportTabRejection(std::exception_ptr error, std::optional<Uuid> dockID) {
    // The null test must stay ahead of std::rethrow_exception, whose behaviour is undefined for a
    // null pointer.
    if (didShutDown_ || !error) {
        return;
    }
    const auto show = [&](const std::string &text) { report(text, dockID, true); };
    if (const std::optional<std::string> text = AppIconCopy::message(error)) {
        show(*text);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const ListInsertionRefusal &refusal) {
        reportFullList(refusal.notAdded, dockID);
        return;
    } catch (const UnstorablePathRefusal &refusal) {
        show(formatText("A path that is not valid text cannot be stored in the settings. Not "
                        "added: %d. Rename the file or folder, then try again.",
                        {refusal.notAdded}));
        return;
    } catch (const TabError &failure) {
        using Kind = TabError::Kind;
        switch (failure.kind()) {
        case Kind::capacityExceeded:
            // The number not added is the excess over the limit: 53 items against a limit of 50
            // gives 3. When the excess is 0 or less it is raised to 1, so the message never speaks
            // of zero items.
            if (failure.isFullList()) {
                reportFullList(std::max<std::int64_t>(failure.actual() - failure.limit(), 1),
                               dockID);
                return;
            }
            // Of the remaining capacity errors only the tab list has its own sentence; other paths
            // break out to the general report.
            if (failure.path() == "tabs") {
                show(formatText("A list can hold at most %d tabs. Remove a tab you no longer "
                                "need, then try again.",
                                {failure.limit()}));
                return;
            }
            break;
        case Kind::lastTab:
            show(StringTables::lookup(
                "The last tab of a list cannot be removed. You can empty it instead."));
            return;
        case Kind::missingDock:
        case Kind::missingSet:
            show(StringTables::lookup(
                "This dock shows no tab that could be changed, so nothing was changed."));
            return;
        case Kind::missingTab:
            show(StringTables::lookup("This tab no longer exists, so nothing was changed."));
            return;
        case Kind::invalidStructure:
            // A tab position or selection that no longer fits comes from a command planned on
            // a menu or strip built before another change, not from the file.
            if (failure.path() != "selection" && !failure.path().starts_with("tabs[")) {
                break;
            }
            [[fallthrough]];
        case Kind::staleContent:
            show(StringTables::lookup("This tab changed in the meantime, so nothing was changed. "
                                      "Look at the tab again, then try once more."));
            return;
        case Kind::wrongDocument:
        case Kind::replacedArrangement:
            show(TabCopy::replacedArrangement());
            return;
        default:
            break;
        }
    } catch (const TabCommandRefusal &refusal) {
        // The explanation of a mirrored dock belongs to the macOS Dock's coexistence, which
        // offers its own way out; without a dock there is nothing to explain.
        if (refusal.kind() == TabCommandRefusal::Kind::mirrorsSystemDock) {
            return;
        }
    } catch (...) {
    }
    // Read-only refusals, the store's and the lock's failures and the generic save failure read
    // as they do for every change.
    reportFailure(std::move(error), dockID);
}

} // namespace moorlane
