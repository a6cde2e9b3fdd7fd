// Another application's windows as menus and window actions see them, read through
// WindowAccess (its standard windows and dialogs) within a time budget, and the actions on one
// window: bring it forward, close it. The privileged helper is never connected
// on this platform, so its routes give their "not available" answers; tests reach them through
// the helper seams.
//
//     WindowReadBudget budget(uptime() + 0.08, 0.25, uptime);
//     auto windows = AppWindows::readWindows(ax, ax.application(pid), false, budget);
//     AppWindows::bringToFront(windows.front(), app);
//
// readWindows blocks on the other application: never on the main thread. The actions return at
// once; their Accessibility calls run on the window queue.
#pragma once

#include "platform/desktop/AXClient.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
class WindowReadBudget;
}
namespace moorlane::platform {
class RunningApplication;
}

namespace moorlane::AppWindows {

struct AppWindow {
    // Cleaned for display (white space runs folded, controls removed, at most 200 bytes).
    std::string title{};
    bool isMinimized = false;
    // Its Accessibility element, when it was read through Accessibility.
    std::optional<platform::AXElement> element{};
    // Its identifier at the helper; 0 when it was not read through the helper.
    std::uint32_t helperID = 0;
    std::int32_t pid = 0;
    bool operator==(const AppWindow &) const = default;
};

// At most this many windows come back from one read.
inline constexpr std::size_t maxWindows = 64;
// The serial queue of the window actions.
inline constexpr const char *windowQueue = "Moorlane.Windows";

// The application's windows, front first, each attribute read within the budget; untitled ones
// only when asked for. A window whose title cannot be read counts as untitled; a read that
// fails at the window list gives none.
std::vector<AppWindow> readWindows(platform::AXClient &ax, const platform::AXElement &application,
                                   bool includeUntitled, const WindowReadBudget &budget);

// What the helper would do; empty while no helper is connected, which is always so here.
struct HelperSeams {
    // The process's windows as the helper lists them; nothing when no reply came in time.
    std::function<std::optional<std::vector<AppWindow>>(std::int32_t pid, double wait)> windows;
    // A window action ("raise", "close") on a window the helper listed; false on failure.
    std::function<bool(std::uint32_t helperID, std::string_view action)> perform;
};
HelperSeams &helperSeams();

// How long a menu's helper read waits for the reply.
inline constexpr double helperWait = 0.08;

// Nothing unless the helper is the window list's source. When it is: a read (to run off the main
// thread) that asks the helper and keeps at most the first 64 windows with a title; no windows
// when the window list is not usable or no reply came.
std::optional<std::function<std::vector<AppWindow>()>>
menuWindowsViaHelper(const std::shared_ptr<platform::RunningApplication> &app);

// Unhides the application when hidden and raises the window; with no window list or no element
// it only activates the application.
void bringToFront(const AppWindow &window,
                  const std::shared_ptr<platform::RunningApplication> &app);
// Closes the window (its close button pressed) while the window list is available.
void close(const AppWindow &window);
// Lists the application's windows afresh off the main thread and hands them to `completion` on
// the main loop; none when the window list is not available.
void windows(const std::shared_ptr<platform::RunningApplication> &app,
             std::function<void(std::vector<AppWindow>)> completion);
// Shows all the application's windows; the beep when that cannot be done.
void showAllWindows(const std::shared_ptr<platform::RunningApplication> &app);

} // namespace moorlane::AppWindows
