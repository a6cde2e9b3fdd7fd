// The seams through which the dock manager asks the system for the facts it works on: the
// displays, when to look at them again, the pointer's buttons, the macOS Dock, the running
// applications, full-screen and overlapping windows, separate Spaces, and spoken announcements.
// Each is a function the manager calls and nothing else asks the system for these facts, so a
// test replaces any of them before the manager starts and its logic runs without the platform.
//
//     ManagerSeams seams = ManagerSeams::system();    // reaches Platform::current() when called
//     seams.displayProvider = [&] { return testDisplays; };
//
// system() reads nothing when it is made: each function reaches the installed platform when it is
// called. Main thread.
#pragma once

#include "Moorlane/support/DisplayInfo.h"
#include "core/coexistence/SystemDockLocator.h"
#include "core/coexistence/SystemDockPin.h"
#include "core/coexistence/WindowInfo.h"
#include "core/model/DockOptions.h"
#include "foundation/Path.h"
#include "platform/desktop/Workspace.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorlane {

struct ManagerSeams {
    using Cancel = std::function<void()>;

    // The connected displays (Displays::all()).
    std::function<std::vector<DisplayInfo>()> displayProvider;
    // Runs the action once on the main loop after the delay in seconds; the returned function
    // cancels it while it has not run.
    std::function<Cancel(std::function<void()> action, double delay)> scheduleDisplayRefresh;
    // The primary mouse button is held down now.
    std::function<bool()> primaryMouseButtonIsDown;
    // The edge that the display's frame and visible frame leave to the macOS Dock.
    std::function<std::optional<DockEdge>(const DisplayInfo &)> systemDockEdgeProvider;
    // What can be seen of the macOS Dock now.
    std::function<SystemDockLocator::Sighting()> systemDockSightingProvider;
    // The edge the macOS Dock's own preferences name; nothing when they cannot be read.
    std::function<std::optional<DockEdge>()> systemDockPreferredEdgeProvider;
    // Whether this application hid the macOS Dock; nothing while that is not known.
    std::function<std::optional<bool>()> systemDockHiddenByUsProvider;
    // The regular running applications except this process.
    std::function<std::vector<std::shared_ptr<platform::RunningApplication>>()> runningAppsProvider;
    // The identifiers of the given displays that show a full-screen window.
    std::function<std::set<std::string>(const std::vector<DisplayInfo> &)> fullScreenProvider;
    // The windows on screen, front to back.
    std::function<std::vector<WindowInfo>()> overlapWindowsProvider;
    // Each display has Spaces of its own.
    std::function<bool()> separateSpacesProvider;
    // Speaks a text to the user's assistive technology.
    std::function<void(const std::string &text)> postAnnouncement;
    // The system beep.
    std::function<void()> beep;
    // Hides (true) or shows the macOS Dock.
    std::function<void(bool hidden)> setSystemDockHidden;
    // Brings the macOS Dock back at once, whoever hid it.
    std::function<void()> restoreSystemDock;
    // The second step of a hide is in effect (the slow time modifier).
    std::function<bool()> systemDockHasHiddenTimeModifier;
    // Completes a hide that took; restarts the macOS Dock after it ignored one; makes macOS give
    // up the space it still keeps for the macOS Dock.
    std::function<void()> finishSystemDockHide;
    std::function<void()> restartSystemDockAfterIgnoredHide;
    std::function<void()> releaseSystemDockHeldSpace;
    // The helper's pointer clamp: the zones it is to keep the pointer out of, and whether it
    // has confirmed that it does.
    std::function<void(const std::vector<PinGuardZone> &zones)> setHelperEdgeClamp;
    std::function<bool()> helperEdgeClampActive;
    // Writes one line of the application's log: what happened, for the user who started it.
    std::function<void(const std::string &line)> log;
    // Runs the work on the main thread: at once when called there, else on a later turn of the
    // main loop.
    std::function<void(std::function<void()> work)> onMain;

    static ManagerSeams system();

    // "settings.json" in the folder "Moorlane" of Application Support.
    static Path defaultSettingsURL();

    // The regular applications of the list that are not this process, in its order.
    static std::vector<std::shared_ptr<platform::RunningApplication>>
    regularApplications(const std::vector<std::shared_ptr<platform::RunningApplication>> &running,
                        std::int32_t ownPID);
};

} // namespace moorlane
