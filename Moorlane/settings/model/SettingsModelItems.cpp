// The settings model's edits of the list a dock shows: the guarded list edit addressed by the
// content the page read, removing and moving tiles, tab commands, the add panel, and a tile's own
// picture. A dock that mirrors the macOS Dock is explained instead of edited; every refusal is
// reported next to the dock by the manager, never thrown to the page.
#include "Moorlane/settings/model/SettingsEditHistory.h"
#include "Moorlane/settings/model/SettingsMessages.h"
#include "Moorlane/settings/model/SettingsModelState.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tabs/TabCommand.h"
#include "core/model/TabError.h"

#include <algorithm>

namespace moorlane {

namespace {

// Builds the error as an exception_ptr without throwing it, so a refusal found by a plain check
// reaches rejectTab in the same form as an error caught from a failing call.
std::exception_ptr tabError(TabError::Kind kind) {
    return std::make_exception_ptr(TabError::of(kind));
}

} // namespace

// Answers nothing when the dock is unknown, mirrors the system Dock, has no shown tab, or when its
// shown tab names a set that is neither the shared one nor the dock's own.
std::optional<SettingsModelState::ShownTabs>
SettingsModelState::shownTabs(const Uuid &dockID) const {
    const std::optional<DockConfig> dock = settings_->dock(dockID);
    if (!dock || dock->mirrorsSystemDock.value_or(false)) {
        return std::nullopt;
    }
    const std::optional<DockSettings::ShownTab> shown = settings_->shownTab(dockID);
    if (!shown) {
        return std::nullopt;
    }
    // The shown tab names its set by id only, so the set is looked up in the two places accepted
    // here: the shared tabs first, then the dock's own. An id found in neither leaves the pointer
    // null and ends in an empty answer, not in the tabs of another set.
    const DockTabSet *set = nullptr;
    if (settings_->sharedTabs.id == shown->setID) {
        set = &settings_->sharedTabs;
    } else if (dock->ownTabs.isInitialized() && dock->ownTabs.set()->id == shown->setID) {
        set = dock->ownTabs.set();
    }
    if (!set) {
        return std::nullopt;
    }
    return ShownTabs{.tabs = set->tabs,
                     .shownTabID = shown->tabID,
                     .primaryTabID = set->primaryTabID,
                     .shared = !dock->usesOwnItems};
}

// Counts the tabs a dock keeps in its own set while it is not showing them. A dock with three own
// tabs answers 3 while it shows the shared list or mirrors the system Dock, and nothing once it
// works with its own items. An own set that is not initialized also answers nothing, which is
// different from 0.
std::optional<std::int64_t> SettingsModelState::restingOwnTabCount(const Uuid &dockID) const {
    const std::optional<DockConfig> dock = settings_->dock(dockID);
    if (!dock || (dock->usesOwnItems && !dock->mirrorsSystemDock.value_or(false)) ||
        !dock->ownTabs.isInitialized()) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(dock->ownTabs.set()->tabs.size());
}

// The common path of the guarded layout edits: refuse first, write inside one history step, report
// afterwards. True means that nothing was thrown and the backend accepted the write. It does not
// prove that anything changed, which is why removeItem and reorderPreviewItem compare changeCount
// as well.
bool SettingsModelState::updateLayout(const std::optional<ContentContext> &context,
                                      const Uuid &dockID, const std::optional<MergeKey> &key,
                                      const LayoutEdit &edit) {
    if (refusesListEdit(context, dockID)) {
        return false;
    }
    // The exception is caught inside the step and only noted, so it does not travel through the
    // history's record; rejectTab runs once the step has ended.
    std::exception_ptr error;
    bool written = true;
    history_.record(key, [&] {
        try {
            // The context can be dereferenced because refusesListEdit has turned an empty one away
            // above.
            written = backend_.updateLayout(*context, edit);
        } catch (...) {
            error = std::current_exception();
        }
    });
    if (error) {
        rejectTab(error, dockID);
        return false;
    }
    // A write that failed was reported by the manager; it must not read as done.
    return written;
}

// Reads the context at the moment of the call, so the edit is addressed to what the dock shows
// now. An edit that began on content read earlier must pass that context to updateLayout itself,
// as a drag does.
bool SettingsModelState::updateShownTab(const Uuid &dockID, const std::optional<MergeKey> &key,
                                        const LayoutEdit &edit) {
    return updateLayout(shownContent(dockID), dockID, key, edit);
}

void SettingsModelState::removeItem(const Uuid &itemID, const std::string &title,
                                    const Uuid &dockID) {
    const std::uint64_t since = history_.changeCount();
    updateShownTab(dockID, std::nullopt, [&itemID](DockLayout &layout) { layout.remove(itemID); });
    // Without a new change there is nothing the toast's undo could take back. A refused removal
    // also leaves here, already reported by updateLayout.
    if (history_.changeCount() <= since) {
        return;
    }
    // The settings are read again after the edit. The wording depends on whose list was edited,
    // since a removal from the shared list reaches beyond this dock.
    const std::shared_ptr<const DockSettings> now = backend_.settings();
    const std::optional<DockConfig> dock = now->dock(dockID);
    const bool shared = dock && !dock->mirrorsSystemDock.value_or(false) && !dock->usesOwnItems;
    raiseUndoToast(
        formatText(shared ? "“%@” removed from the shared list" : "“%@” removed", {title}));
}

bool SettingsModelState::reorderPreviewItem(const Uuid &itemID, std::int64_t to,
                                            const std::optional<ContentContext> &context,
                                            const Uuid &dockID) {
    // Must stay ahead of the comparison below, which dereferences the context.
    if (refusesListEdit(context, dockID)) {
        return false;
    }
    // The drag began on this very content: anything edited since makes the target index
    // meaningless.
    const std::optional<ContentContext> current = shownContent(dockID);
    // Three things count as stale: the dock shows nothing any more, it shows other content than
    // the drag began on, or the tile has left the layout.
    if (!current || *current != *context || !backend_.settings()->layout(dockID).index(itemID)) {
        rejectTab(tabError(TabError::Kind::staleContent), dockID);
        return false;
    }
    const std::uint64_t since = history_.changeCount();
    if (!updateLayout(context, dockID, std::nullopt,
                      [&](DockLayout &layout) { layout.move(itemID, to); })) {
        return false;
    }
    const std::shared_ptr<const DockSettings> now = backend_.settings();
    const DockLayout &layout = now->layout(dockID);
    // The position is looked up after the move and not taken from `to`, so the toast names the
    // place the tile really has. Index 0 of 5 tiles reads as position 1 of 5.
    const std::optional<std::size_t> position = layout.index(itemID);
    if (position && history_.changeCount() > since) {
        const std::vector<DockEntry> rows = entries(dockID);
        const auto entry = std::find_if(rows.begin(), rows.end(),
                                        [&](const DockEntry &row) { return row.id == itemID; });
        if (entry != rows.end()) {
            const std::string name = entry->kind == DockItemKind::separator
                                         ? StringTables::lookup("Separator")
                                         : entry->title;
            raiseUndoToast(formatText("%@ moved to position %d of %d",
                                      {name, static_cast<long long>(*position + 1),
                                       static_cast<long long>(layout.items.size())}));
        }
    }
    // An accepted move that changed nothing, such as one that leaves the order as it was, does not
    // count as a reorder for the caller.
    return history_.changeCount() > since;
}

void SettingsModelState::runTabCommand(const TabCommand &command, const Uuid &dockID,
                                       const std::optional<RenderContext> &bound) {
    if (explainsMirroredList(dockID)) {
        return;
    }
    // A context given by the caller is used as it stands; only without one is the dock's current
    // content and selection generation read.
    std::optional<RenderContext> render = bound;
    if (!render) {
        try {
            render = RenderContext{.content = backend_.contentContext(dockID),
                                   .dockID = dockID,
                                   .selectionGeneration = backend_.selectionGeneration(dockID)};
        } catch (...) {
            // Any failure to read the context is reported as a missing set; the exception's own
            // kind is not passed on.
            rejectTab(tabError(TabError::Kind::missingSet), dockID);
            return;
        }
    }
    // An installed runner takes over completely: the history is not asked to run the command here.
    if (tabCommandRunner) {
        tabCommandRunner(command, *render);
        return;
    }
    // The closure owns copies of the command and the context and holds the state weakly, so it
    // does not depend on this call's locals and does nothing once the state is gone.
    history_.run(command, *render, /*windowVisible=*/false,
                 [weak = std::weak_ptr<SettingsModelState *>(self_), command, render = *render] {
                     const auto self = weak.lock();
                     if (!self) {
                         return;
                     }
                     try {
                         (*self)->history_.perform(command, render, true, {});
                     } catch (...) {
                         (*self)->rejectTab(std::current_exception(), render.dockID);
                     }
                 });
}

void SettingsModelState::presentAddPanel(const Uuid &dockID) {
    // The panel is answered inside the step: everything it adds is one step.
    history_.record(std::nullopt, [&] {
        if (backend_.refusesEditing(dockID)) {
            return;
        }
        std::optional<ContentContext> context;
        try {
            context = backend_.contentContext(dockID);
        } catch (...) {
            rejectTab(std::current_exception(), dockID);
            return;
        }
        backend_.presentAddPanel(dockID, *context);
    });
}

void SettingsModelState::chooseAppIcon(const Uuid &itemID, const std::string &title,
                                       const Uuid &dockID, std::function<void(bool)> finished) {
    if (explainsMirroredList(dockID)) {
        return;
    }
    // The picture must land in the content shown now, however long its preparation takes.
    const std::optional<ContentContext> captured = shownContent(dockID);
    // Both callbacks go through this weak handle. If the state is gone when the picture is ready,
    // the first answers false and the second drops the error.
    const std::weak_ptr<SettingsModelState *> weak = self_;
    backend_.chooseAppIcon(
        title,
        [weak, itemID, title, captured, dockID](const PreparedAppIconAsset &asset) {
            const auto self = weak.lock();
            return self && (*self)->setAppIcon(asset, itemID, title, captured, dockID);
        },
        [weak, dockID](std::exception_ptr error) {
            if (const auto self = weak.lock()) {
                (*self)->rejectTab(std::move(error), dockID);
            }
        },
        std::move(finished));
}

// A given asset becomes the tile's picture; an empty one brings the standard icon back. The
// context says which content the tile must belong to.
bool SettingsModelState::setAppIcon(const std::optional<PreparedAppIconAsset> &asset,
                                    const Uuid &itemID, const std::string &title,
                                    const std::optional<ContentContext> &context,
                                    const Uuid &dockID) {
    if (explainsMirroredList(dockID)) {
        return false;
    }
    const std::uint64_t since = history_.changeCount();
    const bool applied = history_.recordAccepted(std::nullopt, [&] {
        if (backend_.refusesEditing(dockID)) {
            return false;
        }
        if (!context) {
            rejectTab(tabError(TabError::Kind::missingSet), dockID);
            return false;
        }
        // The edit is made on a copy because validate and setAppIcon can throw; the live settings
        // are then untouched. The copy is taken inside the step, since it replaces the whole
        // document and an older one would overwrite edits made in between.
        DockSettings copy = *backend_.settings();
        try {
            backend_.validate(*context);
            copy.setAppIcon(asset, itemID, *context);
        } catch (...) {
            rejectTab(std::current_exception(), dockID);
            return false;
        }
        // The copy is moved out, so this closure is good for a single call.
        return history_.funnel([&copy](DockSettings &settings) { settings = std::move(copy); });
    });
    if (applied && history_.changeCount() > since) {
        raiseUndoToast(formatText(asset ? "“%@” now shows the chosen icon."
                                        : "“%@” shows its standard icon again.",
                                  {title}));
    }
    return applied;
}

// True tells the caller to stop: the explanation has already been shown.
bool SettingsModelState::explainsMirroredList(const Uuid &dockID) {
    if (!backend_.settings()->isMirroringSystemDock(dockID)) {
        return false;
    }
    explainSystemDockMirror(dockID);
    return true;
}

// The order decides what the user sees: a mirrored dock is explained even when there is no
// context. A false answer guarantees that the context holds a value.
bool SettingsModelState::refusesListEdit(const std::optional<ContentContext> &context,
                                         const Uuid &dockID) {
    if (explainsMirroredList(dockID)) {
        return true;
    }
    if (!context) {
        rejectTab(tabError(TabError::Kind::missingSet), dockID);
        return true;
    }
    return false;
}

} // namespace moorlane
