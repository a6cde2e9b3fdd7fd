// The permissions of the simulated desktop: nothing is granted unless the world says so, and a
// prompt is logged and grants nothing unless the script answers it with "granted" (on a live
// desktop the grant then stays). Opening a pane succeeds unless the script refuses it.
//
// Logged under "permissions": "promptAccessibility", "requestScreenCapture", "promptAutomation"
// {bundle identifier}, "openSettingsPane" {address} (result "refused" when refused).
#pragma once

#include "platform/desktop/Permissions.h"
#include "platform/sim/Desktop.h"

#include <memory>

namespace moorlane::platform::sim {

class DesktopPermissions final : public Permissions {
  public:
    explicit DesktopPermissions(std::shared_ptr<Desktop> desktop) : desktop_(std::move(desktop)) {}

    bool accessibilityTrusted(bool prompt) override;
    bool screenCaptureGranted() const override;
    bool requestScreenCapture() override;
    AutomationStatus automation(std::string_view bundleID, bool askIfNeeded) override;
    bool openSettingsPane(const Url &address) override;

  private:
    // Logs the prompt; whether the script grants it (on a live desktop only).
    bool prompted(const char *name, std::vector<std::string> arguments);

    std::shared_ptr<Desktop> desktop_;
};

} // namespace moorlane::platform::sim
