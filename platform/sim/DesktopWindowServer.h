// The window server of the simulated desktop: the world's windows with the
// system dock's own display-sized window first, as raw entries.
//
// Each window-list call is logged twice ("windowServer" "windowList", result "began", then
// "<n> entries" or "nothing"), and the script may hold it behind a gate or refuse it, which
// makes it return nothing:
//
//     desktop->script().add({.seam = "windowServer", .name = "windowList",
//                            .hangUntil = time.gate("list")});
#pragma once

#include "platform/desktop/WindowServer.h"
#include "platform/sim/Desktop.h"

#include <memory>

namespace moorlane::platform::sim {

class DesktopWindowServer final : public WindowServer {
  public:
    explicit DesktopWindowServer(std::shared_ptr<Desktop> desktop) : desktop_(std::move(desktop)) {}

    std::optional<RawValue> windowList(unsigned options, std::uint32_t window = 0) override;
    std::optional<Rect> displayBounds(std::uint32_t displayID) const override;
    std::uint32_t mainDisplayID() const override;
    std::int64_t dockWindowLevel() const override;

  private:
    std::shared_ptr<Desktop> desktop_;
};

} // namespace moorlane::platform::sim
