// What the user has allowed this process: the trust of Accessibility and the
// capture of the screen.
//
//     if (!permissions.accessibilityTrusted(false)) ...   // asks, shows nothing
//
// A question asked without a prompt never shows anything to the user.
#pragma once

namespace moorlane::platform {

class Permissions {
  public:
    virtual ~Permissions() = default;

    // With prompt, the user is asked when the process is not trusted yet (the
    // answer is still the state now; a grant comes later).
    virtual bool accessibilityTrusted(bool prompt) = 0;
    // Whether screen capture is granted already; asks nobody.
    virtual bool screenCaptureGranted() const = 0;
};

} // namespace moorlane::platform
