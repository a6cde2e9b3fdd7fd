// The simulated window server's side of the application: its windows, kept in step with one
// live desktop, where each is a window of the application's pid in the window list (list space,
// at its level, on screen while visible, with its alpha). Every seam that reads the desktop sees
// them: the window list, the screen with the key window.
//
//     DesktopWindowSystem windows(desktop, ownPID);
//     auto panel = windows.makeWindow({.level = 21});
//     panel->setFrame({{0, 0}, {1440, 80}}, true);
//     panel->orderFrontRegardless();          // kCGWindowLayer 21, kCGWindowIsOnscreen true
//
// Alpha animations run on the desktop's loop and clock: one of 0.25 s ends exactly 0.25 virtual
// seconds later. A window without canJoinAllSpaces stays on the Space that was shown when it
// was last ordered front. The window system and its windows keep the desktop alive; the desktop
// must be live. Main thread only.
#pragma once

#include "platform/windows/WindowSystem.h"

#include <cstdint>
#include <memory>

namespace moorlane::platform::sim {

class Desktop;

class DesktopWindowSystem final : public WindowSystem {
  public:
    // std::logic_error when the desktop is not live.
    DesktopWindowSystem(std::shared_ptr<Desktop> desktop, std::int32_t pid);
    ~DesktopWindowSystem() override;

    std::shared_ptr<Window> makeWindow(const WindowStyle &style) override;
    std::shared_ptr<Window> keyWindow() const override;
    bool appIsActive() const override;
    void activateApp() override;
    // Logged as "windows" "setActivationPolicy" {"regular", "accessory" or "prohibited"}.
    void setActivationPolicy(ActivationPolicy policy) override;
    Subscription onKeyChange(std::function<void(Window &, bool becameKey)> onMain) override;
    bool hasModalWindow() const override;
    std::vector<std::shared_ptr<Window>> orderedWindows() const override;
    std::shared_ptr<Window> windowAt(Point screenPoint) const override;

    // The key window stops being key (a click went to another application).
    void resignKey();

    // What the windows share with the system that made them; it outlives the system while
    // windows are held.
    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};

} // namespace moorlane::platform::sim
