// Watching input that is not addressed to a view: a global monitor sees the events that go to
// other applications (on the simulated desktop: everything that reaches the desktop beneath the
// application's windows); a local monitor sees the events of this application before its views
// do, and may change or swallow them.
//
//     std::optional<Monitor> outside = monitors.addGlobal(
//         EventMask::of(EventType::leftDown) | EventType::rightDown,
//         [weak](const Event &) { if (auto self = weak.lock()) self->dismiss(); });
//     std::optional<Monitor> keys = monitors.addLocal(EventType::keyDown,
//         [](const Event &event) -> std::optional<Event> {
//             if (event.keyCode == KeyCode::escape) return std::nullopt;      // swallowed
//             return event;
//         });
//     outside.reset();                                                        // removed
//
// A Monitor is a move-only handle: destroying or resetting it removes the monitor, at once (a
// monitor removed while an event is delivered hears no more of it). nullopt from add means the
// platform refused the monitor. Clicks inside a menu that tracks reach no monitor. Main thread
// only; handlers run on the main thread, in the order the monitors were added.
//
// A pointer tap sits ahead of every application and of the monitors: it hears each pointer move
// and drag anywhere on the screen, on the thread that serves it, and may move the pointer.
//
//     auto tap = monitors.addPointerTap([](const PointerTapEvent &event) {
//         return event.location.y > 898 ? Point{event.location.x, 898} : event.location;
//     });
//     std::thread([tap] { tap->setEnabled(true); tap->run(); });   // serves until invalidated
//     tap->invalidate();                                          // any thread
#pragma once

#include "foundation/Geometry.h"
#include "platform/input/Event.h"
#include "platform/runtime/Subscription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace moorlane::platform {

class Monitor {
  public:
    explicit Monitor(Subscription removal) : removal_(std::move(removal)) {}
    Monitor(Monitor &&) noexcept = default;
    Monitor &operator=(Monitor &&) noexcept = default;
    Monitor(const Monitor &) = delete;
    Monitor &operator=(const Monitor &) = delete;
    ~Monitor() = default;

    // Removes the monitor now; once.
    void remove() { removal_.reset(); }
    bool isInstalled() const { return removal_.active(); }

  private:
    Subscription removal_;
};

// What a pointer tap hears: a move or a drag, or the notice that the system switched the tap off.
struct PointerTapEvent {
    enum class Kind : std::uint8_t {
        moved,
        leftDragged,
        rightDragged,
        otherDragged,
        // The tap took too long with an event: it hears nothing until it is enabled again.
        disabledByTimeout,
        // The user's input switched it off (a secure input field, say); the same until enabled.
        disabledByUserInput,
    };

    Kind kind = Kind::moved;
    // In the global display space (origin top left, y down); unused by the two notices.
    Point location{};

    bool isNotice() const {
        return kind == Kind::disabledByTimeout || kind == Kind::disabledByUserInput;
    }
};

// An active tap on the pointer. The handler answers where the event goes on: its own location,
// or another, to which the pointer then moves. A tap is made enabled; a disabled one lets
// events pass untouched but still hears the notices.
class PointerTap {
  public:
    using Handler = std::function<Point(const PointerTapEvent &)>;

    virtual ~PointerTap() = default;

    // Any thread.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    // Serves the tap on the calling thread, which runs the handler for every event from now on,
    // until the tap is invalidated; returns at once when it already is, or when another thread
    // serves it.
    virtual void run() = 0;
    // Ends the tap for good, and a run of it; any thread.
    virtual void invalidate() = 0;
};

class EventMonitors {
  public:
    using GlobalHandler = std::function<void(const Event &)>;
    // The event to pass on (possibly changed), or nullopt to swallow it.
    using LocalHandler = std::function<std::optional<Event>(const Event &)>;

    virtual ~EventMonitors() = default;

    virtual std::optional<Monitor> addGlobal(EventMask mask, GlobalHandler handler) = 0;
    virtual std::optional<Monitor> addLocal(EventMask mask, LocalHandler handler) = 0;
    // Hands an event that the application dispatches itself (a view tree served elsewhere)
    // through the local monitors, as the window server's own events pass them: each sees what
    // the one before passed on; nullopt once one swallowed it. Where the platform's monitors
    // cannot be handed events, it goes on unseen.
    virtual std::optional<Event> deliverLocal(Event event) { return event; }

    // A tap on every pointer move and drag, served by whichever thread runs it; nullptr when
    // refused (the process is not trusted for Accessibility, or the platform has no taps).
    virtual std::shared_ptr<PointerTap> addPointerTap(PointerTap::Handler handler) {
        static_cast<void>(handler);
        return nullptr;
    }

    // Whether synthetic key events can be made and posted to another process; none where the
    // platform has no such events.
    virtual bool canPostKeys() const { return false; }
    // Posts one key event with the modifiers to the process (down, or up); nothing happens where
    // keys cannot be posted.
    virtual void postKey(std::int32_t pid, std::uint16_t keyCode, ModifierFlags modifiers,
                         bool down) {
        static_cast<void>(pid);
        static_cast<void>(keyCode);
        static_cast<void>(modifiers);
        static_cast<void>(down);
    }
};

} // namespace moorlane::platform
