// Choosing which tab a dock shows: at once, after the menu being tracked closes, or not while a
// drag inside the docks runs; and the vetting of a tab command's new document.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/tabs/TabCommand.h"
#include "Moorlane/tiles/TabCopy.h"
#include "core/model/TabError.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace moorlane {

// Takes a choice of tab from a click to the settings. requestTabSelection is the gate that
// refuses, stores or passes on a choice; selectNow then builds a changed copy of the settings, and
// applyTabCandidate vets that copy before it is applied. changeMenuTracking counts the open menus
// and runs the stored choices when the last one closes. showTab and selectNow report a rejection
// for the dock, while applyTabCandidate and applySelectionPatch throw and leave the reporting to
// their caller.
DockManager::TabSelectionRequest DockManager::requestTabSelection(const Uuid &tabID,
                                                                  const Uuid &dockID) {
    if (internalDragDepth_ > 0) {
        return TabSelectionRequest::draggingBlocked;
    }
    if (menuTrackingDepth_ <= 0) {
        return selectNow(tabID, dockID) ? TabSelectionRequest::selected
                                        : TabSelectionRequest::notApplied;
    }
    // The open menu's items still refer to the tabs they were built for.
    std::erase_if(deferredTabSelections_, [&](const auto &entry) { return entry.first == dockID; });
    // An earlier choice for this dock was erased just above, so the last one wins: picking tab A
    // and then tab B leaves only B waiting.
    deferredTabSelections_.emplace_back(dockID, tabID);
    return TabSelectionRequest::deferred;
}

// The click must come from a render of this same dock that is still current; one made on an
// outdated bar is reported and not applied.
void DockManager::showTab(const Uuid &tabID, const Uuid &dockID,
                          const std::optional<RenderContext> &render) {
    if (refusesEditing(dockID)) {
        return;
    }
    if (!render || render->dockID != dockID) {
        reportTabRejection(std::make_exception_ptr(TabError::of(TabError::Kind::missingSet)),
                           dockID);
        return;
    }
    try {
        requireCurrent(*render);
    } catch (...) {
        reportTabRejection(std::current_exception(), dockID);
        return;
    }
    if (requestTabSelection(tabID, dockID) == TabSelectionRequest::draggingBlocked && seams.beep) {
        seams.beep();
    }
}

bool DockManager::selectNow(const Uuid &tabID, const Uuid &dockID) {
    if (refusesEditing(dockID)) {
        return false;
    }
    std::optional<RenderContext> render;
    try {
        render = renderContext(dockID);
    } catch (...) {
        reportTabRejection(std::current_exception(), dockID);
        return false;
    }
    // The tab must belong to the set the dock shows: anything else would leave a selection that
    // names no tab.
    try {
        (void)settings->context(render->content.setID, tabID, ArrangementScope::current(),
                                render->content.store.effectiveURL, arrangementGeneration_);
    } catch (...) {
        reportTabRejection(std::current_exception(), dockID);
        return false;
    }
    const auto before = settings->shownTab(dockID);
    DockSettings candidate = settings.value();
    for (DockConfig &dock : candidate.docks) {
        if (dock.id != dockID) {
            continue;
        }
        // A dock remembers two selections, one in the shared set and one among its own tabs. Only
        // the one for the set it shows now is changed, so the other is still there after a switch.
        if (render->content.setID == candidate.sharedTabs.id) {
            dock.selectedSharedTabID = tabID;
        } else {
            dock.selectedOwnTabID = tabID;
        }
    }
    try {
        applyTabCandidate(candidate, *render, true);
    } catch (...) {
        reportTabRejection(std::current_exception(), dockID);
    }
    // Asked of the settings again, because the candidate may have been refused. Choosing the tab
    // that is already shown returns true without a confirmation on the strip.
    const auto shown = settings->shownTab(dockID);
    // The dock shows another tab now: its strip confirms the change.
    if (shown && (!before || before->tabID != shown->tabID)) {
        if (const auto panel = controller(dockID)) {
            panel->confirmTabChange();
        }
    }
    return shown && shown->tabID == tabID;
}

void DockManager::changeMenuTracking(int delta) {
    // Held at 0, because a surplus close would otherwise leave -1 and the next open menu would
    // count as none. With two menus open, closing one leaves 1 and the stored choices go on
    // waiting.
    menuTrackingDepth_ = std::max(0, menuTrackingDepth_ + delta);
    if (menuTrackingDepth_ == 0 && delta < 0) {
        runDeferredTabSelections();
    }
}

void DockManager::runDeferredTabSelections() {
    // Emptied first: a selection that opens a menu again cannot run twice.
    const auto pending = std::exchange(deferredTabSelections_, {});
    for (const auto &[dockID, tabID] : pending) {
        if (didShutDown_) {
            return;
        }
        selectNow(tabID, dockID);
    }
}

void DockManager::applyTabCandidate(const DockSettings &candidate, const RenderContext &render,
                                    bool selectionOnly) {
    if (readOnlyReason_) {
        throw TabCommandRefusal::readOnly(*readOnlyReason_);
    }
    if (settings->isMirroringSystemDock(render.dockID)) {
        throw TabCommandRefusal::mirrorsSystemDock();
    }
    requireCurrent(render);
    candidate.validateTabs();
    if (selectionOnly) {
        const auto find = [&](const DockSettings &document) -> const DockConfig * {
            const auto found =
                std::find_if(document.docks.begin(), document.docks.end(),
                             [&](const DockConfig &dock) { return dock.id == render.dockID; });
            return found == document.docks.end() ? nullptr : &*found;
        };
        const DockConfig *current = find(settings.value());
        if (!find(candidate) || !current) {
            throw TabError::of(TabError::Kind::missingDock);
        }
        // Puts the old selection back into a copy and compares that with the live document, so any
        // other difference shows up. A candidate that selects tab B and also alters another dock
        // is refused as an invalid structure.
        DockSettings copy = candidate;
        for (DockConfig &dock : copy.docks) {
            if (dock.id == render.dockID) {
                dock.selectedOwnTabID = current->selectedOwnTabID;
                dock.selectedSharedTabID = current->selectedSharedTabID;
            }
        }
        if (!(copy == settings.value())) {
            throw TabError::invalidStructure("selection");
        }
    }
    applyChecked(candidate, true, SettingsChange::edit);
}

// The patch is laid over the settings as they are now. No render comes with it, so only the
// read-only state is tested before applyChecked.
void DockManager::applySelectionPatch(const TabSelectionPatch &patch, bool reversing) {
    if (readOnlyReason_) {
        throw TabCommandRefusal::readOnly(*readOnlyReason_);
    }
    applyChecked(patch.applied(settings.value(), reversing), true, SettingsChange::edit);
}

} // namespace moorlane
