// The polls of the running manager: the conditions gathered from its settings, environment and
// panels, handed to the scheduler, and the handlers the scheduler's timers call. The badges, the
// window avoider and the configuration backups are reached through hooks that their own code
// fills; a poll whose hook is unset does nothing.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"

#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/manager/PollConditions.h"
#include "Moorlane/manager/PollScheduler.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/systemdock/SystemDock.h"
#include "Moorlane/widgets/DockWeatherStore.h"
#include "Moorlane/widgets/WidgetTicker.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "core/coexistence/WindowOverlap.h"
#include "platform/InstalledPlatform.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"
#include "platform/desktop/Screens.h"
#include "platform/files/Trash.h"
#include "platform/runtime/Clock.h"
#include "platform/system/Processes.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <set>
#include <vector>

namespace moorlane {

// Creates the scheduler and fills its handlers, but starts no poll by itself: updatePollConditions
// decides which ones run. Since stopPolls leaves polls_ set, a later call returns early and does
// not fill the handlers again.
void DockManager::installPolls() {
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (loop == nullptr || polls_) {
        return;
    }
    polls_ = PollScheduler::make(*loop, monotonicNow);
    using Poll = PollPlan::Poll;
    // The handlers capture nothing and receive the manager as an argument from guarded, so none of
    // these lambdas stores a pointer to it.
    polls_->handlers[Poll::environment] =
        guarded([](DockManager &manager) { manager.checkEnvironment(); });
    polls_->handlers[Poll::systemDock] =
        guarded([](DockManager &manager) { manager.checkSystemDock(); });
    polls_->handlers[Poll::badges] = guarded([](DockManager &manager) {
        // Counts the attempt, also when no hook is set and nothing gets read.
        ++manager.counters_.badgeReads;
        if (manager.pollHooks.readBadges) {
            // The answer may arrive after this handler has returned, so it goes through a second
            // guarded callback, and badgesRead tests for shutdown again.
            manager.pollHooks.readBadges(manager.guarded(
                [](DockManager &later, std::optional<Badges> read) { later.badgesRead(read); }));
        }
    });
    polls_->handlers[Poll::trash] = guarded([](DockManager &manager) { manager.readTrash(); });
    polls_->handlers[Poll::hoverReconcile] =
        guarded([](DockManager &manager) { manager.reconcileHoverIfNeeded(); });
    polls_->handlers[Poll::avoiderFallback] = guarded([](DockManager &manager) {
        if (manager.pollHooks.pollFrontmostWindow) {
            manager.pollHooks.pollFrontmostWindow();
        }
    });
    polls_->handlers[Poll::windowPresence] = guarded([](DockManager &manager) {
        // These are the three conditions that updatePollConditions combines as active, tested here
        // at the moment of the call.
        const bool ready = manager.displayLifecycle_ && manager.displayLifecycle_->isReady();
        if (!manager.screensAwake_ || !manager.sessionActive_ || !ready) {
            return;
        }
        if (const auto catalog = manager.windowCatalogFeature()) {
            catalog->pollMetadata();
        }
    });
    polls_->handlers[Poll::configurationBackups] = guarded([](DockManager &manager) {
        // The backups are judged by wall time, whereas the scheduler itself runs on the monotonic
        // clock.
        if (const platform::Clock *clock = platform::Platform::current().clock.get()) {
            manager.backUpConfigurationIfDue(clock->wall());
        }
    });
    polls_->handlers[Poll::windowOverlap] =
        guarded([](DockManager &manager) { manager.checkWindowOverlap(); });
}

const PollScheduler *DockManager::pollScheduler() const { return polls_.get(); }

// Takes one snapshot of what the poll plan depends on. updatePollConditions passes it to
// PollConditions::compute and also reads its own active state from it, so both decide on the same
// values.
PollConditions::Facts DockManager::pollFacts() const {
    PollConditions::Facts facts;
    facts.settings = settings.value();
    facts.environment = environment();
    for (const auto &[dockID, panel] : controllers_) {
        // Both hover label fields come from the one flashing flag. reconcileHoverIfNeeded fills
        // them the same way; the two places must stay alike, or the poll and its handler would
        // disagree about which panel is hovered.
        PollConditions::Panel state{.parked = panel->isParked,
                                    .pointerInside = panel->pointerInside,
                                    .expanded = panel->isExpanded,
                                    .hoverLabelVisible = panel->flashing,
                                    .hoverLabelFlashing = panel->flashing};
        const DockLayout &layout = displayedLayout(dockID);
        for (const Tile &tile : panel->barView().tiles) {
            // A tile carries only the ID of its item, so whether it is the trash has to be looked
            // up in the layout now displayed. Tiles of another source kind, or without an item ID,
            // cannot match.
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
    // An unknown answer counts as not hidden by us.
    facts.systemDockHiddenByUs = seams.systemDockHiddenByUsProvider().value_or(false);
    facts.screensAwake = screensAwake_;
    facts.displayLifecycleReady = displayLifecycle_ && displayLifecycle_->isReady();
    facts.sessionActive = sessionActive_;
    facts.pointerPushingSince = pointerPushingSince_;
    facts.configurationBackupsWanted = configurationBackupsWanted();
    // Without a catalog feature the field keeps its default.
    if (const auto catalog = windowCatalogFeature()) {
        facts.windowPresenceWanted = catalog->wantsMetadataPoll();
    }
    facts.avoiderObserverMissing =
        pollHooks.avoiderObserverMissing && pollHooks.avoiderObserverMissing();
    // The platform is taken as a pointer and tested, so with none installed, or without its
    // accessibility service, transparency counts as not reduced.
    const platform::Platform *live = platform::installedPlatform();
    facts.reduceTransparency =
        live && live->accessibility && live->accessibility->reduceTransparency();
    facts.increaseContrast = QuilletAccessibility::increaseContrast();
    return facts;
}

// Brings the timers, the edge monitor, the widget ticker and the weather store in line with the
// current state. It belongs after a change to anything pollFacts reads. Before installPolls it
// does nothing, so the edge monitor is not installed from here that early either.
void DockManager::updatePollConditions() {
    if (!polls_) {
        return;
    }
    // After shutdown the same call winds things down: the monitor goes, the timers are
    // invalidated, the ticker stops, and the weather store is given no items and an inactive
    // state. No facts are gathered any more.
    if (didShutDown_) {
        removeEdgeMonitor();
        polls_->invalidateAll();
        if (widgetTicker_) {
            widgetTicker_->stop();
        }
        if (weatherStore_) {
            weatherStore_->update({}, false);
        }
        return;
    }
    // Has to precede pollFacts, which asks the catalog whether it wants the metadata poll; with
    // the order reversed, the answer would reflect the consumers from before.
    syncWindowCatalogConsumers();
    const PollConditions::Facts facts = pollFacts();
    polls_->apply(PollConditions::compute(facts));
    const bool active = facts.screensAwake && facts.displayLifecycleReady && facts.sessionActive;
    // Places are display and edge pairs, so two docks at the bottom of one display make one place.
    // A controller without a panel, or whose dock has left the settings, contributes none.
    std::set<DockPlace> shownPlaces;
    for (const auto &[dockID, controller] : controllers_) {
        if (const auto dock = settings->dock(dockID); dock && controller->panel()) {
            shownPlaces.insert({dock->displayUUID, dock->edge});
        }
    }
    // The edge monitor is installed only if the session is active, the manager runs and the watch
    // wants the pointer. If one of these fails, the monitor is removed in the same pass.
    if (active && isRunning() &&
        systemDockWatch_.wantsPointer(shownPlaces, displays->size(), !shownPlaces.empty(),
                                      settings->avoidSystemDock, lastHiddenByUs_)) {
        installEdgeMonitorIfNeeded();
    } else {
        removeEdgeMonitor();
    }
    // The ticker and the store are also called while inactive, with active false, so that they
    // learn of the pause.
    if (widgetTicker_) {
        widgetTicker_->update(shownWidgetKinds(), active);
    }
    if (weatherStore_) {
        weatherStore_->update(shownItems(), active);
    }
}

// Invalidates the timers before their handlers are dropped. The scheduler object itself stays, so
// pollScheduler still returns it.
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
    // Must be a copy taken before the two refreshes below, since it is what their effect on the
    // environment is measured against.
    const RuntimeEnvironment before = environment();
    refreshStatusFile();
    tickFeatures(monotonicNow());
    if (!(environment() == before)) {
        rebuildPanels();
    }
    // The information tiles and the full screen state are refreshed on each pass, also when the
    // environment stayed the same and the panels were not rebuilt.
    refreshInformationTiles();
    checkFullScreen();
}

void DockManager::readTrash() {
    if (didShutDown_ || !environment().usable(Capability::trash).isAvailable()) {
        return;
    }
    // Counts reads that are really started: a shutdown or an unavailable trash capability has
    // returned before this.
    ++counters_.trashReads;
    SystemDock::readTrash(guarded([](DockManager &manager, bool full) {
        // Panels are rebuilt only when the state flips. Reads of empty, full, full, starting from
        // empty, cause a single rebuild, at the first full.
        if (full != manager.trashFull_) {
            manager.trashFull_ = full;
            manager.rebuildPanels();
        }
    }));
}

void DockManager::trustDidChange() {
    if (didShutDown_) {
        return;
    }
    avoidanceStartsOver();
    // The trust decides whether a hide can be carried out: a confirmed one is tried again.
    if (settings->hideSystemDock && !hideAwaitsConfirmation_ &&
        MachineState::optionalBool(MachineState::Key::hideSystemDockConfirmed) == true) {
        // An unset confirmation is not equal to true, so a hide that was never confirmed does not
        // get here, nor does one whose question is still open.
        seams.setSystemDockHidden(true);
        watchForIgnoredHide(ignoredHideChecks);
        scheduleSystemDockRechecks(SystemDockRecheck::backoff);
    }
    updatePollConditions();
    // Asks for the badges now instead of waiting for the poll's next turn, once the conditions
    // have been worked out again.
    if (polls_) {
        polls_->fire(PollPlan::Poll::badges);
    }
    rebuildPanels();
}

// A read without a value keeps the badges already shown, while an empty set that was really read
// replaces them. Equal badges cause no rebuild.
void DockManager::badgesRead(const std::optional<Badges> &read) {
    if (didShutDown_ || !read || *read == badges_) {
        return;
    }
    badges_ = *read;
    rebuildPanels();
}

void DockManager::checkWindowOverlap() {
    if (didShutDown_ || !screensAwake_ || !sessionActive_) {
        return;
    }
    platform::Platform &live = platform::Platform::current();
    // The docks and the settings kit follow the same display options.
    const bool wanted = PollConditions::overlapFadingWanted(
        settings.value(), live.accessibility && live.accessibility->reduceTransparency(),
        QuilletAccessibility::increaseContrast());
    // Parked docks and docks without a visible panel are left out, both when deciding to fetch
    // windows and when testing for overlap.
    const auto shown = [](const DockPanelController &panel) {
        return !panel.isParked && panel.panel() && panel.panel()->isVisible();
    };
    // The window list is fetched only if fading is wanted and at least one dock is shown, and then
    // once for all panels. Otherwise it stays empty and is not consulted.
    std::vector<WindowInfo> windows;
    if (wanted && std::any_of(controllers_.begin(), controllers_.end(),
                              [&](const auto &entry) { return shown(*entry.second); })) {
        windows = seams.overlapWindowsProvider();
    }
    // The program's own windows must not count as covering a dock, so its process ID is left out
    // of the test.
    const std::set<std::int32_t> ignoring{live.processes ? live.processes->currentProcessID() : 0};
    double firstScreenHeight = 0;
    if (live.screens) {
        const auto screens = live.screens->screens();
        if (!screens.empty()) {
            firstScreenHeight = screens.front().frame.size.height;
        }
    }
    // Panels are visited even if fading is not wanted or the dock is hidden. They then get false,
    // which takes back an overlap noted earlier.
    for (const auto &[dockID, panel] : controllers_) {
        bool overlaps = false;
        if (wanted && shown(*panel)) {
            // The bar and its tab strip are tested as one rectangle, the same union that
            // avoidanceZones uses.
            Rect frame = panel->barFrame;
            if (panel->tabStripFrame) {
                frame = frame.unionWith(*panel->tabStripFrame);
            }
            // The window list is in global coordinates with the origin at the top left.
            overlaps = WindowOverlap::intersects(platform::toListSpace(frame, firstScreenHeight),
                                                 windows, ignoring);
        }
        // The flag is set before the opacity is refreshed, so that the refresh works with the new
        // state.
        panel->overlapsWindow = overlaps;
        panel->refreshOverlapOpacity();
    }
}

// Compares the hover state of the panels with where the pointer really is, and ends those hovers
// that no longer fit.
void DockManager::reconcileHoverIfNeeded() {
    if (didShutDown_) {
        return;
    }
    const platform::Screens *screens = platform::Platform::current().screens.get();
    // Without a screens service there is no pointer location. The pointer then counts as outside,
    // and hovers that are still open end.
    const std::optional<Point> pointer =
        screens ? std::optional<Point>(screens->pointerLocation()) : std::nullopt;
    const auto hovered = [](const DockPanelController &panel) {
        return PollConditions::countsAsHovered({.pointerInside = panel.pointerInside,
                                                .expanded = panel.isExpanded,
                                                .hoverLabelVisible = panel.flashing,
                                                .hoverLabelFlashing = panel.flashing});
    };
    for (const auto &[dockID, panel] : controllers_) {
        bool inside = pointer && panel->panel() && panel->panel()->isVisible() &&
                      panel->panel()->frame().contains(*pointer);
        // Lying within the panel's frame is not enough: where the panel lets the pointer through,
        // it counts as outside too.
        if (inside) {
            inside = !panel->letsPointerThrough(*pointer);
        }
        if (!inside && hovered(*panel)) {
            // The exit the bar missed: its hover ends as if the pointer had left it, so an
            // auto-hiding dock parks again. The bar collapses its magnification first and the
            // panel shrinks once that has settled, never under tiles still drawn magnified.
            panel->barView().endHover();
        }
    }
    // The conditions are worked out again once no panel counts as hovered. A panel that is still
    // expanded while its bar collapses holds this back until a later pass. With no panels at all,
    // none_of is true and the update runs.
    if (std::none_of(controllers_.begin(), controllers_.end(),
                     [&](const auto &entry) { return hovered(*entry.second); })) {
        updatePollConditions();
    }
}

} // namespace moorlane
