// The application's event monitors on the simulated desktop. sim::Input hands them the events
// it routes: those that reach the desktop to the global monitors, those of the application's
// windows to the local ones, before any view. Adding is logged ("monitors" "addGlobal" /
// "addLocal", "refused" while refusing), and so is every key posted to another process.
//
//     SimulatedEventMonitors monitors(desktop.log());
//     auto watch = monitors.addGlobal(EventType::leftDown, [&](const Event &) { ++clicks; });
//     monitors.deliverGlobal(click);              // what the input driver does
//     monitors.globalCount();                     // 1 while `watch` lives
//
// Pointer taps: sim::Input hands every pointer move and drag to the enabled taps first, in the
// order they were added, each on the thread that serves it while the input's thread waits for
// its answer (so virtual time stands still meanwhile), and moves the pointer where they answer.
// A tap is refused ("monitors" "addPointerTap" "refused") while the process is not trusted for
// Accessibility or adds are refused. A tap that no thread serves within `tapTimeout` real
// seconds is switched off, as the system does with a tap that keeps the pointer waiting.
//
//     auto tap = monitors.addPointerTap(handler);
//     monitors.disablePointerTaps(PointerTapEvent::Kind::disabledByTimeout);  // the notice
//
// Main thread only, but for the taps' own calls.
#pragma once

#include "platform/input/EventMonitors.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace moorlane::platform::sim {

class CallLog;

class SimulatedEventMonitors final : public EventMonitors {
  public:
    // `trusted` answers whether the process is trusted for Accessibility; without it, it is.
    explicit SimulatedEventMonitors(CallLog &log, std::function<bool()> trusted = {});
    ~SimulatedEventMonitors() override;

    std::optional<Monitor> addGlobal(EventMask mask, GlobalHandler handler) override;
    std::optional<Monitor> addLocal(EventMask mask, LocalHandler handler) override;

    std::shared_ptr<PointerTap> addPointerTap(PointerTap::Handler handler) override;

    // From now on every add is refused (nullopt), as a platform may refuse one.
    void setRefusing(bool refusing);

    // Keys are posted unless the test made them unavailable; each is logged as "monitors"
    // "postKey" {pid, key code, modifier bits, "down" or "up"}.
    bool canPostKeys() const override;
    void postKey(std::int32_t pid, std::uint16_t keyCode, ModifierFlags modifiers,
                 bool down) override;
    void setKeysUnavailable(bool unavailable);

    // Hands the event to every global monitor whose mask has its type.
    void deliverGlobal(const Event &event);
    // Hands the event through the local monitors in turn, each seeing what the one before
    // passed on; nullopt once one swallowed it.
    std::optional<Event> deliverLocal(Event event) override;

    std::size_t globalCount() const;
    std::size_t localCount() const;

    // The location a pointer event of that kind goes on with once every enabled tap had it
    // (global display space); the taps not invalidated yet.
    Point deliverToTaps(PointerTapEvent::Kind kind, Point location);
    std::size_t pointerTapCount() const;
    // Switches every enabled tap off and gives it the notice (one of the two notice kinds),
    // each on its own thread.
    void disablePointerTaps(PointerTapEvent::Kind notice);
    // How long a served tap may keep an event, and an enabled one wait for its thread.
    static constexpr double tapTimeout = 30;

    // Shared with the monitors' handles, which may outlive this object.
    struct State;

  private:
    CallLog &log_;
    std::function<bool()> trusted_;
    std::shared_ptr<State> state_;
    // Read on the thread that posts keys.
    std::atomic<bool> keysUnavailable_{false};
};

} // namespace moorlane::platform::sim
