#include "Moorlane/systemdock/FinderAutomation.h"

#include "platform/Platform.h"
#include "platform/desktop/Permissions.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"

#include <utility>

namespace moorlane {

namespace {

class SystemFinderAutomation final : public FinderAutomation {
  public:
    void sync(Completion completion) override {
        platform::Platform &live = platform::Platform::current();
        platform::MainLoop *loop = live.mainLoop.get();
        if (!loop) {
            return;
        }
        platform::Permissions *permissions = live.permissions.get();
        if (!live.queues || !permissions) {
            loop->post([completion = std::move(completion)] { completion(Status::unknown); });
            return;
        }
        live.queues->serial("Moorlane.FinderAutomation")
            ->async([loop, permissions, completion = std::move(completion)]() mutable {
                Status status = Status::unknown;
                switch (permissions->automation("com.apple.finder", /*askIfNeeded=*/false)) {
                case platform::AutomationStatus::granted:
                    status = Status::granted;
                    break;
                case platform::AutomationStatus::denied:
                    status = Status::declined;
                    break;
                case platform::AutomationStatus::notDetermined:
                    status = Status::notAsked;
                    break;
                }
                loop->post([completion = std::move(completion), status] { completion(status); });
            });
    }
};

} // namespace

std::shared_ptr<FinderAutomation> FinderAutomation::system() {
    return std::make_shared<SystemFinderAutomation>();
}

} // namespace moorlane
