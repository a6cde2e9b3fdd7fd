// Other applications' windows for previews, window tiles and the menus of running applications:
// one application's windows listed, a window closed, minimised or restored, raised with its
// application brought forward, and all of an application's windows shown through the macOS
// Dock's own App Exposé. These sit beside SystemDock's operations on the macOS Dock.
//
//     SystemDockWindows::windows(app, [](std::vector<AppWindow> windows) { ... });  // main thread
//     SystemDockWindows::bringToFront(windows.front(), app);
//
// The list follows the environment's source for the window list; an action follows the window:
// one the helper reported (helperID) goes to the helper, one read in process (element) is acted
// on through Accessibility on the serial queue "org.moorlane.windows". Nothing reports an error:
// what cannot be done does nothing, but for showAllWindows, which beeps. Main thread unless said
// otherwise.
#pragma once

#include "core/coexistence/HelperReply.h"
#include "core/coexistence/HelperRequest.h"
#include "foundation/Geometry.h"
#include "foundation/Path.h"
#include "helperkit/WindowAccess.h"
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

namespace moorlane::SystemDockWindows {

// One window of another application.
struct AppWindow {
    // Display form; may be empty.
    std::string title{};
    bool isMinimized = false;
    // Global top-left points.
    Rect frame{};
    bool isMain = false;
    // Takes part in a window's identity; 0 for every window listed here.
    std::int64_t fake = 0;
    // Read in process: its element.
    std::optional<platform::AXElement> element{};
    // Reported by the helper: its identifier there (never 0), its process and the window
    // server's number; all 0 for a window read in process.
    std::uint32_t helperID = 0;
    std::int32_t pid = 0;
    std::uint32_t windowNumber = 0;
    // The helper's title as sent, to find the window again in a fresh list; empty for a window
    // read in process.
    std::string rawTitle{};
    bool operator==(const AppWindow &) const = default;
};

inline constexpr const char *windowQueueLabel = "org.moorlane.windows";
// Windows taken from one helper reply, and read through Accessibility, for one list.
inline constexpr std::size_t maxWindows = 64;
// The in-process list: its budget in all and per Accessibility call, on the uptime clock.
inline constexpr double listSeconds = 1.0;
inline constexpr double perCallSeconds = 0.25;
// How long the menus' list function waits for the helper.
inline constexpr double menuHelperWait = 0.08;
// App Exposé: its budget and the macOS Dock items looked at.
inline constexpr double exposeSeconds = 0.5;
inline constexpr std::size_t maxDockItems = 100;
// When an application activated with Accessibility allowed is checked for being active.
inline constexpr double frontmostCheck = 0.3;

// How the helper is reached; system() is the application's one link. Tests replace members.
struct Services {
    std::function<void(const HelperRequest &, std::function<void(HelperReply)>)> perform;
    using BlockingSend = std::function<std::optional<HelperReply>(double seconds)>;
    std::function<std::optional<BlockingSend>(const HelperRequest &)> blockingRequest;

    static Services system();
};
// The services in use (system() until a test replaces them).
Services &services();

// The completion runs exactly once on the main thread: later, unless the helper link answers
// at once. Empty when the window list is not to be had.
void windows(const std::shared_ptr<platform::RunningApplication> &app,
             std::function<void(std::vector<AppWindow>)> completion);
// Nothing unless the helper is the window list's source; else a function to call off the main
// thread, which waits for the helper at most menuHelperWait and gives its titled windows (none
// when the list is not usable or no reply came).
std::optional<std::function<std::vector<AppWindow>()>>
menuWindowsViaHelper(const std::shared_ptr<platform::RunningApplication> &app);
// The application's windows read in process (at most maxWindows). Blocks: never on the main
// thread.
std::vector<AppWindow> readWindows(const platform::AXElement &application, bool includeUntitled,
                                   const WindowReadBudget &budget,
                                   const WindowAccess::AttributeReader &read);
void close(const AppWindow &window);
// True minimises, false restores.
void setMinimized(bool minimized, const AppWindow &window);
void bringToFront(const AppWindow &window,
                  const std::shared_ptr<platform::RunningApplication> &app);
// Through the macOS Dock's App Exposé; the beep when that cannot be done.
void showAllWindows(const std::shared_ptr<platform::RunningApplication> &app);

// ---- The pieces, for tests ----
AppWindow fromHelper(const HelperWindow &window, std::int32_t pid);
// Whether App Exposé was shown for the application at the path (symbolic links resolved) from
// the item of the macOS Dock whose bundle has that path. Blocks.
bool showExpose(const Path &applicationPath, const platform::AXElement &dock,
                const WindowReadBudget &budget, const WindowAccess::AttributeReader &read,
                const WindowAccess::ActionPerformer &perform,
                const std::function<Path(const Path &)> &resolve);

} // namespace moorlane::SystemDockWindows
