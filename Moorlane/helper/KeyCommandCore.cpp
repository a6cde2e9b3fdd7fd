/*
 * Sends one keystroke through the current platform's event monitors and reports which step stopped
 * it.
 */
#include "Moorlane/helper/KeyCommandCore.h"

#include "platform/Platform.h"
#include "platform/input/EventMonitors.h"

namespace moorlane::KeyCommandCore {

Outcome send(std::uint16_t key, std::uint64_t flags, std::int32_t pid,
             const std::function<bool()> &recheck) {
    platform::EventMonitors *monitors = platform::Platform::current().monitors.get();
    if (monitors == nullptr || !monitors->canPostKeys()) {
        return Outcome::eventsUnavailable;
    }
    // An empty recheck counts as a refusal, so a caller cannot skip the check by passing none.
    if (!recheck || !recheck()) {
        return Outcome::targetRefused;
    }
    return monitors->postKey(pid, key, flags) ? Outcome::sent : Outcome::eventsUnavailable;
}

} // namespace moorlane::KeyCommandCore
