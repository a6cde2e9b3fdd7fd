// How the window features read and act on other applications' windows: nine functions, so that
// tests put a recording double in place of the running system.
//
//     WindowBackend backend = WindowBackend::system();
//     backend.windows(app, [](std::vector<SystemDockWindows::AppWindow> list) { ... });
//
// Every function is called on the main thread; the window list arrives later, on the main loop.
#pragma once

#include "Moorlane/catalog/SystemDockWindows.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace moorlane {

struct WindowBackend {
    using App = std::shared_ptr<platform::RunningApplication>;
    using Window = SystemDockWindows::AppWindow;

    // The environment lets the application act on other applications' windows.
    std::function<bool()> canControlWindows;
    std::function<void(const App &, std::function<void(std::vector<Window>)>)> windows;
    // Raises the window and brings its application forward.
    std::function<void(const Window &, const App &)> raise;
    std::function<void(const Window &, bool minimized)> setMinimized;
    std::function<void(const Window &)> close;
    std::function<bool(const App &)> isActive;
    std::function<bool(const App &)> isHidden;
    std::function<void(const App &)> hide;
    // Whether one of the application's on-screen windows is an ordinary one of at least 100 by
    // 100 points; nothing when the window server's list cannot be read.
    std::function<std::optional<bool>(const App &)> hasOnScreenWindow;

    static WindowBackend system();
};

} // namespace moorlane
