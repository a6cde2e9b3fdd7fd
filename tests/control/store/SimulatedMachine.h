// A machine for the tests of the live environment: the real files and /proc, standard folders
// rooted in the test's own temporary folder ($HOME is <temp>/home/tester), a clock the test
// moves, and the simulated desktop described by the test's own "simulated-desktop.json" in
// <temp>/home/tester/.config/Moorlane.
//
//     SimulatedMachine machine;
//     machine.describe(R"({"displays": [{"id": 1, "main": true}]})");
//     SystemEnvironment environment(machine.platform(), finder, probe, isControlCall);
//     machine.clock().advance(1.0);
#pragma once

#include "platform/Platform.h"
#include "platform/desktop/Permissions.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/SystemDockHost.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxStandardPaths.h"
#include "platform/runtime/Clock.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopFile.h"
#include "platform/sim/DesktopPermissions.h"
#include "platform/sim/DesktopScreens.h"
#include "platform/sim/DesktopSystemDock.h"
#include "platform/sim/DesktopWindowServer.h"
#include "platform/sim/DesktopWorkspace.h"
#include "platform/sim/ManualClock.h"
#include "tests/platform/TemporaryFolder.h"

#include <memory>
#include <string_view>

namespace moorlane {

using platform::sim::ManualClock;

// Screens, window server, workspace, permissions and system dock are all built on one shared
// Desktop, so they answer from the same description. Members are destroyed in reverse order of
// declaration, which makes the temporary folder outlive the platform and the desktop that work
// inside it; keep temp_ first.
class SimulatedMachine {
  public:
    SimulatedMachine() {
        auto clock = std::make_unique<ManualClock>();
        // The pointer must be taken before the move. The platform owns the clock from then on, and
        // clock_ stays valid only while platform_.clock is not replaced.
        clock_ = clock.get();
        platform_.clock = std::move(clock);
        platform_.files = std::make_unique<platform::LinuxFiles>();
        platform_.paths = std::make_unique<platform::LinuxStandardPaths>(
            platform::LinuxStandardPaths::Environment{{"HOME", "/home/tester"}}, temp_.path());
        platform_.processes = std::make_unique<platform::LinuxProcesses>();
        // The path comes from platform_.paths, so the paths have to be set before this, and the
        // services below need the finished desktop. The desktop gets a LinuxFiles of its own,
        // independent of the one in platform_.files.
        desktop_ =
            platform::sim::Desktop::described(std::make_shared<platform::LinuxFiles>(),
                                              platform_.paths->applicationSupport() / "Moorlane" /
                                                  std::string(platform::sim::DesktopFile::name));
        platform_.screens = std::make_unique<platform::sim::DesktopScreens>(desktop_);
        platform_.windowServer = std::make_unique<platform::sim::DesktopWindowServer>(desktop_);
        platform_.workspace = std::make_unique<platform::sim::DesktopWorkspace>(desktop_);
        platform_.permissions = std::make_unique<platform::sim::DesktopPermissions>(desktop_);
        platform_.systemDock = std::make_unique<platform::sim::DesktopSystemDock>(desktop_);
        // Capturing the shared pointer by value keeps the desktop alive for as long as the
        // function or a copy of it exists.
        platform_.holdDesktop = [desktop = desktop_] { return desktop->hold(); };
    }

    platform::Platform &platform() { return platform_; }
    ManualClock &clock() { return *clock_; }
    platform::sim::Desktop &desktop() { return *desktop_; }
    platform::TemporaryFolder &temp() { return temp_; }
    Path home() const { return platform_.paths->home(); }

    // Writes the desktop's description; the next question reads it.
    void describe(std::string_view json) {
        // This must remain the same path that the constructor gives to the desktop, or
        // descriptions would be written where it does not look.
        const Path file = platform_.paths->applicationSupport() / "Moorlane" /
                          std::string(platform::sim::DesktopFile::name);
        // The text is passed as raw bytes with its length, so the view needs no terminating zero.
        const auto written = platform_.files->replace(
            file, {reinterpret_cast<const std::uint8_t *>(json.data()), json.size()});
        if (!written.ok()) {
            // Throwing stops the test at once, so it cannot carry on with an earlier description
            // or none.
            throw std::runtime_error("cannot describe the desktop: " + written.error().text);
        }
    }

  private:
    platform::TemporaryFolder temp_;
    platform::Platform platform_;
    ManualClock *clock_ = nullptr;
    std::shared_ptr<platform::sim::Desktop> desktop_;
};

} // namespace moorlane
