// The window of one dock on one display: a borderless, non-activating panel (style 128) two
// levels above the system dock, on every Space, clear, without shadow, that takes mouse-moved
// events and turns key only while its owner allows key focus. The window server never moves it
// to fit a display, so a parked dock may stand partly beyond the edge.
//
//     DockPanel panel(windows.makeWindow(DockPanel::style(windowServer.dockWindowLevel())));
//     panel.allowsKeyFocus(true);             // asked each time the window could turn key
//     panel.window().setFrame(frame, true);
//
// Main thread only.
#pragma once

#include "platform/windows/Window.h"

#include <cstdint>
#include <memory>

namespace moorlane {

class DockPanel {
  public:
    // The level above the system dock's windows at which dock panels sit.
    static constexpr std::int64_t levelAboveSystemDock = 2;
    // Non-activating panel alone (borderless): the style mask's raw value.
    static constexpr unsigned styleMask = 128;

    static platform::WindowStyle style(std::int64_t dockWindowLevel);

    // Sets up the window as a dock panel: level, collection behaviour for docks shown beside
    // full-screen applications, clear, no shadow, and the key-focus rule. A null window makes a
    // panel that has none (no window system).
    explicit DockPanel(std::shared_ptr<platform::Window> window);
    DockPanel(const DockPanel &) = delete;
    DockPanel &operator=(const DockPanel &) = delete;

    bool hasWindow() const { return window_ != nullptr; }
    platform::Window &window() const { return *window_; }
    const std::shared_ptr<platform::Window> &shared() const { return window_; }

    bool allowsKeyFocus() const { return *allowsKeyFocus_; }
    void setAllowsKeyFocus(bool allows) { *allowsKeyFocus_ = allows; }
    // Never main: docks have no document windows.
    static constexpr bool canBecomeMain() { return false; }

    bool isVisible() const { return window_ && window_->isVisible(); }

  private:
    std::shared_ptr<platform::Window> window_;
    // Shared with the window's key rule, which may be asked after the panel is gone.
    std::shared_ptr<bool> allowsKeyFocus_ = std::make_shared<bool>(false);
};

} // namespace moorlane
