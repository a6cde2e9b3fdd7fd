// The panel rebuild: one panel controller per dock that is to be seen, on its display, and none
// for the others; the coalesced rebuild, the tiles and layout a dock shows, and the full-screen
// check.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/kit/FeatureCalls.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/tiles/FileFactsCache.h"
#include "core/coexistence/CoexistenceScene.h"
#include "foundation/RawEnum.h"
#include "platform/Platform.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"

#include <cstdio>
#include <map>

namespace moorlane {

// Turns the settings, the connected displays and the state of the macOS Dock into the panel
// controllers held in controllers_. Change events go through scheduleRebuild, which gathers a
// burst of them into one later pass; whoever needs the result at once calls rebuildPanels. A pass
// first works out which docks may be seen, then makes or updates a controller for each of them,
// and last closes the others with a reason for the diagnostics. checkFullScreen supplies the set
// of full-screen displays and runs a pass when that set changes. No pass runs before the display
// lifecycle exists and is ready.
DisplayLifecycle &DockManager::displayLifecycle() {
    // Built on first use and kept. rebuildPanels tests the pointer without calling this method, so
    // passes stay off until something has asked for the lifecycle once.
    if (!displayLifecycle_) {
        displayLifecycle_ = DisplayLifecycle::make({
            .now = &DockManager::monotonicNow,
            .schedule = [weak = weak_from_this()](double delay, std::function<void()> action)
                -> DisplayLifecycle::Cancel {
                // The manager owns the lifecycle, so a strong capture here would make a cycle.
                // With the manager gone the action is dropped, and the caller still gets a cancel
                // function that can be called and does nothing.
                const auto self = weak.lock();
                if (!self) {
                    return [] {};
                }
                return self->seams.scheduleDisplayRefresh(std::move(action), delay);
            },
        });
        // Displays first, then the polls of the manager that is active again.
        displayLifecycle_->setReconcile(guarded([](DockManager &manager) {
            manager.reconcileDisplays();
            manager.leaveOrEnterIdle();
        }));
    }
    return *displayLifecycle_;
}

// Returns before anything is rebuilt. Callers may ask as often as they like: they all poke the
// same debouncer, and the pass comes after rebuildDelay.
void DockManager::scheduleRebuild() {
    if (didShutDown_) {
        return;
    }
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    // With no main loop there is nothing to time the delay with, so the request is dropped and not
    // run at once.
    if (loop == nullptr) {
        return;
    }
    if (!rebuildDebounce_) {
        rebuildDebounce_ = std::make_unique<platform::Debouncer>(*loop, rebuildDelay, [this] {
            // Tested again, because shutdown can come between the poke and the firing.
            if (!didShutDown_) {
                rebuildPanels();
            }
        });
    }
    rebuildDebounce_->poke();
}

// A mirroring dock shows what was last read from the macOS Dock, any other dock what the settings
// hold. The result is a reference: copy it before the mirror or the settings change.
const DockLayout &DockManager::displayedLayout(const Uuid &dockID) const {
    if (settings->isMirroringSystemDock(dockID)) {
        // Nothing read yet: an empty list rather than another list passed off as the mirror.
        static const DockLayout nothingRead;
        const auto &mirrored = systemDockMirror_.layout();
        return mirrored ? *mirrored : nothingRead;
    }
    return settings->layout(dockID);
}

// An id without a controller is ignored. The observers are told first, while the controller can
// still be found in controllers_; the popovers are told last, once it is gone from there.
void DockManager::closeController(const Uuid &dockID, bool fading, DockDiagnostics::Reason reason) {
    const auto found = controllers_.find(dockID);
    if (found == controllers_.end()) {
        return;
    }
    for (BarObserver *observer : barObservers()) {
        observer->barWillClose(dockID);
    }
    // This reference keeps the controller alive past the erase, until the popovers have been told.
    const std::shared_ptr<DockPanelController> closing = found->second;
    closing->close(fading, reason);
    controllers_.erase(found);
    if (popovers_) {
        popovers_->barChanged(dockID, true);
    }
}

// The flag holds for one pass only. During it, a bar whose tiles and frame come out as before is
// not reported to the popovers, so one that is open over it is left alone.
void DockManager::rebuildPanelsKeepingUnchangedBars() {
    keepsPopoversOverUnchangedBars_ = true;
    rebuildPanels();
    keepsPopoversOverUnchangedBars_ = false;
}

// Works synchronously on the caller's stack. The order of the steps matters: the plan must be
// complete before the docks are judged, and the set of visible docks must be complete before any
// controller is closed.
void DockManager::rebuildPanels() {
    if (!displayLifecycle_ || !displayLifecycle_->isReady()) {
        return;
    }
    makeRoom_.retainDisplays(connectedDisplayUUIDs());
    if (didShutDown_) {
        return;
    }
    // This pass does the work the pending one was asked for, so its timer is stopped rather than
    // left to run a second pass.
    if (rebuildDebounce_) {
        rebuildDebounce_->cancel();
    }
    ++counters_.rebuilds;

    // Read once for the whole pass.
    const std::vector<DisplayInfo> connected = displays.value();
    const DockSettings current = settings.value();
    // The map points into connected, which must therefore stay unchanged until the pass ends.
    std::map<std::string, const DisplayInfo *> byUUID;
    for (const DisplayInfo &display : connected) {
        // Two displays with one identifier: the first wins.
        if (byUUID.emplace(display.uuid, &display).second) {
            lastVisibleFrames_[display.uuid] = display.screen.visibleFrame;
        }
    }

    const SystemDockLocator::Location location = locateSystemDock(connected);
    systemDockSlidesInOn.setIfChanged(location.slidesInOn);

    const auto &seen = systemDockWatch_.facts();
    // No facts yet counts as not hidden by us, so the release of held space further down is
    // skipped.
    lastHiddenByUs_ = seen && seen->sighting.hiddenByMoorlane;

    const auto scene = systemDockWatch_.scene();
    // Without a scene nothing says which docks have to stand aside, so the pass ends here and
    // leaves the present panels as they are.
    if (!scene) {
        return;
    }
    const Coexistence::Outcome outcome = Coexistence::resolve(*scene);
    systemDockEdges.setIfChanged(outcome.edges);
    // Where it only slides in: the places the slide-in tracker holds or targets.
    std::set<DockPlace> slidingIn;
    for (const DockPlace &place : systemDockWatch_.slideIn().places()) {
        slidingIn.insert(place);
    }
    for (const SystemDockSlideIn::Target &target : systemDockWatch_.slideIn().targets()) {
        slidingIn.insert(target.place);
    }
    // Built anew from the edges that are not mere slide-in places. If the outcome names display A
    // at the bottom and display B at the left, and B at the left is in slidingIn, only A at the
    // bottom is kept.
    confirmedSystemDockEdges_.clear();
    for (const auto &[uuid, edge] : outcome.edges) {
        if (!slidingIn.contains(DockPlace{uuid, edge})) {
            confirmedSystemDockEdges_.emplace(uuid, edge);
        }
    }
    // An assumed edge is published as no value, so that a reader can tell it from one that is
    // known.
    systemDockHomeEdge = outcome.edgeIsAssumed ? std::nullopt : std::optional(outcome.edge);
    edgeZones_ = systemDockWatch_.pushZones();
    // macOS may go on keeping space for a macOS Dock this system hid: it is made to let go now
    // and then.
    if (lastHiddenByUs_ && !outcome.edges.empty()) {
        const double now = monotonicNow();
        // The first pass that gets here releases at once, later ones only when
        // heldSpaceReleaseInterval has gone by. Without the limit every rebuild would repeat the
        // call.
        if (!lastHeldSpaceRelease_ || now - *lastHeldSpaceRelease_ >= heldSpaceReleaseInterval) {
            lastHeldSpaceRelease_ = now;
            seams.releaseSystemDockHeldSpace();
        }
    }
    coexistence.setIfChanged(outcome.plan);

    // A copy, because the features and the guards below may add to it while outcome stays as it
    // was resolved.
    RebuildPlan plan = outcome.rebuild;
    contributeFeatures(plan, connected, current);
    if (environment().facts.accessibilityTrusted) {
        for (const auto &guard : outcome.plan.fullScreenGuards) {
            plan.guardEdge({guard.displayUUID, guard.edge}, 2);
        }
    }
    // Stored before the catalog and the panels are touched, so that code they reach reads the plan
    // of this pass and not the one before.
    rebuildPlan_ = plan;
    syncWindowCatalogConsumers();

    ++counters_.runningAppsCalls;
    // One list for every dock of the pass, so that they agree on what runs.
    const std::vector<Tile::App> running = seams.runningAppsProvider();
    FileFactsCache *tileFacts = fileFacts();

    // visible decides what lives on: a controller whose id is missing from it is closed after the
    // loop. heldBack takes the docks that the plan keeps away; they are closed with a fade now and
    // fade in again when they return.
    std::set<Uuid> visible;
    std::set<Uuid> heldBack;
    // The bars that keep their space, by display.
    MakeRoomController::Footprints footprints;
    suppressedByFullScreen_ = false;
    suppressedBySystemDock_ = false;
    const bool makeRoomAvailable =
        environment().availability(Capability::fullScreenMakeRoom).isAvailable();

    // Each continue leaves the dock out of visible, and that alone is what closes a panel it may
    // still have. A dock that is switched off or has no display sets neither of the suppressed
    // flags, since it would not be seen anyway.
    for (const DockConfig &dock : current.docks) {
        if (!dock.enabled || docksHiddenByShortcut.value() || byUUID.empty()) {
            continue;
        }
        const auto display = byUUID.find(dock.displayUUID);
        if (display == byUUID.end()) {
            continue;
        }
        const bool inFullScreen = fullScreenDisplays->contains(dock.displayUUID);
        // The dock's own choice goes before the general one. A dock without its own value, under a
        // general makeRoom, ends up with show where the capability is missing.
        FullScreenBehavior behavior = dock.fullScreenBehavior.value_or(current.fullScreenBehavior);
        if (behavior == FullScreenBehavior::makeRoom && !makeRoomAvailable) {
            behavior = FullScreenBehavior::show;
        }
        if (inFullScreen && hidesBar(behavior, dock.isFloating())) {
            suppressedByFullScreen_ = true;
            continue;
        }
        if (plan.reason(dock)) {
            suppressedBySystemDock_ = true;
            heldBack.insert(dock.id);
            continue;
        }
        visible.insert(dock.id);
        // Indexing adds an empty slot for a dock that had no panel. The slot must be filled right
        // away: the log and the shortcut code use the entries of controllers_ without testing them
        // for null.
        auto &slot = controllers_[dock.id];
        const bool made = !slot;
        if (made) {
            slot = makeController ? makeController(dock.id)
                                  : std::make_shared<DockPanelController>(dock.id, panelHost());
            if (diagnostics) {
                diagnostics->record(DockDiagnostics::Kind::panelCreated,
                                    DockDiagnostics::State::absent, DockDiagnostics::State::hidden,
                                    DockDiagnostics::Reason::configuration, dock.id.text(),
                                    dock.displayUUID);
            }
        }
        // A reference of its own, so the panel stays alive whatever the calls below do to the map.
        const std::shared_ptr<DockPanelController> panel = slot;
        // Written on each pass, with 0 for a place that has no guard, so a guard that has gone
        // does not linger in the panel.
        const auto guard = plan.edgeGuardDepth().find({dock.displayUUID, dock.edge});
        panel->edgeGuardDepth = guard == plan.edgeGuardDepth().end() ? 0 : guard->second;
        // A floating dock never parks. An edge dock with auto-hide off still parks on a
        // full-screen display when its behavior is reveal, and stops once that display leaves full
        // screen, because checkFullScreen then runs another pass.
        const bool parks =
            !dock.isFloating() && (dock.autohide.value_or(current.autohide) ||
                                   (inFullScreen && behavior == FullScreenBehavior::reveal));
        // What the bar drew before, when an unchanged bar keeps its popover.
        std::optional<std::pair<std::vector<std::string>, Rect>> drawn;
        // Called before and after the update to compare the two results. A panel without a window
        // counts as an empty frame.
        const auto drawing = [&panel] {
            std::vector<std::string> signatures;
            for (const Tile &tile : panel->barView().tiles) {
                signatures.push_back(tile.signature());
            }
            return std::pair{std::move(signatures),
                             panel->panel() ? panel->panel()->frame() : Rect{}};
        };
        // A panel made in this pass has drawn nothing to compare with, so it is reported as
        // changed in any case.
        if (keepsPopoversOverUnchangedBars_ && !made) {
            drawn = drawing();
        }
        panel->update(display->second->screen, dock, tiles(dock.id, current, running), current,
                      parks);
        // A parking bar keeps no space and is left out. The footprint is read after the update, so
        // that it fits the new tiles and the new frame.
        if (!parks) {
            footprints[dock.displayUUID].push_back(panel->footprint());
        }
        // hiddenForSystemDock_ still holds the set of the pass before. A dock found in it is
        // coming back after standing aside, so it fades in; a dock made for another reason does
        // not.
        if (made && hiddenForSystemDock_.contains(dock.id)) {
            panel->fadeIn();
        }
        if (made) {
            logPanel(*panel, *display->second);
        }
        for (BarObserver *observer : barObservers()) {
            observer->barConfigured(dock.id, panel->barView().tiles);
        }
        // Outside rebuildPanelsKeepingUnchangedBars drawn is empty, and the popovers are told
        // about each dock. Inside it, three tiles that come out the same in the same frame are
        // passed over in silence, while a fourth tile or a moved frame is reported.
        if (popovers_ && !(drawn && *drawn == drawing())) {
            popovers_->barChanged(dock.id, false);
        }
    }

    // Collected first and closed in a second loop, because closeController erases from
    // controllers_ and would break the walk over it.
    std::vector<std::pair<Uuid, DockDiagnostics::Reason>> closing;
    for (const auto &[dockID, panel] : controllers_) {
        if (visible.contains(dockID)) {
            continue;
        }
        const auto dock = current.dock(dockID);
        DockDiagnostics::Reason reason = DockDiagnostics::Reason::unknown;
        // The order decides which reason is recorded when several hold. A dock that is switched
        // off while the shortcut hides everything is recorded as shortcut, but one deleted from
        // the settings as configuration.
        if (!dock) {
            reason = DockDiagnostics::Reason::configuration;
        } else if (docksHiddenByShortcut.value()) {
            reason = DockDiagnostics::Reason::shortcut;
        } else if (!dock->enabled) {
            reason = DockDiagnostics::Reason::configuration;
        } else if (!byUUID.contains(dock->displayUUID)) {
            reason = DockDiagnostics::Reason::displayMissing;
        } else if (const auto why = plan.reason(*dock)) {
            switch (*why) {
            case HiddenReason::systemDockKept:
                reason = DockDiagnostics::Reason::systemDockKept;
                break;
            case HiddenReason::systemDockFullScreen:
                reason = DockDiagnostics::Reason::fullScreen;
                break;
            case HiddenReason::waitingForPreset:
                reason = DockDiagnostics::Reason::waitingForPreset;
                break;
            case HiddenReason::systemDockVisible:
                // Only a macOS Dock that slides in on this very display is recorded as a
                // prediction from the pointer; another visible one gives no closer reason.
                reason = location.slidesInOn == dock->displayUUID
                             ? DockDiagnostics::Reason::pointerPrediction
                             : DockDiagnostics::Reason::unknown;
                break;
            }
        } else if (fullScreenDisplays->contains(dock->displayUUID)) {
            reason = DockDiagnostics::Reason::fullScreen;
        }
        closing.emplace_back(dockID, reason);
    }
    for (const auto &[dockID, reason] : closing) {
        closeController(dockID, heldBack.contains(dockID), reason);
    }
    // Replaced only now: the panel loop needed the old set and the closing loop needed heldBack,
    // which is not to be read after this move. logRebuild below relies on the new set.
    hiddenForSystemDock_ = std::move(heldBack);
    syncEdgeGuards(outcome.plan.fullScreenGuards, byUUID);
    // The files the tiles asked about are checked again off the main thread.
    if (tileFacts != nullptr) {
        tileFacts->askAgain();
    }
    logRebuild(current);
    // barConfigured comes dock by dock in the middle of the pass. This call comes once, when the
    // panels have been made and closed, so an observer can look at the whole set.
    for (BarObserver *observer : barObservers()) {
        observer->barsRebuilt();
    }
    barsChangedForPlacement(footprints);
    updatePollConditions();
    checkWindowOverlap();
    // The coexistence mode may have changed: the status file reports it.
    writeStatusIfChanged();
    // Sent last, so that listeners find the placement, the poll conditions and the status already
    // brought up to date.
    barsDidRebuild.send();
}

void DockManager::logPanel(const DockPanelController &controller, const DisplayInfo &display) {
    if (!seams.log || !controller.panel()) {
        return;
    }
    const platform::Window &window = *controller.panel();
    const Rect frame = window.frame();
    // %g drops trailing zeros and keeps six significant digits: 800.0 becomes 800 and 12.5 stays
    // 12.5. The longest result fits the 32 characters.
    const auto number = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return std::string(text);
    };
    seams.log("panel: dock " + controller.dockID().text() + " on display \"" + display.name +
              "\": window " + std::to_string(window.number()) + " at level " +
              std::to_string(window.level()) + ", frame (" + number(frame.minX()) + ", " +
              number(frame.minY()) + ", " + number(frame.width()) + ", " + number(frame.height()) +
              ")" + (controller.isParked ? ", parked" : ""));
}

// Walks the docks of the settings and not the controllers, so that a dock which is not shown
// appears too, with the reason it is hidden.
void DockManager::logRebuild(const DockSettings &current) {
    if (!seams.log) {
        return;
    }
    std::string line = "rebuilt:";
    if (current.docks.empty()) {
        line += " no docks";
    }
    for (const DockConfig &dock : current.docks) {
        // The bare identifier stays in the line when the display is not connected; otherwise its
        // quoted name takes the place.
        std::string displayName = dock.displayUUID;
        for (const DisplayInfo &display : displays.value()) {
            if (display.uuid == dock.displayUUID) {
                displayName = "\"" + display.name + "\"";
                break;
            }
        }
        line += " dock " + dock.id.text() + " at the " + std::string(rawValue(dock.edge)) +
                " of display " + displayName;
        if (const auto shown = controllers_.find(dock.id); shown != controllers_.end()) {
            const std::size_t count = shown->second->barView().tiles.size();
            line += " shown with " + std::to_string(count) + (count == 1 ? " tile;" : " tiles;");
        } else if (hiddenForSystemDock_.contains(dock.id)) {
            line += " hidden for the macOS Dock;";
        } else if (!dock.enabled) {
            line += " switched off;";
        } else {
            line += " hidden;";
        }
    }
    // Each dock's part ends in a semicolon, and the last one is cut off. With no docks the line
    // ends in a word and stays whole.
    if (line.back() == ';') {
        line.pop_back();
    }
    if (line != lastRebuildLine_) {
        // A rebuild that changes nothing says nothing: polls rebuild often.
        lastRebuildLine_ = line;
        seams.log(line);
    }
}

// An unchanged set costs no pass, only the overlap check. After a change that check is left to
// rebuildPanels, which makes it near its end.
void DockManager::checkFullScreen() {
    if (didShutDown_) {
        return;
    }
    ++counters_.fullScreenChecks;
    const std::set<std::string> now = seams.fullScreenProvider(displays.value());
    if (now == fullScreenDisplays.value()) {
        checkWindowOverlap();
        return;
    }
    if (diagnostics) {
        const std::set<std::string> &before = fullScreenDisplays.value();
        // Holds the displays that are in one set but not in the other. Going from A and B to B and
        // C records A as active to inactive and C as inactive to active, and nothing for B. It
        // must be worked out before the new set is published, or there would be no difference
        // left.
        std::set<std::string> changed;
        for (const auto &uuid : before) {
            if (!now.contains(uuid)) {
                changed.insert(uuid);
            }
        }
        for (const auto &uuid : now) {
            if (!before.contains(uuid)) {
                changed.insert(uuid);
            }
        }
        for (const auto &uuid : changed) {
            const auto state = [](bool active) {
                return active ? DockDiagnostics::State::active : DockDiagnostics::State::inactive;
            };
            diagnostics->record(DockDiagnostics::Kind::fullScreen, state(before.contains(uuid)),
                                state(now.contains(uuid)), DockDiagnostics::Reason::fullScreen,
                                std::nullopt, uuid);
        }
    }
    // Published before the pass, which reads fullScreenDisplays to decide what hides and what
    // parks.
    fullScreenDisplays.set(now);
    rebuildPanels();
}

} // namespace moorlane
