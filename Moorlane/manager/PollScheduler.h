// Keeps one repeating timer on the main loop per poll that is not off, at the cadence the poll
// plan gives for the current conditions, and calls the handler registered for that poll.
//
//     auto scheduler = PollScheduler::make(loop, [&clock] { return clock.monotonic(); });
//     scheduler->handlers[PollPlan::Poll::environment] = [weak] { ... };
//     scheduler->apply(conditions);   // replaces exactly the timers whose cadence changed
//     scheduler->fire(PollPlan::Poll::badges);   // a poll at once
//     scheduler->invalidateAll();     // shutdown: no timer, no cadence; handlers stay
//
// Applying unchanged conditions touches no timer (no phase is reset), so the frequent updates
// of pointer enters and exits cost a comparison per poll. A burst ends by the scheduler applying
// its last conditions again shortly after the burst's end, when the plan has fallen back to the
// steady cadence. Timers and the burst end hold the scheduler weakly. Main thread.
#pragma once

#include "core/plans/PollPlan.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Timer.h"
#include "platform/runtime/WorkItem.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace moorlane {

class PollScheduler : public std::enable_shared_from_this<PollScheduler> {
    struct Token {};

  public:
    using Poll = PollPlan::Poll;

    // A burst end scheduled for a time this close to the new one is kept.
    static constexpr double burstEndSlack = 0.25;
    // How long after the latest burst's end its cadence is looked at again.
    static constexpr double burstEndDelay = 0.05;

    // `clock` gives monotonic seconds.
    static std::shared_ptr<PollScheduler> make(platform::MainLoop &loop,
                                               std::function<double()> clock);
    PollScheduler(Token, platform::MainLoop &loop, std::function<double()> clock);

    // Monotonic seconds; replaceable.
    std::function<double()> clock;
    // Filled once by the start-up; a poll without one still counts its firings.
    std::map<Poll, std::function<void()>> handlers;

    // Recomputes every cadence and replaces exactly the timers whose cadence changed.
    void apply(const PollPlan::Conditions &conditions);
    // Counts the firing and runs the poll's handler, if any.
    void fire(Poll poll);
    // Stops and forgets every timer and the pending burst end, and empties the cadences, so that
    // the next apply starts every needed timer anew.
    void invalidateAll();

    const std::map<Poll, PollPlan::Cadence> &cadences() const { return cadences_; }
    const std::map<Poll, int> &fireCount() const { return fireCount_; }
    const std::map<Poll, platform::Timer> &timers() const { return timers_; }
    const std::optional<PollPlan::Conditions> &lastConditions() const { return lastConditions_; }
    // The time the pending burst end is scheduled for; nothing when none is pending.
    std::optional<double> burstUntil() const { return burstUntil_; }
    bool burstEndPending() const { return burstEnd_ && burstEnd_->pending(); }

    // Whether a cadence in force may stay for the new one (bursts by interval alone: their end
    // moves with every push).
    static bool unchanged(const std::optional<PollPlan::Cadence> &current,
                          const PollPlan::Cadence &next);

  private:
    void scheduleBurstEnd(double now);
    platform::Timer startTimer(Poll poll, double interval, double tolerance);

    platform::MainLoop &loop_;
    std::map<Poll, PollPlan::Cadence> cadences_;
    std::map<Poll, int> fireCount_;
    std::map<Poll, platform::Timer> timers_;
    std::optional<PollPlan::Conditions> lastConditions_;
    std::optional<platform::WorkItem> burstEnd_;
    std::optional<double> burstUntil_;
};

} // namespace moorlane
