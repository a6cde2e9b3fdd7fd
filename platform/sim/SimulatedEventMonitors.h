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
// Main thread only.
#pragma once

#include "platform/input/EventMonitors.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace moorlane::platform::sim {

class CallLog;

class SimulatedEventMonitors final : public EventMonitors {
  public:
    explicit SimulatedEventMonitors(CallLog &log);
    ~SimulatedEventMonitors() override;

    std::optional<Monitor> addGlobal(EventMask mask, GlobalHandler handler) override;
    std::optional<Monitor> addLocal(EventMask mask, LocalHandler handler) override;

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
    std::optional<Event> deliverLocal(Event event);

    std::size_t globalCount() const;
    std::size_t localCount() const;

    // Shared with the monitors' handles, which may outlive this object.
    struct State;

  private:
    CallLog &log_;
    std::shared_ptr<State> state_;
    // Read on the thread that posts keys.
    std::atomic<bool> keysUnavailable_{false};
};

} // namespace moorlane::platform::sim
