// What the user has allowed this process: the trust of Accessibility, the
// capture of the screen and the automation of other applications.
//
//     if (!permissions.accessibilityTrusted(false)) ...   // asks, shows nothing
//     permissions.automation("com.apple.finder", true);   // may ask the user
//
// A question asked without a prompt never shows anything to the user.
#pragma once

#include "foundation/Url.h"

#include <string_view>

namespace moorlane::platform {

// unknown: the answer tells nothing (the target is not running, any other error).
enum class AutomationStatus { granted, denied, notDetermined, unknown };

class Permissions {
  public:
    virtual ~Permissions() = default;

    // With prompt, the user is asked when the process is not trusted yet (the
    // answer is still the state now; a grant comes later).
    virtual bool accessibilityTrusted(bool prompt) = 0;
    // Whether screen capture is granted already; asks nobody.
    virtual bool screenCaptureGranted() const = 0;
    // Asks the user for screen capture when it is not granted; the state now.
    virtual bool requestScreenCapture() = 0;
    // Whether this process may send events to the application of that bundle identifier;
    // with askIfNeeded the user may be asked.
    virtual AutomationStatus automation(std::string_view bundleID, bool askIfNeeded) = 0;
    // Opens a pane of the system's settings; false when refused.
    virtual bool openSettingsPane(const Url &address) = 0;
};

} // namespace moorlane::platform
