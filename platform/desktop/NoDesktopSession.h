// The sentence that tells a user why this process has no desktop session (a description of the
// simulated desktop that was refused, say), in the same words wherever it is told: the
// application's log, a render of the docks, every control call.
//
//     std::fprintf(stderr, "Moorlane: %s\n",
//     noDesktopSession(*screens.unavailableReason()).c_str());
#pragma once

#include <string>
#include <string_view>

namespace moorlane::platform {

inline std::string noDesktopSession(std::string_view reason) {
    return "No desktop session: " + std::string(reason) + ".";
}

} // namespace moorlane::platform
