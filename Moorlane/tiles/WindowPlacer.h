// What activation asks of the window placer: snapshots of an application's windows, waits for
// new ones, moving the main window to a display and putting full-screen windows back. A record of
// functions, filled by the window placement area; standIn() is the placer whose runtime is
// inactive: it sees no windows, moves nothing, starts no wait, and writes every call it gets to
// the log it is given.
//
//     WindowPlacer placer = WindowPlacer::standIn(calls);
//     placer.waitForWindows(pid, 1.5, [](bool appeared) { ... });   // never called back here
//
// Main thread; waits call back on the main queue.
#pragma once

#include "Moorlane/support/DisplayInfo.h"
#include "core/coexistence/HelperWindow.h"
#include "foundation/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

namespace platform {
class RunningApplication;
}

struct WindowPlacer {
    using Application = std::shared_ptr<platform::RunningApplication>;
    // A window of another application, as the placer refers to it.
    using WindowReference = std::string;

    struct WindowSnapshot {
        std::vector<WindowReference> visible;
        std::vector<WindowReference> minimized;
        // The list could not be read: which windows existed is not known (not none).
        bool unknown = false;

        bool operator==(const WindowSnapshot &) const = default;
    };
    struct FullScreenReturn {
        std::int32_t appPID = 0;
        WindowReference window;
        std::string displayUUID;
        Rect bounds;
        Rect windowBounds;

        bool operator==(const FullScreenReturn &) const = default;
    };
    // Whether any window appeared before the time-out.
    using Waited = std::function<void(bool appeared)>;

    // Active between the manager's runtime start and its stop.
    std::function<bool()> runtimeActive;
    std::function<WindowSnapshot(const Application &application)> windowSnapshot;
    std::function<std::vector<FullScreenReturn>(const Application &excluding,
                                                const std::vector<DisplayInfo> &on)>
        fullScreenReturnPoints;
    // With `existingUnknown` the placer takes the first list it reads as the existing windows.
    std::function<void(const Application &application, const std::vector<WindowReference> &existing,
                       bool existingUnknown, const DisplayInfo &on)>
        placeNewWindows;
    // Does nothing (and never calls back) while the runtime is inactive.
    std::function<void(std::int32_t pid, double timeout, Waited then)> waitForWindows;
    std::function<std::optional<Rect>(const Application &application, const DisplayInfo &to)>
        bringMainWindow;
    std::function<std::optional<WindowReference>(const Application &application,
                                                 const std::vector<WindowReference> &preferring)>
        restoreMinimizedWindow;
    // Raises the window (its "AXRaise" action).
    std::function<void(const WindowReference &window)> raise;
    std::function<void(const std::vector<FullScreenReturn> &returns, const Application &application,
                       Rect movedFrom, std::function<bool()> isCurrent)>
        restoreFullScreen;

    // Through the privileged helper.
    std::function<void(std::int32_t pid, std::function<void(std::vector<HelperWindow>)> done)>
        helperWindows;
    // The windows before a launch, once; unknown when the helper failed or was late (0.3 s).
    std::function<void(const Application &application,
                       std::function<void(std::vector<HelperWindow>, bool unknown)> then)>
        helperSnapshot;
    std::function<void(const Application &application, const std::vector<std::uint32_t> &existing,
                       bool existingUnknown, const DisplayInfo &on)>
        helperPlaceNewWindows;
    std::function<void(std::int32_t pid, double timeout, Waited then)> helperWaitForWindows;
    std::function<void(const Application &application, const DisplayInfo &to)>
        helperBringMainWindow;
    // Restores one minimised window, preferring these IDs; the restored window or nothing.
    std::function<void(const Application &application, const std::vector<std::uint32_t> &preferring,
                       std::function<void(std::optional<HelperWindow>)> done)>
        helperRestoreMinimizedWindow;
    // The helper's "windowAction" request with the action "raise"; its reply is ignored.
    std::function<void(std::int32_t pid, std::uint32_t windowID)> helperRaise;

    // The inactive placer; each call appends one line (its name and arguments) to `calls`
    // when given.
    static WindowPlacer standIn(std::shared_ptr<std::vector<std::string>> calls = nullptr);
};

} // namespace moorlane
