// The system dock of the simulated desktop: its preference domain, its process and its
// restart. On a live desktop a written value is kept in the domain and shows once the dock has
// restarted (Desktop::restartSystemDock); on a read desktop writes are refused.
//
// Logged under "systemDock": "setValue" {key, "removed" or ""}, "synchronize", "restart".
#pragma once

#include "platform/desktop/SystemDockHost.h"
#include "platform/sim/Desktop.h"

#include <memory>

namespace moorlane::platform::sim {

class DesktopSystemDock final : public SystemDockHost {
  public:
    explicit DesktopSystemDock(std::shared_ptr<Desktop> desktop) : desktop_(std::move(desktop)) {}

    std::optional<RawValue> domain() const override;
    bool setValue(std::string_view key, std::optional<RawValue> value) override;
    bool synchronize() override;
    std::optional<std::int32_t> processID() const override;
    bool restart() override;

  private:
    std::shared_ptr<Desktop> desktop_;
};

} // namespace moorlane::platform::sim
