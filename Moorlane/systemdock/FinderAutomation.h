// Whether this application may send Apple Events to Finder, read without ever making the system
// ask the user, on a serial queue of its own; the answer comes back on the main thread.
//
//     automation->sync([](FinderAutomation::Status status) { ... });   // later, main thread
//     FinderAutomation::status(platform::AutomationStatus::denied);    // Status::declined
//
// Checks of one instance run one at a time in the order asked.
#pragma once

#include "platform/desktop/Permissions.h"

#include <functional>
#include <memory>

namespace moorlane {

class FinderAutomation {
  public:
    enum class Status { granted, declined, notAsked, unknown };
    using Completion = std::function<void(Status)>;

    static constexpr const char *queueLabel = "Moorlane.finderPermission";

    virtual ~FinderAutomation() = default;
    // Reads off the main thread; the completion runs on the main thread.
    virtual void sync(Completion completion) = 0;

    // The live check on the queue "Moorlane.finderPermission": unknown at once, without asking
    // the system, in a process that keeps no per-machine state.
    static std::shared_ptr<FinderAutomation> system();

    // The system's answer for the Finder, never prompting: unknown in the sandbox, without
    // permissions and for every answer that tells nothing. Throws std::logic_error on the main
    // thread, where the call could wait for the Finder.
    static Status live();
    // A refusal ("not permitted") is declined, so that a permission withdrawn after a grant
    // stops showing as granted.
    static Status status(platform::AutomationStatus answer);
};

} // namespace moorlane
