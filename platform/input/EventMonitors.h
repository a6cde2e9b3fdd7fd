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
#pragma once

#include "platform/input/Event.h"
#include "platform/runtime/Subscription.h"

#include <cstdint>
#include <functional>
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

class EventMonitors {
  public:
    using GlobalHandler = std::function<void(const Event &)>;
    // The event to pass on (possibly changed), or nullopt to swallow it.
    using LocalHandler = std::function<std::optional<Event>(const Event &)>;

    virtual ~EventMonitors() = default;

    virtual std::optional<Monitor> addGlobal(EventMask mask, GlobalHandler handler) = 0;
    virtual std::optional<Monitor> addLocal(EventMask mask, LocalHandler handler) = 0;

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
