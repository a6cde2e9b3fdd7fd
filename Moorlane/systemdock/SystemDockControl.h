// Whether this process may change the macOS Dock (hide it, show it, restart it). Off at process
// start; only the application's launch switches it on, so a control command or any other process
// that links the application never touches the macOS Dock. Reads of its state work either way.
//
//     SystemDockControl::setEnabled(true);     // once, by the launch, before the manager starts
//     if (SystemDockControl::isEnabled()) ...  // the live macOS Dock side
//
// Main thread.
#pragma once

namespace moorlane {

class SystemDockControl {
  public:
    SystemDockControl() = delete;
    static bool isEnabled() { return flag(); }
    static void setEnabled(bool enabled) { flag() = enabled; }

  private:
    static bool &flag() {
        static bool enabled = false;
        return enabled;
    }
};

} // namespace moorlane
