/*
 * Keeps the main-loop work items of scheduled jobs under random IDs so that they can be cancelled.
 * An entry leaves the map when its job runs or is cancelled, whichever comes first.
 */
#include "Moorlane/switcher/WindowPanelSystemState.h"

#include "platform/runtime/MainLoop.h"

namespace moorlane {

std::shared_ptr<WindowPanelSystemState> WindowPanelSystemState::make(platform::MainLoop &loop,
                                                                     std::function<double()> now) {
    return std::make_shared<WindowPanelSystemState>(loop, std::move(now));
}

WindowPanelSystemState::WindowPanelSystemState(platform::MainLoop &loop,
                                               std::function<double()> now)
    : loop_(loop), now_(std::move(now)) {}

Uuid WindowPanelSystemState::schedule(double deadline, std::function<void()> job) {
    const Uuid id = Uuid::random();
    // A strong reference in the job would keep the state alive until the job ran.
    const std::weak_ptr<WindowPanelSystemState> weak = weak_from_this();
    // A delay that is not a number runs on the next turn, like a past deadline.
    const double delay = deadline - now_();
    jobs_[id] = loop_.postAfter(delay > 0 ? delay : 0, [weak, id, job = std::move(job)] {
        if (const auto self = weak.lock()) {
            // Erased before the job is called, so pendingJobs() no longer counts it and cancelling
            // its own ID from inside does nothing. The job itself is called even when the state is
            // gone.
            self->jobs_.erase(id);
        }
        job();
    });
    return id;
}

void WindowPanelSystemState::cancelScheduled(const Uuid &id) {
    if (const auto found = jobs_.find(id); found != jobs_.end()) {
        found->second.cancel();
        jobs_.erase(found);
    }
}

} // namespace moorlane
