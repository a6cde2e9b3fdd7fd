// The polls of the running manager: the conditions gathered from its settings, environment and
// panels, handed to the scheduler, and the handlers the scheduler's timers call.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/PollConditions.h"
#include "Moorlane/manager/PollScheduler.h"
#include "platform/Platform.h"
#include "platform/files/Trash.h"
#include "platform/runtime/Clock.h"

namespace moorlane {

void DockManager::installPolls() {
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (loop == nullptr || polls_) {
        return;
    }
    polls_ = PollScheduler::make(*loop, monotonicNow);
    using Poll = PollPlan::Poll;
    polls_->handlers[Poll::environment] =
        guarded([](DockManager &manager) { manager.checkEnvironment(); });
    polls_->handlers[Poll::systemDock] = guarded([](DockManager &manager) {
        // Only the rebuild's own look at the macOS Dock exists so far.
        ++manager.counters_.systemDockChecks;
        manager.scheduleRebuild();
    });
    polls_->handlers[Poll::trash] = guarded([](DockManager &manager) { manager.readTrash(); });
    polls_->handlers[Poll::hoverReconcile] = guarded([](DockManager &manager) {
        bool hovered = false;
        for (const auto &[dockID, panel] : manager.controllers_) {
            hovered = hovered || panel->pointerInside || panel->isExpanded;
        }
        if (!hovered) {
            manager.updatePollConditions();
        }
    });
}

const PollScheduler *DockManager::pollScheduler() const { return polls_.get(); }

PollConditions::Facts DockManager::pollFacts() const {
    PollConditions::Facts facts;
    facts.settings = settings.value();
    facts.environment = environment();
    for (const auto &[dockID, panel] : controllers_) {
        PollConditions::Panel state{.parked = panel->isParked,
                                    .pointerInside = panel->pointerInside,
                                    .expanded = panel->isExpanded,
                                    .hoverLabelVisible = panel->flashing,
                                    .hoverLabelFlashing = panel->flashing};
        const DockLayout &layout = displayedLayout(dockID);
        for (const Tile &tile : panel->barView().tiles) {
            const Uuid *itemID = tile.source.itemID();
            if (tile.source.kind != Tile::Source::Kind::item || itemID == nullptr) {
                continue;
            }
            for (const DockItem &item : layout.items) {
                if (item.id == *itemID && item.kind == DockItemKind::trash) {
                    state.showsTrashTile = true;
                }
            }
        }
        facts.panels.push_back(state);
    }
    facts.anyDockSuppressedByFullScreen = suppressedByFullScreen_;
    facts.anyDockSuppressedBySystemDock = suppressedBySystemDock_;
    facts.systemDockHiddenByUs = seams.systemDockHiddenByUsProvider().value_or(false);
    facts.screensAwake = screensAwake_;
    facts.displayLifecycleReady = displayLifecycle_ && displayLifecycle_->isReady();
    facts.sessionActive = sessionActive_;
    facts.pointerPushingSince = pointerPushingSince_;
    return facts;
}

void DockManager::updatePollConditions() {
    if (!polls_) {
        return;
    }
    if (didShutDown_) {
        polls_->invalidateAll();
        return;
    }
    polls_->apply(PollConditions::compute(pollFacts()));
}

void DockManager::stopPolls() {
    if (polls_) {
        polls_->invalidateAll();
        polls_->handlers.clear();
    }
}

void DockManager::checkEnvironment() {
    if (didShutDown_) {
        return;
    }
    const RuntimeEnvironment before = environment();
    refreshStatusFile();
    tickFeatures(monotonicNow());
    if (!(environment() == before)) {
        rebuildPanels();
    }
    checkFullScreen();
}

void DockManager::readTrash() {
    if (didShutDown_ || !environment().usable(Capability::trash).isAvailable()) {
        return;
    }
    const platform::TrashService *trash = platform::Platform::current().trash.get();
    if (trash == nullptr) {
        return;
    }
    ++counters_.trashReads;
    const bool full = trash->isFull();
    if (full != trashFull_) {
        trashFull_ = full;
        rebuildPanels();
    }
}

void DockManager::trustDidChange() {
    if (didShutDown_) {
        return;
    }
    updatePollConditions();
    rebuildPanels();
}

} // namespace moorlane
