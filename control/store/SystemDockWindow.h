// Finds the system dock's own window: the one display-sized window of the dock's process at the
// dock's window level, on the display where the dock shows.
//
//     SystemDockWindow &finder = SystemDockWindow::shared();   // the process's, over the platform
//     if (auto bounds = finder.bounds()) ...                    // list space: origin top left
//
// A window once found is checked cheaply on each later read (one window description); while
// none can be found (the dock restarting, two candidates, none) a full search runs at most once
// per second of the monotonic clock. The remembered window, the time of the last search and the
// dock's process are guarded by one lock held across the check and the search, so the
// application's dock watcher and control requests on other threads may share one finder.
#pragma once

#include "foundation/Geometry.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>

namespace moorlane {

namespace platform {
struct Platform;
}

class SystemDockWindow {
  public:
    // Over one platform record (its workspace, window server, screens and clock).
    explicit SystemDockWindow(platform::Platform &live);
    // Over the installed platform (Platform::current()), found at each read.
    SystemDockWindow();
    SystemDockWindow(const SystemDockWindow &) = delete;
    SystemDockWindow &operator=(const SystemDockWindow &) = delete;

    // The process's finder, over the installed live.
    static SystemDockWindow &shared();

    // The window's bounds in global points, origin at the top left; nothing when no single dock
    // window can be found.
    std::optional<Rect> bounds();

    static constexpr double searchInterval = 1.0;

  private:
    std::optional<Rect> boundsOf(platform::Platform &live, std::uint32_t window);
    std::optional<Rect> search(platform::Platform &live);
    std::int64_t dockLayer(platform::Platform &live);

    std::function<platform::Platform &()> platform_;
    std::mutex mutex_;
    std::optional<std::uint32_t> windowID_;
    double lastSearch_ = -std::numeric_limits<double>::infinity();
    std::int32_t dockPID_ = 0;
    std::optional<std::int64_t> dockLayer_;
};

} // namespace moorlane
