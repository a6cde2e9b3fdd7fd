// The system dock's preference domain on the simulated desktop.
#pragma once

#include "platform/desktop/SystemDockHost.h"
#include "platform/sim/Desktop.h"

#include <memory>

namespace moorlane::platform::sim {

class DesktopSystemDock final : public SystemDockHost {
  public:
    explicit DesktopSystemDock(std::shared_ptr<Desktop> desktop) : desktop_(std::move(desktop)) {}

    std::optional<RawValue> domain() const override;

  private:
    std::shared_ptr<Desktop> desktop_;
};

} // namespace moorlane::platform::sim
