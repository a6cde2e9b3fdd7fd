// The gate between the platform's display events and the application's display reconciliation.
//
// Plugging in or removing a display gives a burst of screen changes, and for a few seconds after
// the machine, its screens or the user's session wake, the list of screens and their identities
// cannot be trusted. DisplayLifecycle collapses any number of events into one reconciliation that
// runs only after a quiet period and only while the system and screens are awake and the session
// is active; until then isReady() is false.
//
//     auto lifecycle = DisplayLifecycle::make({.now = monotonicSeconds,
//                                              .schedule = runOnceOnMainQueueAfter});
//     lifecycle->setReconcile([this] { registerDisplaysAndRebuildDocks(); });
//     lifecycle->receive(DisplayLifecycle::Event::screensChanged); // once at start
//     ...
//     lifecycle->receive(DisplayLifecycle::Event::terminate);       // at shutdown
//
// Everything happens on the main thread. The scheduled action holds the lifecycle weakly, so a
// pending action neither keeps a released lifecycle alive nor runs against it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace moorlane {

class DisplayLifecycle : public std::enable_shared_from_this<DisplayLifecycle> {
    struct Key {
        explicit Key() = default;
    };

  public:
    enum class Event {
        screensChanged,  // displays added, removed, rearranged or resized; also sent once at start
        systemSleep,     // the system is about to sleep
        systemWake,      // the system woke
        screensSleep,    // the screens went to sleep
        screensWake,     // the screens woke
        sessionResigned, // another user took over the console
        sessionActive,   // the user's session is the active one again
        terminate,       // the owner shuts down
    };

    // Calling it before the action ran keeps the action from running.
    using Cancel = std::function<void()>;

    // The clock and the one-shot timer, injected so that the logic runs without a run loop.
    struct Timing {
        // Monotonic seconds.
        std::function<double()> now;
        // Runs `action` once on the main queue after `delay` seconds, never inside the call
        // itself (not even for a delay of 0), unless the returned function is called first.
        std::function<Cancel(double delay, std::function<void()> action)> schedule;
    };

    // Throws std::invalid_argument when `now` or `schedule` is missing.
    static std::shared_ptr<DisplayLifecycle> make(Timing timing);

    DisplayLifecycle(Key, Timing timing);
    ~DisplayLifecycle();
    DisplayLifecycle(const DisplayLifecycle &) = delete;
    DisplayLifecycle &operator=(const DisplayLifecycle &) = delete;

    void receive(Event event);

    // False from any event until the reconciliation it led to has started.
    bool isReady() const { return ready_; }

    // What runs once the displays have settled; does nothing until set.
    void setReconcile(std::function<void()> reconcile) { reconcile_ = std::move(reconcile); }
    // The least time in seconds between the last event and the reconciliation (2 at first).
    double quietPeriod() const { return quietPeriod_; }
    void setQuietPeriod(double seconds) { quietPeriod_ = seconds; }
    // The time in seconds after a wake-like event before reconciliation may run (5 at first).
    double wakeQuietPeriod() const { return wakeQuietPeriod_; }
    void setWakeQuietPeriod(double seconds) { wakeQuietPeriod_ = seconds; }

  private:
    void cancelPending();
    void settled(std::uint64_t scheduledGeneration);

    Timing timing_;
    double quietPeriod_ = 2.0;
    double wakeQuietPeriod_ = 5.0;
    std::function<void()> reconcile_;
    bool ready_ = true;
    bool systemAwake_ = true;
    bool screensAwake_ = true;
    bool sessionActive_ = true;
    bool stopped_ = false;
    std::uint64_t generation_ = 0; // wraps; only equality matters
    double quietUntil_ = 0;
    Cancel cancel_; // empty when nothing is pending
};

} // namespace moorlane
