/*
 * Turns the plan's cadences into running timers. apply asks the plan for every poll's cadence,
 * swaps the timers that no longer fit and hands over to scheduleBurstEnd, which posts one delayed
 * call back into apply for when the bursts are over. The timers lead to fire, which counts and
 * runs the handler. cadences_ is what the next apply compares with, so it has to match the timers
 * that are running.
 */
#include "Moorlane/manager/PollScheduler.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

std::shared_ptr<PollScheduler> PollScheduler::make(platform::MainLoop &loop,
                                                   std::function<double()> clock) {
    // The callbacks use weak_from_this, which is empty unless a shared_ptr owns the scheduler; its
    // timers would then fire without effect.
    return std::make_shared<PollScheduler>(Token{}, loop, std::move(clock));
}

PollScheduler::PollScheduler(Token, platform::MainLoop &loop, std::function<double()> clock)
    : clock(std::move(clock)), loop_(loop) {}

bool PollScheduler::unchanged(const std::optional<PollPlan::Cadence> &current,
                              const PollPlan::Cadence &next) {
    if (std::holds_alternative<PollPlan::Off>(next)) {
        // No recorded cadence and a recorded Off both mean that no timer runs.
        return !current || std::holds_alternative<PollPlan::Off>(*current);
    }
    if (!current) {
        return false;
    }
    if (const auto *steady = std::get_if<PollPlan::Steady>(&next)) {
        const auto *was = std::get_if<PollPlan::Steady>(&*current);
        // Compares the plan's own tolerance, not the possibly larger one that apply gave the
        // timer.
        return was && was->interval == steady->interval && was->tolerance == steady->tolerance;
    }
    const auto &burst = std::get<PollPlan::Burst>(next);
    const auto *was = std::get_if<PollPlan::Burst>(&*current);
    return was && was->interval == burst.interval;
}

platform::Timer PollScheduler::startTimer(Poll poll, double interval, double tolerance) {
    return loop_.startRepeating(interval, tolerance, [weak = weak_from_this(), poll] {
        if (const auto self = weak.lock()) {
            self->fire(poll);
        }
    });
}

void PollScheduler::apply(const PollPlan::Conditions &conditions) {
    lastConditions_ = conditions;
    const double now = clock();
    const auto next = PollPlan::cadences(conditions, now);
    std::map<Poll, PollPlan::Cadence> applied;
    for (const auto &entry : rawEnumEntries<Poll>()) {
        const Poll poll = entry.value;
        const auto found = next.find(poll);
        const PollPlan::Cadence cadence =
            found == next.end() ? PollPlan::Cadence(PollPlan::Off{}) : found->second;
        // Recorded even when the timer stays: an extended burst keeps its timer, but
        // scheduleBurstEnd needs its new end.
        applied.emplace(poll, cadence);
        const auto inForce = cadences_.find(poll);
        const std::optional<PollPlan::Cadence> current =
            inForce == cadences_.end() ? std::nullopt : std::optional(inForce->second);
        if (unchanged(current, cadence)) {
            continue;
        }
        // Comes first because emplace leaves an existing entry alone; for Off, this is all that is
        // needed.
        timers_.erase(poll);
        if (const auto *burst = std::get_if<PollPlan::Burst>(&cadence)) {
            timers_.emplace(
                poll, startTimer(poll, burst->interval, PollPlan::tolerance(burst->interval)));
        } else if (const auto *steady = std::get_if<PollPlan::Steady>(&cadence)) {
            // At least a tenth of the interval, so that the system can coalesce wake-ups.
            timers_.emplace(poll, startTimer(poll, steady->interval,
                                             std::max(steady->tolerance,
                                                      PollPlan::tolerance(steady->interval))));
        }
    }
    // Only after the loop, which compares with the old cadences, and before scheduleBurstEnd,
    // which reads the new ones.
    cadences_ = std::move(applied);
    scheduleBurstEnd(now);
}

void PollScheduler::scheduleBurstEnd(double now) {
    std::optional<double> latest;
    for (const auto &[poll, cadence] : cadences_) {
        if (const auto *burst = std::get_if<PollPlan::Burst>(&cadence)) {
            // One call serves all bursts: with ends at 10.0 and 12.0 it comes at about 12.05.
            latest = latest ? std::max(*latest, burst->until) : burst->until;
        }
    }
    if (!latest) {
        if (burstEnd_) {
            burstEnd_->cancel();
        }
        burstEnd_.reset();
        burstUntil_.reset();
        return;
    }
    // If the call is due at 10.05 and the end moves from 10.0 to 10.2, it stays; that apply still
    // finds the burst and posts another.
    if (burstUntil_ && std::abs(*burstUntil_ - *latest) < burstEndSlack && burstEndPending()) {
        return;
    }
    if (burstEnd_) {
        burstEnd_->cancel();
    }
    burstUntil_ = latest;
    burstEnd_ =
        loop_.postAfter(std::max(0.0, *latest - now) + burstEndDelay, [weak = weak_from_this()] {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            // Cleared before apply, so that it can post a new end if a burst is still in force.
            self->burstEnd_.reset();
            self->burstUntil_.reset();
            if (self->lastConditions_) {
                self->apply(*self->lastConditions_);
            }
        });
}

void PollScheduler::fire(Poll poll) {
    ++fireCount_[poll];
    const auto handler = handlers.find(poll);
    if (handler != handlers.end() && handler->second) {
        // A copy: the handler may replace the handlers.
        const auto run = handler->second;
        run();
    }
}

void PollScheduler::invalidateAll() {
    timers_.clear();
    // A burst end left pending would apply the last conditions, which are kept, and start timers
    // again.
    if (burstEnd_) {
        burstEnd_->cancel();
    }
    burstEnd_.reset();
    burstUntil_.reset();
    cadences_.clear();
}

} // namespace moorlane
