// The macOS Dock edge guards: one strip per place that the coexistence plan guards while the
// macOS Dock is kept hidden, shown on its display's screen, moved and closed in step with the
// plan, and the panels of the docks at that place told when the pointer arrives and leaves; the
// pointer guard zones along them, handed to the helper's clamp or the manager's own; and the
// watch for a hide that macOS ignored.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/SystemDockEdgeGuard.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/AppEnvironment.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/WindowServer.h"
#include "platform/input/EventMonitors.h"
#include "platform/runtime/MainLoop.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace moorlane {

std::vector<PinGuardZone>
DockManager::guardZones(const std::vector<Coexistence::Reservation> &guards,
                        std::span<const PinDisplay> displays) {
    std::set<std::string> reservedDisplays;
    std::set<DockEdge> reservedEdges;
    for (const Coexistence::Reservation &guard : guards) {
        reservedDisplays.insert(guard.displayUUID);
        reservedEdges.insert(guard.edge);
    }
    std::vector<PinGuardZone> zones;
    // In a fixed order, so that an unchanged plan hands over an unchanged list.
    for (const DockEdge edge : {DockEdge::bottom, DockEdge::left, DockEdge::right}) {
        if (!reservedEdges.contains(edge)) {
            continue;
        }
        for (PinGuardZone &zone :
             SystemDockPin::guardZones(displays, "", edge, {}, SystemDockPin::guardDepth)) {
            if (zone.edge == edge && reservedDisplays.contains(zone.displayUUID)) {
                zones.push_back(std::move(zone));
            }
        }
    }
    return zones;
}

std::vector<PinDisplay>
DockManager::pinDisplays(const std::map<std::string, const DisplayInfo *> &connected) const {
    const platform::WindowServer *server = platform::Platform::current().windowServer.get();
    const std::uint32_t mainID = server != nullptr ? server->mainDisplayID() : 0;
    const std::vector<DisplayInfo> &shown = displays.value();
    const double height = shown.empty() ? 0 : shown.front().screen.frame.size.height;
    std::vector<PinDisplay> pins;
    // In the displays' order, each once.
    std::set<std::string> seen;
    for (const DisplayInfo &shownDisplay : shown) {
        const auto found = connected.find(shownDisplay.uuid);
        if (found == connected.end() || !seen.insert(shownDisplay.uuid).second) {
            continue;
        }
        const DisplayInfo &display = *found->second;
        // The display services' bounds; the screen's frame turned over where they answer none.
        std::optional<Rect> bounds =
            server != nullptr ? server->displayBounds(display.displayID) : std::nullopt;
        pins.push_back({display.uuid,
                        bounds.value_or(platform::toListSpace(display.screen.frame, height)),
                        display.displayID == mainID});
    }
    return pins;
}

void DockManager::handOverGuardZones(std::vector<PinGuardZone> zones) {
    if (didShutDown_) {
        zones.clear();
    }
    if (AppEnvironment::current().source(Capability::systemDockControl) ==
        CapabilitySource::helper) {
        seams.setHelperEdgeClamp(zones);
    } else {
        edgeClamp_.update(std::move(zones), AppEnvironment::current().facts.accessibilityTrusted);
    }
}

bool DockManager::edgeClampIsActive() const {
    if (edgeClampActive) {
        return edgeClampActive();
    }
    return AppEnvironment::current().source(Capability::systemDockControl) ==
                   CapabilitySource::helper
               ? seams.helperEdgeClampActive()
               : edgeClamp_.isActive();
}

void DockManager::syncEdgeGuards(const std::vector<Coexistence::Reservation> &guards,
                                 const std::map<std::string, const DisplayInfo *> &connected) {
    handOverGuardZones(guardZones(guards, pinDisplays(connected)));

    std::vector<DockPlace> wanted;
    for (const Coexistence::Reservation &guard : guards) {
        const DockPlace place{guard.displayUUID, guard.edge};
        if (connected.contains(place.displayUUID) &&
            std::find(wanted.begin(), wanted.end(), place) == wanted.end()) {
            wanted.push_back(place);
        }
    }

    // Taken out of the list before they close: a closing guard reports a pointer that was
    // inside, and what that reaches may rebuild and find the list as it is meant to be.
    std::vector<std::shared_ptr<SystemDockEdgeGuard>> closing;
    for (auto found = edgeGuards_.begin(); found != edgeGuards_.end();) {
        if (std::find(wanted.begin(), wanted.end(), found->first) == wanted.end()) {
            closing.push_back(std::move(found->second));
            found = edgeGuards_.erase(found);
        } else {
            ++found;
        }
    }
    for (const auto &guard : closing) {
        guard->close();
    }

    const bool passThrough = edgeClampIsActive();
    for (const DockPlace &place : wanted) {
        // Looked up anew each time: showing reports a pointer already in the strip, and the
        // panels that hear of it may rebuild (and change this list) before show returns.
        std::shared_ptr<SystemDockEdgeGuard> guard;
        if (const auto found = edgeGuards_.find(place); found != edgeGuards_.end()) {
            guard = found->second;
        } else {
            const auto report = [weak = weak_from_this(), place](bool entered) {
                if (const auto manager = weak.lock()) {
                    manager->edgeGuardPointer(place, entered);
                }
            };
            try {
                guard = std::make_shared<SystemDockEdgeGuard>([report] { report(true); },
                                                              [report] { report(false); });
            } catch (const std::logic_error &) {
                // No window system: nothing can watch the edge.
                return;
            }
            edgeGuards_[place] = guard;
        }
        const auto display = connected.find(place.displayUUID);
        if (display != connected.end() && !didShutDown_) {
            guard->show(display->second->screen, place.edge, passThrough);
        }
    }
}

// ---- The pointer near the macOS Dock's edges ----

void DockManager::installEdgeMonitorIfNeeded() {
    if (edgeMonitor_) {
        return;
    }
    platform::EventMonitors *monitors = platform::Platform::current().monitors.get();
    if (monitors == nullptr) {
        return;
    }
    const platform::EventMask mask =
        platform::EventType::mouseMoved | platform::EventType::leftDragged;
    const std::weak_ptr<DockManager> weak = weak_from_this();
    edgeMonitor_ = monitors->addGlobal(mask, [weak](const platform::Event &event) {
        if (const auto self = weak.lock()) {
            self->edgePointerMoved(event.screenLocation);
        }
    });
    localEdgeMonitor_ = monitors->addLocal(
        mask, [weak](const platform::Event &event) -> std::optional<platform::Event> {
            if (const auto self = weak.lock()) {
                self->edgePointerMoved(event.screenLocation);
            }
            return event;
        });
}

void DockManager::removeEdgeMonitor() {
    edgeMonitor_.reset();
    localEdgeMonitor_.reset();
}

void DockManager::edgePointerMoved(Point location) {
    slideInPointerMoved(location);
    for (const SystemDockWatch::PushZone &zone : edgeZones_) {
        if (zone.rect.contains(location)) {
            pointerPushes(zone.edge, zone.display);
            return;
        }
    }
    if (pointerPushingSince_) {
        pointerStoppedPushing();
    }
}

void DockManager::slideInPointerMoved(Point location) {
    if (!systemDockWatch_.watchesPointer() || !isRunning()) {
        return;
    }
    if (systemDockWatch_.pointerMoved(location, monotonicNow())) {
        const auto before = confirmedSystemDockEdges_;
        rebuildPanels();
        explainSteppingAside(before);
    } else {
        scheduleSlideInRelease(0);
    }
}

void DockManager::scheduleSlideInRelease(double minimumDelay) {
    using Diagnostics = DockDiagnostics;
    const std::optional<double> deadline = systemDockWatch_.releaseDeadline();
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (!deadline || !isRunning() || loop == nullptr) {
        if (diagnostics && pendingSlideInRelease_.pending()) {
            diagnostics->record(Diagnostics::Kind::releaseDelay, Diagnostics::State::pending,
                                Diagnostics::State::released, Diagnostics::Reason::releaseTimer);
        }
        pendingSlideInRelease_.cancel();
        pendingSlideInRelease_ = {};
        slideInReleaseAt_.reset();
        return;
    }
    if (slideInReleaseAt_ == deadline && pendingSlideInRelease_.pending() && minimumDelay == 0) {
        return;
    }
    if (diagnostics) {
        diagnostics->record(Diagnostics::Kind::releaseDelay,
                            pendingSlideInRelease_.pending() ? Diagnostics::State::pending
                                                             : Diagnostics::State::inactive,
                            Diagnostics::State::pending, Diagnostics::Reason::releaseTimer);
    }
    pendingSlideInRelease_.cancel();
    slideInReleaseAt_ = deadline;
    double delay = *deadline - monotonicNow() + slideInReleaseMargin;
    if (!(delay > minimumDelay)) {
        delay = minimumDelay;
    }
    pendingSlideInRelease_ = loop->postAfter(delay, [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self || !self->isRunning()) {
            return;
        }
        self->pendingSlideInRelease_ = {};
        self->slideInReleaseAt_.reset();
        if (self->diagnostics) {
            self->diagnostics->record(Diagnostics::Kind::releaseDelay, Diagnostics::State::pending,
                                      Diagnostics::State::released,
                                      Diagnostics::Reason::releaseTimer);
        }
        // Both trackers expire, whichever released a place.
        if (self->systemDockWatch_.expire(monotonicNow())) {
            self->rebuildPanels();
        } else {
            self->scheduleSlideInRelease(slideInRetry);
        }
    });
}

void DockManager::watchForIgnoredHide(int checksLeft) {
    ignoredHideWatch_.cancel();
    double delay = 5;
    if (checksLeft == ignoredHideChecks) {
        hideSettledChecks_ = 0;
        delay = 2;
    } else if (checksLeft < 1) {
        return;
    }
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (loop == nullptr || didShutDown_) {
        return;
    }
    ignoredHideWatch_ = loop->postAfter(delay, [weak = weak_from_this(), checksLeft] {
        const auto self = weak.lock();
        if (!self || self->didShutDown_) {
            return;
        }
        self->restartDockIfItIgnoredHide(self->seams.displayProvider());
        self->watchForIgnoredHide(checksLeft - 1);
    });
}

void DockManager::restartDockIfItIgnoredHide(const std::vector<DisplayInfo> &connected) {
    const bool hiddenByUs = seams.systemDockSightingProvider().hiddenByMoorlane;
    // macOS still keeps space for its Dock: the first display with such an edge is enough.
    const bool spaceKept =
        std::any_of(connected.begin(), connected.end(), [this](const DisplayInfo &display) {
            return seams.systemDockEdgeProvider(display).has_value();
        });
    if (!hiddenByUs || !spaceKept) {
        ignoredHideSince_.reset();
        ignoredHideRestarts_ = 0;
        ++hideSettledChecks_;
        if (hideSettledChecks_ >= 2) {
            seams.finishSystemDockHide();
        }
        return;
    }
    hideSettledChecks_ = 0;
    const double now = monotonicNow();
    const auto restart = [this, now] {
        ++ignoredHideRestarts_;
        ignoredHideSince_ = now;
        seams.restartSystemDockAfterIgnoredHide();
        scheduleSystemDockRechecks(SystemDockRecheck::backoff);
    };
    if (seams.systemDockHasHiddenTimeModifier() && ignoredHideRestarts_ <= 2) {
        restart();
        return;
    }
    seams.releaseSystemDockHeldSpace();
    if (!ignoredHideSince_) {
        // The first sighting only starts the clock.
        ignoredHideSince_ = now;
        return;
    }
    if (SystemDockPlan::shouldRestartIgnoredHide(*ignoredHideSince_, now, ignoredHideRestarts_)) {
        restart();
    }
}

void DockManager::closeEdgeGuards() {
    const auto closing = std::exchange(edgeGuards_, {});
    for (const auto &[place, guard] : closing) {
        guard->close();
    }
}

void DockManager::edgeGuardPointer(const DockPlace &place, bool entered) {
    if (didShutDown_) {
        return;
    }
    // Kept alive while the panels hear of it: they may rebuild and close this very guard.
    std::shared_ptr<SystemDockEdgeGuard> pinned;
    if (const auto found = edgeGuards_.find(place); found != edgeGuards_.end()) {
        pinned = found->second;
    }
    // Found anew each time, in document order: the docks at that place that have a panel.
    std::vector<std::shared_ptr<DockPanelController>> panels;
    for (const DockConfig &dock : settings->docks) {
        if (dock.displayUUID != place.displayUUID || dock.edge != place.edge) {
            continue;
        }
        if (const auto found = controllers_.find(dock.id);
            found != controllers_.end() && found->second->panel()) {
            panels.push_back(found->second);
        }
    }
    for (const auto &panel : panels) {
        if (entered) {
            panel->pointerEntered();
        } else {
            panel->pointerExited();
        }
    }
}

} // namespace moorlane
