// The permissions of the simulated desktop: nothing is granted unless the
// world says so, and a prompt is logged and grants nothing.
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

  private:
    std::shared_ptr<Desktop> desktop_;
};

} // namespace moorlane::platform::sim
