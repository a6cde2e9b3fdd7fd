// The window every tile popover shows in: borderless and non-activating, three levels above the
// system dock, on every Space and beside full-screen applications, clear with a shadow, never
// moved to fit a screen. It may turn key only while the coordinator allows it for the popover
// it shows.
//
//     DockPopoverPanel panel;                        // the installed platform's windows
//     panel.window().setContentView(grid);
//     panel.setAllowsKeyFocus(true);                 // set on each presentation
//
// The popover kinds put their own content view into the window. Main thread only.
#pragma once

#include "foundation/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace moorlane::platform {
class Window;
struct WindowStyle;
} // namespace moorlane::platform

namespace moorlane {

class DockPopoverPanel {
  public:
    // Above the system dock's level: above the dock panels (+2) and their guards (+1).
    static constexpr std::int64_t levelAboveDocks = 3;

    struct Services {
        std::function<std::shared_ptr<platform::Window>(const platform::WindowStyle &)> makeWindow;
        std::int64_t dockWindowLevel = 0;

        // The installed platform's windows and dock level.
        static Services system();
    };

    // std::logic_error when no window can be made.
    explicit DockPopoverPanel(Services services = Services::system());
    ~DockPopoverPanel();
    DockPopoverPanel(const DockPopoverPanel &) = delete;
    DockPopoverPanel &operator=(const DockPopoverPanel &) = delete;

    bool allowsKeyFocus() const { return *allowsKeyFocus_; }
    void setAllowsKeyFocus(bool allows) { *allowsKeyFocus_ = allows; }

    static constexpr bool canBecomeMain() { return false; }
    // The window system never moves the panel by itself.
    static constexpr Rect constrainFrameRect(Rect rect) { return rect; }

    platform::Window &window() { return *window_; }
    const std::shared_ptr<platform::Window> &sharedWindow() const { return window_; }

  private:
    // Shared with the window's key rule, which may be asked after the panel is gone.
    std::shared_ptr<bool> allowsKeyFocus_ = std::make_shared<bool>(false);
    std::shared_ptr<platform::Window> window_;
};

} // namespace moorlane
