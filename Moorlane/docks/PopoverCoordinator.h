// Keeps at most one tile popover open in the whole application: presents one next to its
// anchor, gives it key focus when asked ("popover" on the key-focus controller), closes it on a
// click outside it and on Escape, and when its dock is rebuilt or closed unless it survives
// rebuilds; tells the popover and one observer why it closed.
//
//     PopoverCoordinator popovers(keyFocus);
//     popovers.present(stackPanel, {.dockID = dock, .screenRect = tile, .edge = edge},
//                      /*takesKeyFocus=*/true);
//     popovers.barChanged(dock, /*closed=*/false);     // a rebuild reconfigured the bar
//     popovers.dismiss(PopoverDismissReason::programmatic);
//
// While a popover is open, and only then, two monitors watch: one of other applications' left
// and right mouse-downs, one of this application's mouse-downs and keys (Escape is swallowed).
// Main thread only.
#pragma once

#include "Moorlane/kit/DockPopover.h"
#include "Moorlane/kit/KeyFocusController.h"

#include <functional>
#include <memory>
#include <optional>

namespace moorlane::platform {
class EventMonitors;
class Monitor;
} // namespace moorlane::platform

namespace moorlane {

class PopoverCoordinator {
  public:
    struct Services {
        // Asked at each presentation; nullptr: no monitors (as if refused).
        std::function<platform::EventMonitors *()> monitors;

        // The installed platform's monitors.
        static Services system();
    };

    // The key-focus controller must outlive the coordinator.
    explicit PopoverCoordinator(KeyFocusController &keyFocus,
                                Services services = Services::system());
    // Closes an open popover (programmatic).
    ~PopoverCoordinator();
    PopoverCoordinator(const PopoverCoordinator &) = delete;
    PopoverCoordinator &operator=(const PopoverCoordinator &) = delete;

    // Closes the open popover (replaced), even when it is this one, then shows this one.
    void present(std::shared_ptr<DockPopover> popover, PopoverAnchor anchor, bool takesKeyFocus);
    // Closes the open popover; nothing (and no observer call) when none is open.
    void dismiss(PopoverDismissReason reason);
    // After a rebuild reconfigured a dock's panel (closed false) or closed it (true).
    void barChanged(const Uuid &dockID, bool closed);

    const std::shared_ptr<DockPopover> &current() const { return current_; }
    const std::optional<PopoverAnchor> &anchor() const { return anchor_; }
    // Whether both monitors (or those the platform allowed) are installed.
    bool isMonitoring() const;

    // Told after every dismissal.
    std::function<void(PopoverDismissReason)> onDismiss;
    // Shows a panel, making it key when it takes key focus; by default ordered front regardless
    // of which application is active.
    std::function<void(DockPopoverPanel &, bool takesKeyFocus)> showPanel;
    // Hides a panel; by default ordered out.
    std::function<void(DockPopoverPanel &)> hidePanel;

  private:
    void installMonitors();
    void removeMonitors();

    KeyFocusController &keyFocus_;
    Services services_;
    std::shared_ptr<DockPopover> current_;
    std::optional<PopoverAnchor> anchor_;
    std::unique_ptr<platform::Monitor> globalMonitor_;
    std::unique_ptr<platform::Monitor> localMonitor_;
    std::optional<Uuid> focusToken_;
    // The monitors' handlers hold this weakly: nothing runs for a coordinator that is gone.
    std::shared_ptr<PopoverCoordinator *> self_;
};

} // namespace moorlane
