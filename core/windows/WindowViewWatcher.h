// Keeps a WindowViewModel current without polling every window all the time: it observes the
// windows of the processes it is given and refreshes the model shortly after a change, then rests
// for a moment, so that a burst of changes costs one or two fetches. A process whose observation
// is refused is tried again later, and meanwhile every tick refreshes the model.
//
//     auto watcher = WindowViewWatcher::create(model, {.observe = observeWindows,
//                                                      .schedule = runOnMainAfter});
//     watcher->sync({312, 4711});      // at every fetch, the processes whose windows it reads
//     watcher->tick(now);              // on the feature's periodic tick
//     watcher->stop();                 // no dock shows windows any more
//
// Main thread only; only the source's attach work runs elsewhere. Every asynchronous step carries
// the generation it began in, so work that arrives after stop() or release changes nothing, and
// an observation that arrives when it is no longer wanted is ended at once.
#pragma once

#include "core/windows/WindowViewModel.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace moorlane {

class WindowViewWatcher : public std::enable_shared_from_this<WindowViewWatcher> {
  public:
    static constexpr double debounce = 0.1;
    static constexpr double cooldown = 0.25;
    static constexpr double fallbackInterval = 60;
    static constexpr double firstRetry = 5;

    // Ends an observation; empty when the observation was refused.
    using Stop = std::function<void()>;

    struct Source {
        // Starts observing the process's windows and returns how to end it, or an empty
        // function when refused. `fired` is to be called on the main thread at every window
        // change. May block while the other process is asked.
        std::function<Stop(std::int32_t pid, std::function<void()> fired)> observe{};
        // Runs the work once on the main thread after the delay in seconds.
        std::function<void(double delay, std::function<void()> work)> schedule{};
        // Runs the work elsewhere and hands its result to the completion on the main thread.
        // Left empty: attachOffMain.
        std::function<void(std::function<Stop()> work, std::function<void(Stop)> completion)>
            attach{};
        // Seconds on a monotonic clock. Left empty: the system uptime.
        std::function<double()> now{};

        // The work on the serial queue "WindowViewWatcher.attach", its result handed to the main
        // loop, both of the installed platform.
        static void attachOffMain(std::function<Stop()> work, std::function<void(Stop)> completion);
        // The installed platform's uptime.
        static double uptime();
    };

    // Attach completions and timers hold the watcher weakly, so it lives in a shared pointer.
    static std::shared_ptr<WindowViewWatcher> create(std::shared_ptr<WindowViewModel> model,
                                                     Source source);
    ~WindowViewWatcher();
    WindowViewWatcher(const WindowViewWatcher &) = delete;
    WindowViewWatcher &operator=(const WindowViewWatcher &) = delete;

    // Observes exactly these processes: starts what is missing (a refused one once its retry
    // time has come) and ends the observations of the others.
    void sync(const std::set<std::int32_t> &pids);
    // A window changed: the model refreshes after the debounce.
    void signal();
    // The periodic tick; `now` is only compared with earlier ticks.
    void tick(double now);
    // Ends every observation and forgets all state.
    void stop();

    std::set<std::int32_t> observed() const;
    std::set<std::int32_t> unobserved() const;

  private:
    struct Refusal {
        std::int64_t attempts = 0;
        double retryAt = 0;
    };

    WindowViewWatcher(std::shared_ptr<WindowViewModel> model, Source source);
    void attached(std::int32_t pid, Stop stop);
    void debounced();
    void cooled();

    std::shared_ptr<WindowViewModel> model_;
    Source source_;
    std::map<std::int32_t, Stop> stops_;
    std::set<std::int32_t> running_;
    std::set<std::int32_t> pending_;
    std::map<std::int32_t, Refusal> refused_;
    bool busy_ = false;
    bool dirty_ = false;
    std::uint64_t generation_ = 0;
    double lastFallback_ = -std::numeric_limits<double>::infinity();
};

} // namespace moorlane
