// Whether the application opens at login, over the platform's login-item service. Stands in for
// the general page's own until that page exists.
#pragma once

#include <optional>
#include <string>

namespace moorlane {

struct LoginItem {
    // Registered: a service exists and reports the application as enabled.
    static bool isEnabled();
    // Nothing on success, else why it failed.
    static std::optional<std::string> setEnabled(bool enabled);
};

} // namespace moorlane
