#include "Moorlane/support/ManagerSeams.h"

#include "Moorlane/support/Displays.h"
#include "core/layout/DockGeometry.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"
#include "platform/desktop/Screens.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/WorkItem.h"
#include "platform/system/Processes.h"
#include "platform/system/StandardPaths.h"

#include <cstdio>

namespace moorlane {

std::vector<std::shared_ptr<platform::RunningApplication>> ManagerSeams::regularApplications(
    const std::vector<std::shared_ptr<platform::RunningApplication>> &running,
    std::int32_t ownPID) {
    std::vector<std::shared_ptr<platform::RunningApplication>> regular;
    for (const auto &application : running) {
        if (application && application->policy() == platform::ActivationPolicy::regular &&
            application->pid() != ownPID) {
            regular.push_back(application);
        }
    }
    return regular;
}

ManagerSeams ManagerSeams::system() {
    return {
        .displayProvider = [] { return Displays::all(); },
        .scheduleDisplayRefresh = [](std::function<void()> action, double delay) -> Cancel {
            platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
            if (loop == nullptr) {
                // A record without a main loop (a control call) runs nothing later.
                return [] {};
            }
            platform::WorkItem item = loop->postAfter(delay, std::move(action));
            return [item]() mutable { item.cancel(); };
        },
        .primaryMouseButtonIsDown =
            [] { return (platform::Platform::current().screens->pressedMouseButtons() & 1U) != 0; },
        .systemDockEdgeProvider =
            [](const DisplayInfo &display) {
                return DockGeometry::systemDockEdge(display.screen.frame,
                                                    display.screen.visibleFrame);
            },
        // The macOS Dock's live side is not built yet: nothing is seen of it, and the watch
        // stays without facts.
        .systemDockSightingProvider = [] { return SystemDockLocator::Sighting{}; },
        .systemDockPreferredEdgeProvider = []() -> std::optional<DockEdge> { return std::nullopt; },
        .systemDockHiddenByUsProvider = []() -> std::optional<bool> { return std::nullopt; },
        .runningAppsProvider =
            [] {
                platform::Platform &live = platform::Platform::current();
                return regularApplications(live.workspace->runningApplications(),
                                           live.processes->currentProcessID());
            },
        .fullScreenProvider =
            [](const std::vector<DisplayInfo> &among) {
                return Displays::fullScreenDisplays(among);
            },
        .overlapWindowsProvider = [] { return Displays::onScreenWindows(); },
        .separateSpacesProvider =
            [] { return platform::Platform::current().screens->displaysHaveSeparateSpaces(); },
        // Spoken at once, interrupting what is being said.
        .postAnnouncement =
            [](const std::string &text) {
                if (platform::Accessibility *access =
                        platform::Platform::current().accessibility.get()) {
                    access->announce(text, platform::AnnouncementPriority::high);
                }
            },
        // Nor a sound device to beep with.
        .beep = [] {},
        // Hiding the macOS Dock comes with its live side.
        .setSystemDockHidden = [](bool) {},
        .restoreSystemDock = [] {},
        .systemDockHasHiddenTimeModifier = [] { return false; },
        .finishSystemDockHide = [] {},
        .restartSystemDockAfterIgnoredHide = [] {},
        .releaseSystemDockHeldSpace = [] {},
        .setHelperEdgeClamp = [](const std::vector<PinGuardZone> &) {},
        .helperEdgeClampActive = [] { return false; },
        // Standard error stands in for the system log: one write per line, so lines of two
        // writers never interleave within a line.
        .log =
            [](const std::string &line) {
                const std::string whole = "Moorlane: " + line + "\n";
                std::fwrite(whole.data(), 1, whole.size(), stderr);
            },
        .onMain =
            [](std::function<void()> work) {
                platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
                if (loop == nullptr || loop->isMainThread()) {
                    work();
                    return;
                }
                loop->post(std::move(work));
            },
    };
}

Path ManagerSeams::defaultSettingsURL() {
    // StandardPaths always names a folder (the home, else the account's, else "/"), so there is
    // no case without an Application Support folder to fall back from.
    return platform::Platform::current().paths->applicationSupport() / "Moorlane" / "settings.json";
}

} // namespace moorlane
