/*
 * Lays a thin strip window along one screen edge and reports when the pointer arrives there and
 * when it leaves. Two sources feed the same enter() and exit() pair: the strip's tracking area,
 * and event monitors that compare the pointer's location with the strip's frame while the panel
 * ignores mouse events. inside_ lets only changes through, so the two callbacks alternate however
 * often the sources fire. show() places the strip and takes a first reading; close() hides it and
 * ends the watch.
 */
#include "Moorlane/docks/SystemDockEdgeGuard.h"

#include "Moorlane/kit/SystemWindows.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/WindowServer.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/input/EventMonitors.h"
#include "platform/windows/View.h"
#include "platform/windows/WindowSystem.h"

#include <stdexcept>
#include <utility>

namespace moorlane {

namespace {

// The strip's content: the faint fill and one tracking area over what is visible of it.
class TrackingView final : public platform::View {
  public:
    std::function<void()> entered;
    std::function<void()> exited;

    void draw(platform::Canvas &canvas) override {
        canvas.fill(platform::BezierPath::rect(bounds()),
                    platform::Color::black().withAlpha(SystemDockEdgeGuard::stripAlpha));
    }
    void updateTrackingAreas() override {
        // Old areas go first, so that repeated updates leave one area instead of a pile that would
        // each report the same crossing. A copy is walked, so that removing areas cannot disturb
        // the loop.
        for (const platform::TrackingArea &area : std::vector(trackingAreas())) {
            removeTrackingArea(area.id);
        }
        using Area = platform::TrackingArea;
        // activeAlways keeps the tracking going while another application is active.
        addTrackingArea(
            {.rect = visibleRect(),
             .options = Area::enteredAndExited | Area::activeAlways | Area::inVisibleRect});
    }
    void mouseEntered() override {
        if (entered) {
            entered();
        }
    }
    void mouseExited() override {
        if (exited) {
            exited();
        }
    }
};

} // namespace

SystemDockEdgeGuard::Services SystemDockEdgeGuard::Services::system() {
    return {
        .makeWindow = systemWindows::make,
        .dockWindowLevel = systemWindows::dockLevel(),
        .monitors = [] { return platform::Platform::current().monitors.get(); },
        .pointerLocation =
            [] {
                platform::Screens *screens = platform::Platform::current().screens.get();
                return screens ? screens->pointerLocation() : Point{};
            },
    };
}

SystemDockEdgeGuard::SystemDockEdgeGuard(std::function<void()> entered,
                                         std::function<void()> exited, Services services)
    : entered_(std::move(entered)), exited_(std::move(exited)), services_(std::move(services)),
      self_(std::make_shared<SystemDockEdgeGuard *>(this)) {
    using Behavior = platform::CollectionBehavior;
    if (services_.makeWindow) {
        panel_ = services_.makeWindow({
            .nonactivatingPanel = true,
            .borderless = true,
            .level = services_.dockWindowLevel + levelAboveSystemDock,
            .collectionBehavior = Behavior::docksBesideFullScreen,
        });
    }
    // Past this check panel_ is set for the object's whole life, which is why the other methods
    // use it without a test.
    if (!panel_) {
        throw std::logic_error("SystemDockEdgeGuard needs a window system");
    }
    panel_->setOpaque(false);
    panel_->setHasShadow(false);
    panel_->setHidesOnDeactivate(false);
    auto view = std::make_shared<TrackingView>();
    // The view belongs to the panel and may be kept alive by it, so its callbacks hold the guard
    // weakly and do nothing once it is gone.
    const std::weak_ptr<SystemDockEdgeGuard *> weak = self_;
    view->entered = [weak] {
        if (const auto self = weak.lock()) {
            (*self)->enter();
        }
    };
    view->exited = [weak] {
        if (const auto self = weak.lock()) {
            (*self)->exit();
        }
    };
    panel_->setContentView(view);
}

SystemDockEdgeGuard::~SystemDockEdgeGuard() {
    // Released before the panel is taken down: callbacks can no longer reach the guard, so
    // destruction reports no exit, unlike close().
    self_.reset();
    monitors_.clear();
    panel_->orderOut();
}

// Works in coordinates that grow upwards, so the bottom strip starts at minY and the top one ends
// at maxY. On a screen 1440 wide and 900 high at the origin, the right strip runs from x = 1440 -
// thickness to 1440 over all 900 points. Standardizing first gives usable minimum and maximum
// values even for a negative size.
Rect SystemDockEdgeGuard::stripFrame(Rect screenFrame, DockEdge edge) {
    const Rect s = screenFrame.standardized();
    switch (edge) {
    case DockEdge::left:
        return {{s.minX(), s.minY()}, {thickness, s.height()}};
    case DockEdge::right:
        return {{s.maxX() - thickness, s.minY()}, {thickness, s.height()}};
    case DockEdge::top:
        // Along the top, where a pointer arriving at the top edge is: a strip laid as for the
        // bottom would watch the wrong edge and report arrivals that never happened.
        return {{s.minX(), s.maxY() - thickness}, {s.width(), thickness}};
    case DockEdge::bottom:
        break;
    }
    return {{s.minX(), s.minY()}, {s.width(), thickness}};
}

void SystemDockEdgeGuard::show(const platform::ScreenRecord &screen, DockEdge edge,
                               bool passThrough) {
    const Rect frame = stripFrame(screen.frame, edge);
    // An unchanged frame is not set again, so repeated calls for the same screen and edge leave
    // the geometry alone.
    if (panel_->frame() != frame) {
        if (const auto content = panel_->contentView()) {
            content->setFrame({{0, 0}, frame.size});
        }
        panel_->setFrame(frame, false);
    }
    // Chooses the source in charge: when events pass through, pointerMoved() decides from the
    // location; otherwise it returns at once and the tracking area decides.
    panel_->setIgnoresMouseEvents(passThrough);
    panel_->orderFrontRegardless();
    // Done in either mode, so a later call with passThrough set finds the monitors in place.
    installMonitorsIfNeeded();
    // A pointer already resting at the edge sends no move, so its place is read once here. The
    // panel must be on screen by now, since pointerMoved() counts a hidden strip as outside.
    pointerMoved(services_.pointerLocation ? services_.pointerLocation() : Point{});
}

void SystemDockEdgeGuard::close() {
    panel_->orderOut();
    monitors_.clear();
    // With the strip hidden and the monitors gone no later event could end the stay, so a pointer
    // still inside is reported as having left.
    exit();
}

void SystemDockEdgeGuard::pointerMoved(Point p) {
    if (!panel_->ignoresMouseEvents()) {
        return;
    }
    // Closed on every side: a pointer pressed against the screen's last point row is inside.
    const Rect f = panel_->frame().standardized();
    if (panel_->isVisible() && f.minX() <= p.x && p.x <= f.maxX() && f.minY() <= p.y &&
        p.y <= f.maxY()) {
        enter();
    } else {
        exit();
    }
}

void SystemDockEdgeGuard::installMonitorsIfNeeded() {
    // Repeated show() calls add no second set. One installed monitor is enough to stop further
    // attempts; if neither was granted, the next show() tries again.
    if (!monitors_.empty()) {
        return;
    }
    platform::EventMonitors *monitors = services_.monitors ? services_.monitors() : nullptr;
    if (monitors == nullptr) {
        return;
    }
    using platform::Event;
    using platform::EventType;
    const std::weak_ptr<SystemDockEdgeGuard *> weak = self_;
    // The pointer's location now, not the event's: both monitors may report one move.
    const auto moved = [weak] {
        if (const auto self = weak.lock()) {
            SystemDockEdgeGuard &guard = **self;
            guard.pointerMoved(guard.services_.pointerLocation ? guard.services_.pointerLocation()
                                                               : Point{});
        }
    };
    // While the left button is held, moves arrive as drags, so both types are needed to notice a
    // drag reaching the edge.
    const platform::EventMask mask = EventType::mouseMoved | EventType::leftDragged;
    if (auto global = monitors->addGlobal(mask, [moved](const Event &) { moved(); })) {
        monitors_.push_back(std::move(*global));
    }
    // The event is handed back unchanged: this monitor only watches, and the application still
    // handles the move.
    if (auto local = monitors->addLocal(mask, [moved](const Event &event) {
            moved();
            return std::optional<Event>(event);
        })) {
        monitors_.push_back(std::move(*local));
    }
}

void SystemDockEdgeGuard::enter() {
    if (inside_) {
        return;
    }
    // Set before the callback, so that a callback leading back here, for example by calling
    // show(), does not report the same arrival again.
    inside_ = true;
    if (entered_) {
        entered_();
    }
}

void SystemDockEdgeGuard::exit() {
    // Makes an exit without an earlier enter silent, which lets close() and each outside reading
    // call this freely.
    if (!inside_) {
        return;
    }
    inside_ = false;
    if (exited_) {
        exited_();
    }
}

} // namespace moorlane
