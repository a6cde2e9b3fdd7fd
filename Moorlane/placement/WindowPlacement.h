// Bringing a launched application's new windows onto the display chosen for them: the runtime's
// access switch with its generation, the windows that count, snapshots, moving one window with
// its relative place kept, and waiting for a window to show. The state is process-wide; place()
// fills the activation's WindowPlacer record with these operations.
//
//     WindowPlacement::setRuntimeAccess(true);
//     auto before = WindowPlacement::windowSnapshot(app);         // before the launch
//     WindowPlacement::placeNewWindows(app, before.existing(), before.unknown, display);
//     WindowPlacement::waitForWindows(app->pid(), 1.5, [](auto windows, bool found) { ... });
//
// Main thread, except the polling reads of waitForWindows on "org.moorlane.windowplacer". With
// access off waitForWindows never calls back; callers hold nothing while they wait.
#pragma once

#include "Moorlane/support/DisplayInfo.h"
#include "Moorlane/tiles/WindowPlacer.h"
#include "core/coexistence/HelperReply.h"
#include "core/coexistence/HelperRequest.h"
#include "core/coexistence/HelperWindow.h"
#include "foundation/Geometry.h"
#include "platform/desktop/AXClient.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorlane::platform {
class RunningApplication;
}

namespace moorlane::WindowPlacement {

using Application = std::shared_ptr<platform::RunningApplication>;
using platform::AXElement;

inline constexpr const char *waitQueueLabel = "org.moorlane.windowplacer";
// Every Accessibility call of the placer waits at most this long for the application.
inline constexpr double messagingTimeout = 0.3;
inline constexpr double tickInterval = 0.15;
inline constexpr double placementSeconds = 8.0;
inline constexpr double afterLastMove = 1.5;
inline constexpr double waitInterval = 0.1;
// A placement tick stops looking at windows once its reads took this long; the next tick goes on.
inline constexpr double tickReadBudget = 0.3;

struct Snapshot {
    std::vector<AXElement> visible;
    std::vector<AXElement> minimized;
    // The window list could not be read: what existed is not known.
    bool unknown = false;
    // visible, then minimized.
    std::vector<AXElement> existing() const;
};

enum class MoveOutcome { moved, unchanged, doesNotFit };

void setRuntimeAccess(bool allowed);
bool runtimeAllowed();
std::uint64_t runtimeGeneration();

// The application's standard windows and dialogs in the order of "AXWindows"; empty when access
// is off or the list cannot be read.
std::vector<AXElement> axWindows(std::int32_t pid);
Snapshot windowSnapshot(const Application &application);
// Moves each window that shows up within the next seconds and is not among `existing` onto the
// display, once. With `existingUnknown` (the snapshot could not be read) the first list a tick
// reads stands for the existing windows.
void placeNewWindows(const Application &application, const std::vector<AXElement> &existing,
                     bool existingUnknown, const DisplayInfo &display);
using WindowsFound = std::function<void(std::vector<AXElement> windows, bool found)>;
void waitForWindows(std::int32_t pid, double timeout, WindowsFound then);
MoveOutcome move(const AXElement &window, const DisplayInfo &display);
// The frame move() would give the window; nothing when its centre already lies on the display.
std::optional<Rect> destination(const Rect &frame, const DisplayInfo &display);
// The frame keeps its share of the free room in each direction; it never grows.
Rect placedFrame(const Rect &frame, const Rect &source, const Rect &into);
// The screen's visible frame in list space.
Rect visibleBounds(const platform::ScreenRecord &screen);

// ---- After the launch: full screen, minimised and main windows ----

inline constexpr double returnCheckInterval = 0.1;
inline constexpr double returnCheckSeconds = 1.5;

// A display that showed a full-screen window when the launch began.
struct ReturnPoint {
    Application application;
    AXElement window{};
    std::string displayUUID{};
    // The display's bounds, and the window's in the on-screen list, at that moment.
    Rect bounds{};
    Rect windowBounds{};
};

// At most one per display, in the displays' order; only windows whose Accessibility frame and
// list bounds are exactly equal count.
std::vector<ReturnPoint> fullScreenReturnPoints(const Application &excluding,
                                                const std::vector<DisplayInfo> &on);
// Moves the application's main window (else its first visible one) to the display and raises
// it; its frame before the move. Nothing when a visible window already shows there.
std::optional<Rect> bringMainWindow(const Application &application, const DisplayInfo &to);
// Gives the display the moved window came from back to its full-screen application, then the
// focus back to the launched one once that window shows again (1.5 s at most).
void restoreFullScreen(const std::vector<ReturnPoint> &points, const Application &launched,
                       const Rect &movedFrom, std::function<bool()> isCurrent);
// Un-minimises one window, the preferred ones first; the window, or nothing.
std::optional<AXElement> restoreMinimizedWindow(const Application &application,
                                                const std::vector<AXElement> &preferring);
// "AXRaise" while access is on.
void raise(const AXElement &window);

// ---- Through the privileged helper (the same rules over the helper's window list) ----

// How long the snapshot before a launch waits for the helper.
inline constexpr double helperSnapshotWait = 0.3;

using HelperPerform = std::function<void(const HelperRequest &, std::function<void(HelperReply)>)>;
// Where requests go: the application's helper link unless a test put another here.
HelperPerform &helper();

// The windows the helper reports, or an empty list; always later, on the main thread.
void helperWindows(std::int32_t pid, std::function<void(std::vector<HelperWindow>)> completion);
// The windows before a launch; unknown (not empty) when the helper failed or did not answer
// within 0.3 s. Calls back once.
void helperSnapshot(const Application &application,
                    std::function<void(std::vector<HelperWindow>, bool unknown)> then);
// As placeNewWindows, by the helper's window identifiers; at most one list request at a time.
void helperPlaceNewWindows(const Application &application, const std::set<std::uint32_t> &existing,
                           bool existingUnknown, const DisplayInfo &display);
// As waitForWindows: never calls back with access off.
void helperWaitForWindows(std::int32_t pid, double timeout,
                          std::function<void(std::vector<HelperWindow>, bool found)> then);
void helperRestoreMinimizedWindow(const Application &application,
                                  const std::vector<std::uint32_t> &preferring,
                                  std::function<void(std::optional<HelperWindow>)> completion);
void helperBringMainWindow(const Application &application, const DisplayInfo &to);
// Whether the helper placed the window; sends nothing and never calls back when the window's
// centre already lies on the display.
void helperMove(const HelperWindow &window, std::int32_t pid, const DisplayInfo &to,
                std::function<void(bool placed)> completion);

// Called when a moved window does not fit on its display.
std::function<void(const Application &)> &misfitHandler();
// Placement timers running now.
std::size_t runningPlacements();

// How a window element travels through the activation's record, and back.
WindowPlacer::WindowReference reference(const AXElement &window);
std::optional<AXElement> element(const WindowPlacer::WindowReference &reference);

// The record's in-process operations bound to this placement; the rest of `base` is kept.
WindowPlacer place(WindowPlacer base);

} // namespace moorlane::WindowPlacement
