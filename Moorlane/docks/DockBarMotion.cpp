// How a bar follows the pointer and moves: the hover decision for each pointer position, the
// end of a hover, and the frame clock that steps magnification and the slide in and out towards
// their targets (core/layout/BarAnimation.h), with a watchdog for a clock that stalls. The clock
// runs only while the pointer is over the bar or something still moves.
#include "Moorlane/docks/BarCoordinates.h"
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "core/layout/BarAnimation.h"
#include "core/layout/DockGrid.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/input/Cursors.h"
#include "platform/input/Event.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/windows/DisplayLink.h"
#include "platform/windows/Window.h"

namespace moorlane {

namespace {

// Media time: the clock the display link's timestamps come from.
double motionNow() {
    const platform::Clock *clock = platform::Platform::current().clock.get();
    return clock != nullptr ? clock->monotonic() : 0;
}

// Calls `act` on the bar while it lives; scheduled work never keeps a closed dock alive.
template <class Act> auto onBar(const std::weak_ptr<platform::View> &weak, Act act) {
    return [weak, act]([[maybe_unused]] auto... arguments) {
        if (const auto view = weak.lock()) {
            act(static_cast<DockBarView &>(*view), arguments...);
        }
    };
}

} // namespace

// ---- Pointer ----

void DockBarView::updateTrackingAreas() {
    // The one area covers the visible rectangle whatever its size, so it is made once and kept:
    // a replacement on every frame change would forget that the pointer is inside and never
    // report it leaving.
    if (tracking_ == 0) {
        tracking_ = addTrackingArea({.rect = {}, .options = platform::TrackingArea::barOptions});
    }
}

void DockBarView::mouseEntered(const platform::Event &event) { followPointer(event); }

void DockBarView::mouseMoved(const platform::Event &event) { followPointer(event); }

void DockBarView::mouseExited(const platform::Event & /*event*/) { endHover(); }

void DockBarView::followPointer(const platform::Event &event) {
    if (!followsPointer) {
        followsPointer = true;
        followedPoint.reset();
        startAnimating();
    }
    if (const platform::Window *shown = window()) {
        pointerMoved(shown->convertToScreen(event.locationInWindow));
    }
}

void DockBarView::pollPointer() {
    const platform::Window *shown = window();
    const platform::Screens *screens = platform::Platform::current().screens.get();
    if (shown != nullptr && shown->isVisible() && screens != nullptr &&
        screens->pressedMouseButtons() == 0) {
        const Point location = screens->pointerLocation();
        if (shown->frame().standardized().contains(location)) {
            if (location != followedPoint) {
                followedPoint = location;
                pointerMoved(location);
            }
            return;
        }
    }
    // The tracking area takes over until the pointer enters or moves again.
    followsPointer = false;
}

void DockBarView::pointerMoved(Point p) {
    const platform::Window *shown = window();
    const auto owner = controller.lock();
    if (shown == nullptr || !owner) {
        return;
    }
    // Keeps the bar alive through the controller's calls below.
    const auto self = weak_from_this().lock();
    if (owner->letsPointerThrough(p)) {
        const bool labelShown = owner->label().isVisible() && !owner->flashing;
        if (owner->pointerInside || owner->isExpanded || labelShown) {
            endHover();
        }
        return;
    }
    owner->pointerEntered();
    if (slideTarget != 1) {
        return;
    }
    if (magnifiedSize_ && !popoverOpen) {
        bool inStrip = false;
        if (!owner->isExpanded) {
            if (owner->tabStripFrame) {
                inStrip = owner->tabStripFrame->contains(p);
            } else if (owner->overlayStripFrame && owner->isStripRevealed) {
                inStrip = owner->overlayStripFrame->contains(p);
            }
        }
        if (!inStrip) {
            owner->setExpanded(true);
        }
    }
    if (!metrics_) {
        return;
    }
    const DockMetrics &m = *metrics_;
    // The window may have moved with the expansion: convert afterwards.
    const Point inView = convertFromView(shown->convertFromScreen(p), nullptr);
    const BarCoordinates at = coordinates();
    const auto [a, d] = at.barPoint(inView);
    const DockArrangement arranged = arrangement();
    const std::optional<std::int64_t> hit =
        m.isGrid() ? DockGrid::hitIndex(a, d - at.depthOffset, arranged.rects, m.spacing())
                   : DockGeometry::hitIndex(a, arranged.rects, m.spacing());
    double depthLimit = 0;
    if (m.isGrid()) {
        depthLimit = at.depthOffset + thickness(arranged);
    } else {
        const double t =
            hit ? arranged.rects[static_cast<std::size_t>(*hit)].thickness : m.iconSize;
        depthLimit = at.depthOffset + m.padding() + t + m.padding();
    }
    bool inside = d <= depthLimit && a >= arranged.barStart - 2 &&
                  a <= arranged.barStart + arranged.barLength + 2;
    if (inside && tabStrip_ && !tabsView_->hidden && !stripConcealed_) {
        const Rect strip = viewRect({.start = tabStrip_->axisOffset + axisOrigin,
                                     .length = tabStrip_->length,
                                     .depth = m.thickness(),
                                     .thickness = tabStrip_->depth});
        inside = !strip.contains(inView);
    }
    if (inside) {
        hoverCursor = a - axisOrigin;
        hoverDepth = d - at.depthOffset;
        magnifyTarget = magnifiedSize_ && !popoverOpen && !isEditing ? 1 : 0;
        hoverScreenPoint = p;
    } else {
        // The tiles collapse around the last pointer position.
        magnifyTarget = 0;
        hoverScreenPoint.reset();
    }
    updateHoverLabel();
    std::optional<platform::CursorKind> resize;
    if (inside && hit && tiles.size() > static_cast<std::size_t>(*hit) &&
        tiles[static_cast<std::size_t>(*hit)].slot == TileSlot::separator) {
        const bool across = edge_ == DockEdge::bottom || edge_ == DockEdge::top;
        resize =
            across ? platform::CursorKind::resizeUpDown : platform::CursorKind::resizeLeftRight;
    }
    showResizeCursor(resize);
    if (magnifyProgress != magnifyTarget) {
        startAnimating();
    }
    applyLayout();
    tellPointerMoved(p);
}

void DockBarView::tellPointerMoved(Point p) {
    const auto owner = controller.lock();
    const platform::Window *shown = window();
    if (!owner || shown == nullptr || !owner->host_.observers) {
        return;
    }
    const std::vector<BarObserver *> observers = owner->host_.observers();
    if (observers.empty()) {
        return;
    }
    BarInteraction interaction{.dockID = owner->dockID(), .edge = edge_};
    const Point inView = convertFromView(shown->convertFromScreen(p), nullptr);
    if (const auto index = tileIndex(inView);
        index && static_cast<std::size_t>(*index) < tiles.size()) {
        const auto i = static_cast<std::size_t>(*index);
        const DockArrangement arranged = arrangement();
        interaction.tile = tiles[i];
        if (i < arranged.rects.size()) {
            const Rect inWindow = convertToView(viewRect(arranged.rects[i]), nullptr);
            interaction.screenRect = {shown->convertToScreen(inWindow.origin), inWindow.size};
        }
    }
    for (BarObserver *observer : observers) {
        observer->pointerMoved(interaction);
    }
}

void DockBarView::updateHoverLabel() {
    labelIdentity.reset();
    const platform::Window *shown = window();
    if (!showLabels || draggedIdentity || pressedIdentity || popoverOpen || !hoverScreenPoint ||
        shown == nullptr) {
        return;
    }
    const Point inView = convertFromView(shown->convertFromScreen(*hoverScreenPoint), nullptr);
    const auto index = tileIndex(inView);
    if (index && static_cast<std::size_t>(*index) < tiles.size() &&
        tiles[static_cast<std::size_t>(*index)].slot == TileSlot::icon) {
        labelIdentity = tiles[static_cast<std::size_t>(*index)].identity();
    }
}

void DockBarView::showResizeCursor(std::optional<platform::CursorKind> kind) {
    if (kind == pushedCursor_) {
        return;
    }
    platform::Cursors *cursors = platform::Platform::current().cursors.get();
    if (cursors == nullptr) {
        return;
    }
    if (pushedCursor_) {
        cursors->pop();
    }
    if (kind) {
        cursors->push(*kind);
    }
    pushedCursor_ = kind;
}

void DockBarView::endHover() {
    const auto self = weak_from_this().lock();
    followsPointer = false;
    const auto owner = controller.lock();
    if (owner) {
        owner->tellObservers([&](BarObserver &observer) { observer.hoverEnded(owner->dockID()); });
    }
    magnifyTarget = 0;
    hoverScreenPoint.reset();
    labelIdentity.reset();
    showResizeCursor(std::nullopt);
    if (magnifyProgress != 0) {
        startAnimating();
    } else {
        hoverCursor.reset();
        if (owner) {
            owner->magnificationDidEnd();
        }
    }
    applyLayout();
    if (owner) {
        owner->pointerExited();
    }
}

// ---- The frame clock ----

void DockBarView::startAnimating() {
    platform::Platform &record = platform::Platform::current();
    const std::weak_ptr<platform::View> weak = weak_from_this();
    if (!displayLink_ && record.displayLinks) {
        displayLink_ = record.displayLinks->make(
            *this, onBar(weak, [](DockBarView &bar, double now) { bar.tick(now); }));
    }
    if (displayLink_ && displayLink_->paused()) {
        lastTick = 0;
        displayLink_->resume();
    }
    lastStep = motionNow();
    if (!watchdog_.isRunning() && record.mainLoop) {
        watchdog_ = record.mainLoop->startRepeating(
            BarAnimation::watchdogInterval, BarAnimation::watchdogTolerance,
            onBar(weak, [](DockBarView &bar) { bar.watchdogFired(); }));
    }
    if (!displayLink_ && !watchdog_.isRunning()) {
        // Nothing ticks here (a record without a main loop): the values land at once.
        magnifyProgress = magnifyTarget;
        slideProgress = slideTarget;
        stepAnimations(0);
    }
}

void DockBarView::tick(double now) {
    const auto self = weak_from_this().lock();
    const double dt = BarAnimation::frameStep(lastTick, now);
    lastTick = now;
    if (followsPointer) {
        pollPointer();
    }
    if (animationSettled()) {
        if (!followsPointer && displayLink_) {
            displayLink_->pause();
        }
        return;
    }
    stepAnimations(dt);
}

void DockBarView::watchdogFired() {
    const auto self = weak_from_this().lock();
    if (animationSettled()) {
        watchdog_.stop();
        watchdog_ = {};
        return;
    }
    if (const auto step = BarAnimation::catchUpStep(lastStep, motionNow())) {
        stepAnimations(*step);
    }
}

void DockBarView::stepAnimations(double seconds) {
    lastStep = motionNow();
    const auto owner = controller.lock();
    // The option as it is now, not as it was at the last layout pass.
    const bool reduced = owner ? owner->reduceMotion() || reduceMotion : reduceMotion;
    if (reduced) {
        magnifyProgress = magnifyTarget;
        slideProgress = slideTarget;
    } else {
        magnifyProgress =
            BarAnimation::approach(magnifyProgress, magnifyTarget, seconds, BarAnimation::magnify);
        slideProgress =
            BarAnimation::approach(slideProgress, slideTarget, seconds, BarAnimation::slide);
    }
    updateHoverLabel();
    applyLayout();
    if (!animationSettled()) {
        return;
    }
    if (!followsPointer && displayLink_) {
        displayLink_->pause();
    }
    if (magnifyProgress == 0) {
        hoverCursor.reset();
        if (owner) {
            owner->magnificationDidEnd();
        }
    }
    if (!owner) {
        return;
    }
    if (slideProgress == 0) {
        owner->slideOutDidEnd();
    } else if (slideProgress == 1 && owner->overlayStripFrame && !owner->isStripRevealed &&
               owner->wantsStrip()) {
        owner->refreshStripReveal();
    }
}

} // namespace moorlane
