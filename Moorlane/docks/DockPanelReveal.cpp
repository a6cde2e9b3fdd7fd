// Reveal, park and auto-hide: when a dock slides beyond its edge and comes back, what keeps it
// out, the dimming of a dock behind a window, ending a stale hover, and fading the panel in and
// out. Every delayed step holds the controller weakly and checks its state again when it runs.
#include "Moorlane/docks/DockPanelController.h"

#include "core/settings/DockSettings.h"

#include <cmath>

namespace moorlane {

using DiagnosticKind = DockDiagnostics::Kind;
using DiagnosticState = DockDiagnostics::State;
using DiagnosticReason = DockDiagnostics::Reason;

// Turning parking on puts the dock away in one step, unless the pointer is inside or the dock is
// engaged. Turning it off brings the dock back in one step. A call with the present value does
// nothing, so timers already running are kept.
void DockPanelController::setParks(bool next) {
    if (next == parks) {
        return;
    }
    parks = next;
    // Both delays were started under the old setting. A reveal left pending would still fire after
    // parking is turned off, as its callback checks only the pointer.
    cancelReveal();
    delayedHide_.cancel();
    if (parks && !pointerInside) {
        park(false);
    }
    if (!parks) {
        if (isParked) {
            record(DiagnosticKind::panelParking, DiagnosticState::parked, DiagnosticState::visible,
                   DiagnosticReason::configuration);
        }
        // The flag drops before the refreshes because both read it: a parked dock is not dimmed,
        // and its strip is not wanted.
        isParked = false;
        refreshOverlapOpacity();
        refreshStripReveal();
        isHeldByShortcut = false;
        refreshOverlapOpacity();
        // Shown at once, without a slide.
        barView_->slideTarget = 1;
        barView_->slideProgress = 1;
        barView_->applyLayout();
    }
    if (runs() && host_.updatePollConditions) {
        host_.updatePollConditions();
    }
}

// The animated way only sets the target and lets the slide run. The other way has no slide whose
// end could be noticed, so it calls slideOutDidEnd itself.
void DockPanelController::park(bool animated) {
    if (!parks || isEngaged()) {
        return;
    }
    hideLabel();
    barView_->slideTarget = 0;
    if (animated) {
        barView_->startAnimating();
        return;
    }
    barView_->slideProgress = 0;
    barView_->applyLayout();
    slideOutDidEnd();
}

// Each call starts the delay afresh, so the time counts from the latest reason to hide. Engagement
// is tested now and again when the delay ends, since the dock may have come into use in between.
void DockPanelController::scheduleHide() {
    delayedHide_.cancel();
    if (!parks || isEngaged()) {
        return;
    }
    delayedHide_.schedule([weak = weak_from_this()] {
        const auto self = weak.lock();
        // A closed controller can still be alive in someone else's hands, so a successful lock
        // alone does not allow the slide.
        if (!self || !self->parks || self->isEngaged() || self->closed_) {
            return;
        }
        self->hideLabel();
        self->barView_->slideTarget = 0;
        self->barView_->startAnimating();
    });
}

void DockPanelController::slideOutDidEnd() {
    if (!parks || isEngaged()) {
        // Engaged while it slid out: back in.
        reveal();
        return;
    }
    // park(false) can arrive here with the dock already parked; only a real change is recorded.
    if (!isParked) {
        record(DiagnosticKind::panelParking, DiagnosticState::visible, DiagnosticState::parked,
               DiagnosticReason::autoHide);
    }
    // The strip leaves the frame before applyFrame below, so the parked frame is worked out
    // without it and is applied once.
    dropStripReveal();
    isParked = true;
    refreshOverlapOpacity();
    refreshStripReveal();
    isExpanded = false;
    applyFrame();
    if (runs() && host_.updatePollConditions) {
        host_.updatePollConditions();
    }
}

void DockPanelController::reveal() {
    cancelReveal();
    delayedHide_.cancel();
    // A slide out that has begun but not moved yet (its first frame is still to come) must be
    // reversed too.
    if (!isParked && barView_->slideProgress >= 1 && barView_->slideTarget >= 1) {
        return;
    }
    // Recorded before isParked is cleared, because the state it came from is read from that flag.
    record(DiagnosticKind::panelParking,
           isParked ? DiagnosticState::parked : DiagnosticState::visible, DiagnosticState::visible,
           DiagnosticReason::reveal);
    isParked = false;
    refreshOverlapOpacity();
    refreshStripReveal();
    applyFrame();
    barView_->slideTarget = 1;
    barView_->startAnimating();
    if (runs()) {
        if (host_.updatePollConditions) {
            host_.updatePollConditions();
        }
        if (host_.firePollsOnReveal) {
            host_.firePollsOnReveal();
        }
    }
}

// A reveal already pending is left alone, so repeated pointer events do not push it further back.
void DockPanelController::scheduleReveal() {
    if (!parks || !isParked || !pointerInside || pendingReveal_.pending() || !host_.after) {
        return;
    }
    // The settings hold the delay within 0 … 2 s; one that is not finite or negative waits not
    // at all rather than for ever.
    const double delay = std::isfinite(revealDelay) && revealDelay > 0 ? revealDelay : 0;
    pendingReveal_ = host_.after(delay, [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // Emptied before reveal() runs, so that its cancelReveal() finds no handle to the task now
        // running and a later entry can schedule again.
        self->pendingReveal_ = {};
        if (self->pointerInside) {
            self->reveal();
        }
    });
}

void DockPanelController::cancelReveal() {
    pendingReveal_.cancel();
    pendingReveal_ = {};
}

// The old value is kept so that a repeated entry does not update the poll conditions again. The
// new one is set first because the strip refresh reads it.
void DockPanelController::pointerEntered() {
    const bool wasInside = pointerInside;
    pointerInside = true;
    refreshOverlapOpacity();
    refreshStripReveal();
    delayedHide_.cancel();
    const std::optional<DockEdge> home =
        host_.systemDockHomeEdge ? host_.systemDockHomeEdge() : std::nullopt;
    // The push is reported only when the system Dock's home edge is this dock's edge, and only
    // when the settings still know the dock, as its display comes from there.
    if (home && *home == edge_ && host_.pointerPushes) {
        if (const DockSettings *settings = currentSettings()) {
            if (const auto dock = settings->dock(dockID_)) {
                host_.pointerPushes(edge_, dock->displayUUID);
            }
        }
    }
    if (!wasInside && runs() && host_.updatePollConditions) {
        host_.updatePollConditions();
    }
    if (parks) {
        if (isParked) {
            scheduleReveal();
        } else {
            // Revealed, or still sliding out: back at once.
            reveal();
        }
    }
}

void DockPanelController::pointerExited() {
    const bool wasInside = pointerInside;
    pointerInside = false;
    refreshOverlapOpacity();
    refreshStripReveal();
    // A pointer that merely crosses the edge and leaves within the delay must not bring the dock
    // out.
    cancelReveal();
    scheduleHide();
    const std::optional<DockEdge> home =
        host_.systemDockHomeEdge ? host_.systemDockHomeEdge() : std::nullopt;
    if (home && *home == edge_ && host_.pointerStoppedPushing) {
        host_.pointerStoppedPushing();
    }
    if (wasInside && runs() && host_.updatePollConditions) {
        host_.updatePollConditions();
    }
}

// Every call makes its own token, so two holds with the same reason are independent and each needs
// its own endHold. The reason "keyboard" also counts as wanting an on-demand strip, see
// wantsStrip.
Uuid DockPanelController::hold(const std::string &reason) {
    const Uuid token = Uuid::random();
    extraHolds[token] = reason;
    refreshOverlapOpacity();
    refreshStripReveal();
    delayedHide_.cancel();
    if (parks) {
        // Out at once, without the reveal delay.
        reveal();
    }
    return token;
}

void DockPanelController::endHold(const Uuid &token) {
    const bool removed = extraHolds.erase(token) > 0;
    refreshOverlapOpacity();
    refreshStripReveal();
    // An unknown token, or one already ended, removes nothing and so starts no hide.
    if (removed) {
        // The pointer may have moved away during the hold, so the hover is compared with its real
        // position before a hide is considered.
        reconcileHover();
        scheduleHide();
    }
}

void DockPanelController::setMenuOpen(bool open) {
    menuOpen = open;
    refreshOverlapOpacity();
    refreshStripReveal();
    if (!open) {
        reconcileHover();
        scheduleHide();
    }
}

// The list is asked for on each call and every entry is dereferenced, so the host must not put
// null in it.
void DockPanelController::tellObservers(const std::function<void(BarObserver &)> &tell) const {
    if (!host_.observers) {
        return;
    }
    for (BarObserver *observer : host_.observers()) {
        tell(*observer);
    }
}

void DockPanelController::dragWillBegin() {
    dragging = true;
    refreshOverlapOpacity();
    refreshStripReveal();
    tellObservers([this](BarObserver &observer) { observer.dragBegan(dockID_); });
}

void DockPanelController::dragDidEnd() {
    dragging = false;
    refreshOverlapOpacity();
    refreshStripReveal();
    tellObservers([this](BarObserver &observer) { observer.dragEnded(dockID_); });
    reconcileHover();
    scheduleHide();
}

// A hover is real only if the panel is visible and the pointer lies in its frame, outside the
// parts that let it through. An unknown pointer position counts as no hover.
void DockPanelController::reconcileHover() {
    const std::optional<Point> pointer =
        host_.pointerLocation ? host_.pointerLocation() : std::nullopt;
    if (panel_.isVisible() && pointer &&
        panel_.window().frame().standardized().contains(*pointer) &&
        !letsPointerThrough(*pointer)) {
        return; // the hover is real
    }
    // A flashing label was not brought up by a hover, so it counts as idle and is not ended here.
    const bool labelIdle = !label_ || !label_->isVisible() || flashing;
    if (!pointerInside && !isExpanded && labelIdle) {
        return; // there is no hover to end
    }
    barView_->endHover();
}

// Works the opacity out from the present state alone, so it can be called after any flag changes,
// in any order. For example, a covered dock set to fade gets overlapOpacity, but 1.0 as soon as
// its popover opens or the system asks for less transparency or more contrast.
void DockPanelController::refreshOverlapOpacity() {
    bool fades = false;
    if (const DockSettings *settings = currentSettings()) {
        fades = settings->effectiveAppearance(dockID_).fadeWhenOverlapped;
    } else if (config_) {
        // Without a manager: the settings of the last pass stand in.
        fades = lastFadesWhenOverlapped_;
    }
    const bool covered = overlapsWindow && !isParked;
    const bool inUse = isEngaged() || panel_.allowsKeyFocus() || barView_->popoverOpen;
    const bool reduceTransparency = host_.reduceTransparency && host_.reduceTransparency();
    const bool increaseContrast = host_.increaseContrast && host_.increaseContrast();
    barView_->setOpacity(fades && covered && !inUse && !reduceTransparency && !increaseContrast
                             ? overlapOpacity
                             : 1.0);
}

// The window must already be visible, as it is made transparent here and then animated to 1. With
// reduced motion its alpha is left untouched.
void DockPanelController::fadeIn() {
    if (!panel_.isVisible() || reduceMotion()) {
        return;
    }
    record(DiagnosticKind::panelFade, DiagnosticState::hidden, DiagnosticState::visible,
           DiagnosticReason::animation);
    panel_.window().setAlpha(0);
    panel_.window().animateAlpha(1, fadeSeconds, [] {});
}

void DockPanelController::close(bool fading, DockDiagnostics::Reason reason) {
    cancelReveal();
    delayedHide_.cancel();
    pendingStripHide_.cancel();
    labelHide_.cancel();
    flashing = false;
    hideLabel();
    // Set even when there is no window, so a delayed hide that is scheduled later still stops at
    // its check.
    closed_ = true;
    closeReason_ = reason;
    if (!panel_.hasWindow()) {
        return;
    }
    if (fading && panel_.isVisible() && !reduceMotion()) {
        record(DiagnosticKind::panelFade, DiagnosticState::visible, DiagnosticState::pending,
               reason);
        // A panel on its way out must not catch clicks during the fade.
        panel_.window().setIgnoresMouseEvents(true);
        // The completion holds the panel (and the manager's recorder, for its event) only, so it
        // completes after the controller is gone.
        std::optional<std::string> displayID;
        // Looked up now, because the controller may be gone when the fade ends and the event still
        // needs the display.
        if (const DockSettings *settings = currentSettings()) {
            if (const auto dock = settings->dock(dockID_)) {
                displayID = dock->displayUUID;
            }
        }
        panel_.window().animateAlpha(
            0, fadeSeconds,
            [weak = std::weak_ptr<platform::Window>(panel_.shared()),
             recordEvent = host_.recordEvent, dockID = dockID_.text(), displayID, reason] {
                const auto window = weak.lock();
                if (!window) {
                    return;
                }
                window->orderOut();
                if (recordEvent) {
                    recordEvent(DiagnosticKind::panelVisibility, DiagnosticState::visible,
                                window->isVisible() ? DiagnosticState::visible
                                                    : DiagnosticState::hidden,
                                reason, dockID, displayID);
                }
                // Restored only after the window is out, so the panel does not flash up at full
                // opacity, and a window shown again is neither transparent nor deaf to the mouse.
                window->setAlpha(1);
                window->setIgnoresMouseEvents(false);
            });
        // Keeps the panel alive until the fade has ended, without a cycle through the window's
        // own completion (queued after the fade's end, so it runs after it).
        panel_.window().afterDelay(fadeSeconds, [keep = panel_.shared()] {});
        return;
    }
    // Read before the window goes out, so the event holds the state on both sides of the change.
    const DiagnosticState before = visibility();
    panel_.window().orderOut();
    record(DiagnosticKind::panelVisibility, before, visibility(), reason);
}

} // namespace moorlane
