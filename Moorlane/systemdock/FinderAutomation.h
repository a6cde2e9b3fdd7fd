// Whether this application may send Apple Events to Finder, read without asking the user.
// The settings pages may put their own check in place of the system one.
//
//     automation->sync([](FinderAutomation::Status status) { ... });   // later, main thread
#pragma once

#include <functional>
#include <memory>

namespace moorlane {

class FinderAutomation {
  public:
    enum class Status { granted, declined, notAsked, unknown };
    using Completion = std::function<void(Status)>;

    virtual ~FinderAutomation() = default;
    // Reads off the main thread; the completion runs on the main thread.
    virtual void sync(Completion completion) = 0;

    // Through the platform's permissions, on the queue "Moorlane.FinderAutomation"; unknown
    // without permissions.
    static std::shared_ptr<FinderAutomation> system();
};

} // namespace moorlane
