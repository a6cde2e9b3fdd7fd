// Notifications between the processes of one user: the show-settings request, the reserved-area
// broadcast, the display tool's window placement.
//
//     Subscription show = notes.observe("com.halvardsen.Moorlane.showSettings",
//                                       [weak](const DistributedNote &note) { ... });
//     notes.post("com.halvardsen.Moorlane.showSettings", std::nullopt, {});
//
// Every note carries its sender's pid, so that a receiver can refuse foreign senders. Main
// thread only; observers run on the main loop.
#pragma once

#include "foundation/RawValue.h"
#include "platform/runtime/Subscription.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace moorlane::platform {

struct DistributedNote {
    std::string name;
    std::optional<std::string> object{};
    // A dictionary, or null.
    RawValue userInfo{};
    std::optional<std::int32_t> senderPID{};
    bool operator==(const DistributedNote &) const = default;
};

class DistributedNotifications {
  public:
    virtual ~DistributedNotifications() = default;
    virtual Subscription observe(std::string name,
                                 std::function<void(const DistributedNote &)> onMain) = 0;
    virtual void post(std::string name, std::optional<std::string> object, RawValue userInfo) = 0;
};

} // namespace moorlane::platform
