/*
 * Reads the Finder permission in the background and brings the answer back to the main loop. sync
 * puts a check on the instance's serial queue, live asks the system there, and status narrows the
 * answer to the four values callers know. Where no check is possible, callers that have a main
 * loop still get their completion, with unknown.
 */
#include "Moorlane/systemdock/FinderAutomation.h"

#include "Moorlane/support/MachineState.h"
#include "control/store/EnvironmentProbe.h"
#include "platform/Platform.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/SerialQueue.h"

#include <stdexcept>
#include <utility>

namespace moorlane {

namespace {

class SystemFinderAutomation final : public FinderAutomation {
  public:
    void sync(Completion completion) override {
        platform::Platform &current = platform::Platform::current();
        platform::MainLoop *loop = current.mainLoop.get();
        if (!loop) {
            return;
        }
        if (!queue_ && current.queues) {
            // Created in the first sync that finds a queue service, so merely constructing the
            // object starts nothing.
            queue_ = current.queues->serial(queueLabel);
        }
        if (!queue_) {
            // Posted and not called directly, so the completion runs after sync has returned on
            // this path too.
            loop->post([completion = std::move(completion)] { completion(Status::unknown); });
            return;
        }
        // Read on the caller's thread and carried into the task as a plain value.
        const bool persists = MachineState::persists();
        queue_->async([loop, persists, completion = std::move(completion)]() mutable {
            const Status status = persists ? FinderAutomation::live() : Status::unknown;
            loop->post([completion = std::move(completion), status] { completion(status); });
        });
    }

  private:
    // Made on first use and kept, so that checks run one at a time in the order asked.
    std::shared_ptr<platform::SerialQueue> queue_;
};

} // namespace

std::shared_ptr<FinderAutomation> FinderAutomation::system() {
    return std::make_shared<SystemFinderAutomation>();
}

FinderAutomation::Status FinderAutomation::live() {
    platform::Platform &current = platform::Platform::current();
    // Checked first, so a call from the main thread throws even where the answer would be unknown
    // anyway.
    if (current.mainLoop && current.mainLoop->isMainThread()) {
        throw std::logic_error("the Finder automation check runs off the main thread");
    }
    if (EnvironmentProbe::shared().sandboxed() || !current.permissions) {
        return Status::unknown;
    }
    return status(current.permissions->automation("com.apple.finder", /*askIfNeeded=*/false));
}

FinderAutomation::Status FinderAutomation::status(platform::AutomationStatus answer) {
    switch (answer) {
    case platform::AutomationStatus::granted:
        return Status::granted;
    case platform::AutomationStatus::denied:
        return Status::declined;
    case platform::AutomationStatus::notDetermined:
        return Status::notAsked;
    case platform::AutomationStatus::unknown:
        break;
    }
    return Status::unknown;
}

} // namespace moorlane
