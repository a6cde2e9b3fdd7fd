// What the live members of the switcher panel's host share: the application that was in front
// when the panel last asked, the observers of the open panel's opening, and the jobs the panel
// scheduled on the main loop.
//
//     auto state = WindowPanelSystemState::make(loop, clock);
//     const Uuid job = state->schedule(clock() + 0.3, [] { ... });   // a past time: next turn
//     state->cancelScheduled(job);                                   // it never runs
//
// Main thread only.
#pragma once

#include "foundation/Uuid.h"
#include "platform/runtime/Subscription.h"
#include "platform/runtime/WorkItem.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace moorlane {

class WindowCatalogFeature;
class WindowSwitcherPanelController;

namespace platform {
class MainLoop;
class RunningApplication;
} // namespace platform

class WindowPanelSystemState : public std::enable_shared_from_this<WindowPanelSystemState> {
  public:
    // The loop must outlive the state's jobs.
    static std::shared_ptr<WindowPanelSystemState> make(platform::MainLoop &loop,
                                                        std::function<double()> now);

    // Runs the job on the main loop at an absolute time on `now` and answers its ID.
    Uuid schedule(double deadline, std::function<void()> job);
    // Drops a job that has not run; an ID not issued, or whose job ran, changes nothing.
    void cancelScheduled(const Uuid &id);
    std::size_t pendingJobs() const { return jobs_.size(); }
    // Removes every observer.
    void endObservers() { observers.clear(); }

    std::weak_ptr<WindowSwitcherPanelController> controller;
    std::weak_ptr<WindowCatalogFeature> feature;
    // Set by every reading of the frontmost application, also to nothing.
    std::shared_ptr<platform::RunningApplication> previousApp;
    // Of one opening at a time.
    std::vector<platform::Subscription> observers;

    WindowPanelSystemState(platform::MainLoop &loop, std::function<double()> now);

  private:
    platform::MainLoop &loop_;
    std::function<double()> now_;
    std::unordered_map<Uuid, platform::WorkItem> jobs_;
};

} // namespace moorlane
