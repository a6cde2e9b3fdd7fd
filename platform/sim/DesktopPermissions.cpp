#include "platform/sim/DesktopPermissions.h"

namespace moorlane::platform::sim {

bool DesktopPermissions::accessibilityTrusted(bool prompt) {
    const bool trusted = desktop_->world()->accessibilityTrusted;
    if (prompt && !trusted) {
        desktop_->log().record({"permissions", "promptAccessibility"});
    }
    return trusted;
}

bool DesktopPermissions::screenCaptureGranted() const {
    return desktop_->world()->screenCaptureGranted;
}

} // namespace moorlane::platform::sim
