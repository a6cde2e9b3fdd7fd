// The settings model's content-source operations: which list a dock shows (the shared one, its
// own, or the macOS Dock's), the connection to the macOS Dock's file, and the questions that
// replace one list with another. Each change is one step; a question acts only while the lists
// it asked about are unchanged.
#include "Moorlane/settings/model/SettingsEditHistory.h"
#include "Moorlane/settings/model/SettingsMessages.h"
#include "Moorlane/settings/model/SettingsModelState.h"
#include "Moorlane/support/StringTables.h"
#include "core/model/TabError.h"

#include <numeric>

namespace moorlane {

namespace {

// A dock without an own list passes null here, which counts as zero tabs.
std::int64_t tabCount(const DockTabSet *set) {
    return set ? static_cast<std::int64_t>(set->tabs.size()) : 0;
}

// Sums the items over all tabs: tabs of 3 and 5 items give 8. The 64-bit start value keeps the
// whole sum 64-bit.
std::int64_t itemCount(const DockTabSet *set) {
    if (!set) {
        return 0;
    }
    return std::accumulate(set->tabs.begin(), set->tabs.end(), std::int64_t{0},
                           [](std::int64_t sum, const DockTab &tab) {
                               return sum + static_cast<std::int64_t>(tab.layout.items.size());
                           });
}

// A copy rather than a pointer into the settings, so that a question can keep the list it asked
// about and compare it with the current one when answered. Nothing is returned for an unknown dock
// or one whose own list was never set up.
std::optional<DockTabSet> ownSet(const std::optional<DockConfig> &dock) {
    if (!dock || !dock->ownTabs.isInitialized()) {
        return std::nullopt;
    }
    return *dock->ownTabs.set();
}

} // namespace

// Every failure to resolve the content becomes an empty result here. Callers must expect that:
// requestListReplacement still asks its question without a context, and stillAsAsked then turns
// the answer down.
std::optional<ContentContext> SettingsModelState::shownContent(const Uuid &dockID) const {
    try {
        return backend_.contentContext(dockID);
    } catch (...) {
        return std::nullopt;
    }
}

std::vector<DockEntry> SettingsModelState::entries(const Uuid &dockID) const {
    const auto found = entries_.find(dockID);
    return found == entries_.end() ? std::vector<DockEntry>{} : found->second;
}

bool SettingsModelState::canReadSystemDock() const {
    return systemDockAccess_ == SystemDockMirror::Access::preferences ||
           systemDockAccess_ == SystemDockMirror::Access::connected;
}

// The backend reports the error for the dock and returns the notice, if there is one, which is
// then shown in the settings window too.
void SettingsModelState::rejectTab(std::exception_ptr error, const Uuid &dockID) {
    messages_.showRefusal(backend_.reportTabRejection(std::move(error), dockID));
}

// Choosing the source the dock already shows is not a step. The macOS Dock can be shown only once
// its file is readable; until then the choice goes through connectSystemDock, which makes the same
// choice itself after a successful connection.
void SettingsModelState::chooseContent(DockContentSource source, const Uuid &dockID) {
    const std::optional<DockConfig> dock = settings_->dock(dockID);
    if (!dock || dock->contentSource() == source) {
        return;
    }
    if (source == DockContentSource::macOSDock && !canReadSystemDock()) {
        connectSystemDock(dockID);
        return;
    }
    bool chosen = false;
    history_.record(std::nullopt, [&] { chosen = backend_.chooseContent(source, dockID); });
    if (!chosen) {
        // A refused choice records no step, so the history has nothing to refresh for; the model
        // is brought up to date here instead.
        refresh();
    }
}

// The connection is made outside record(), so undoing the step takes back only the dock's choice
// of source. Without a dock to show it in, connecting is all that happens.
void SettingsModelState::connectSystemDock(const std::optional<Uuid> &showingIn) {
    const bool connected = backend_.connectSystemDock();
    // Comes before settings_ is read below, and runs after a failed connection too, so the access
    // state shown is the current one.
    refresh();
    if (!connected || !showingIn) {
        return;
    }
    const std::optional<DockConfig> dock = settings_->dock(*showingIn);
    if (dock && dock->contentSource() == DockContentSource::macOSDock) {
        return;
    }
    history_.record(std::nullopt,
                    [&] { backend_.chooseContent(DockContentSource::macOSDock, *showingIn); });
}

// The count is read before the step and again after it; the toast appears only when it grew, that
// is, when the list was really made.
void SettingsModelState::makeOwnList(const Uuid &dockID) {
    const std::uint64_t since = history_.changeCount();
    history_.record(std::nullopt, [&] { backend_.makeOwnList(dockID); });
    messages_.announce("This dock now has its own list – a copy of what it showed. You can change "
                       "it now.",
                       since, history_.changeCount());
}

void SettingsModelState::explainSystemDockMirror(const Uuid &dockID) {
    messages_.setConfirmation(ConfirmationRequest{
        .id = Uuid::random().text(),
        .title = StringTables::lookup("This dock shows your macOS Dock."),
        .message = StringTables::lookup("Change it there – or turn it into an own list."),
        .confirmTitle = StringTables::lookup("Make Own List"),
        .isDestructive = false,
        .action =
            [weak = std::weak_ptr<SettingsModelState *>(self_), dockID] {
                // The question may outlive the model, so the action holds it weakly and does
                // nothing once it is gone.
                if (const auto self = weak.lock()) {
                    (*self)->makeOwnList(dockID);
                }
            },
    });
}

void SettingsModelState::requestAdoptAsShared(const Uuid &dockID) {
    requestListReplacement(dockID, /*adopting=*/true);
}

void SettingsModelState::requestResetToShared(const Uuid &dockID) {
    requestListReplacement(dockID, /*adopting=*/false);
}

// The context and both lists are captured by value when the question is asked. They supply the
// counts in the message and are what stillAsAsked compares with on the answer. With an own list of
// 2 tabs and 4 items and a shared one of 3 tabs and 10 items, adopting says 2 copied, 3 and 10
// replaced; resetting says 3 copied, 2 and 4 replaced.
void SettingsModelState::requestListReplacement(const Uuid &dockID, bool adopting) {
    const std::optional<ContentContext> context = shownContent(dockID);
    const std::optional<DockTabSet> own = ownSet(settings_->dock(dockID));
    const DockTabSet shared = settings_->sharedTabs;
    // Points into the local `own`, so it serves the message only; the action captures `own`
    // itself.
    const DockTabSet *ownTabs = own ? &*own : nullptr;
    // Each count is of the list as it is now: what is copied, and what it replaces.
    const std::string message =
        adopting
            ? StringTables::lookup("The shared list is replaced by the list of this dock. Every "
                                   "dock that shows the shared list shows it at once.") +
                  " " +
                  formatText("Tabs copied: %1$d. Replaced in the shared list – tabs: %2$d, items: "
                             "%3$d.",
                             {tabCount(ownTabs), tabCount(&shared), itemCount(&shared)})
            : StringTables::lookup(
                  "The own list of this dock is replaced by a copy of the shared list.") +
                  " " +
                  formatText("Tabs copied: %1$d. Replaced in this dock – tabs: %2$d, items: %3$d.",
                             {tabCount(&shared), tabCount(ownTabs), itemCount(ownTabs)});
    messages_.setConfirmation(ConfirmationRequest{
        .id = Uuid::random().text(),
        .title = StringTables::lookup(adopting ? "Make this list the shared list"
                                               : "Reset this dock to the shared list?"),
        .message = message,
        .confirmTitle = StringTables::lookup(adopting ? "Replace Shared List" : "Reset List"),
        .isDestructive = true,
        .action =
            [weak = std::weak_ptr<SettingsModelState *>(self_), dockID, context, own, shared,
             adopting] {
                const auto self = weak.lock();
                if (!self) {
                    return;
                }
                SettingsModelState &state = **self;
                // Checked before anything changes; on a mismatch the refusal has already been
                // reported, and the settings stay untouched.
                if (!state.stillAsAsked(dockID, context, own, shared)) {
                    return;
                }
                const std::uint64_t since = state.history_.changeCount();
                state.history_.mutate(std::nullopt, [&](DockSettings &settings) {
                    if (adopting) {
                        settings.adoptAsShared(dockID);
                    } else {
                        settings.resetToShared(dockID);
                    }
                });
                state.messages_.announce(adopting ? "Shared list replaced"
                                                  : "List reset to the shared list",
                                         since, state.history_.changeCount());
            },
    });
}

// Reads the backend's settings, not the published copy, and reports the first mismatch found: the
// lists or the dock's source, then a context that was missing when asked, then the address of the
// content. One item added to the shared list while the question is open is enough to refuse.
bool SettingsModelState::stillAsAsked(const Uuid &dockID,
                                      const std::optional<ContentContext> &context,
                                      const std::optional<DockTabSet> &own,
                                      const DockTabSet &shared) {
    const std::shared_ptr<const DockSettings> now = backend_.settings();
    const std::optional<DockConfig> dock = now->dock(dockID);
    std::exception_ptr rejection;
    // An unset mirror flag counts as not mirroring. Both replacements need a dock that shows its
    // own list, so one switched to another source since the question is refused as stale.
    if (!dock || dock->mirrorsSystemDock.value_or(false) || !dock->usesOwnItems ||
        ownSet(dock) != own || now->sharedTabs != shared) {
        rejection = std::make_exception_ptr(TabError::of(TabError::Kind::staleContent));
    } else if (!context) {
        rejection = std::make_exception_ptr(TabError::of(TabError::Kind::missingSet));
    } else {
        try {
            const ContentContext current = backend_.contentContext(dockID);
            if (current.store != context->store) {
                rejection = std::make_exception_ptr(TabError::of(TabError::Kind::wrongDocument));
            } else if (current.arrangement != context->arrangement ||
                       current.arrangementGeneration != context->arrangementGeneration) {
                // The generation is compared as well as the arrangement: asked at generation 4 and
                // answered at 5, the question is refused even if the arrangement itself compares
                // equal.
                rejection =
                    std::make_exception_ptr(TabError::of(TabError::Kind::replacedArrangement));
            }
        } catch (...) {
            // A context that can no longer be resolved is a refusal too, reported with the error
            // that was thrown.
            rejection = std::current_exception();
        }
    }
    if (rejection) {
        rejectTab(rejection, dockID);
        return false;
    }
    return true;
}

void SettingsModelState::importFromSystemDock(const std::optional<Uuid> &onlyDock) {
    const std::uint64_t since = history_.changeCount();
    // The manager's alert is answered inside the step, so the replacement is one step.
    history_.record(std::nullopt, [&] { backend_.reimportFromSystemDock(onlyDock); });
    // When the step recorded nothing the count has not moved, and no toast claims a replacement.
    messages_.announce("List replaced with the items of the macOS Dock", since,
                       history_.changeCount());
}

// Has three endings: a recorded step gets a toast with Undo; no step, but control over the macOS
// Dock, gets a plain toast; neither gets none.
void SettingsModelState::restoreSystemDock() {
    const std::uint64_t since = history_.changeCount();
    history_.record(std::nullopt, [&] { backend_.restoreSystemDockNow(); });
    if (history_.changeCount() > since) {
        messages_.raise("The macOS Dock is back. Hiding it is now turned off.",
                        SettingsToast::Action::undo);
        return;
    }
    // Only where the application (or its helper) may control the macOS Dock was it shown.
    if (backend_.environment().usable(Capability::systemDockControl).isAvailable()) {
        messages_.raise("The macOS Dock has been made visible.", SettingsToast::Action::none);
    }
}

} // namespace moorlane
