// The screens and displays of the simulated desktop. Screens are the
// displays known to the window system, in the world's order, with frames
// turned into screen space against the first screen's height; the pointer
// too.
#pragma once

#include "platform/desktop/Screens.h"
#include "platform/sim/Desktop.h"

#include <memory>

namespace moorlane::platform::sim {

class DesktopScreens final : public Screens {
  public:
    explicit DesktopScreens(std::shared_ptr<Desktop> desktop) : desktop_(std::move(desktop)) {}

    // The desktop they are the screens of, as sim::Input needs it.
    const std::shared_ptr<Desktop> &desktop() const { return desktop_; }

    std::vector<ScreenRecord> screens() const override;
    std::optional<std::uint32_t> mainScreenID() const override;
    Point pointerLocation() const override;
    std::uint32_t pressedMouseButtons() const override;
    std::optional<std::vector<std::uint32_t>> onlineDisplayIDs() const override;
    std::optional<DisplayFacts> display(std::uint32_t displayID) const override;
    bool displaysHaveSeparateSpaces() const override;
    std::optional<std::string> unavailableReason() const override;

  private:
    std::shared_ptr<Desktop> desktop_;
};

} // namespace moorlane::platform::sim
