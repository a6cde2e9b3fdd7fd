// The one place that chooses the real implementations, and the simulated desktop where this
// machine has none. It sits beside the simulation, which builds on the real services, so that
// the real services never depend on the simulation.
#include "platform/Platform.h"

#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxQueues.h"
#include "platform/linux/LinuxStandardPaths.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopFile.h"
#include "platform/sim/DesktopPermissions.h"
#include "platform/sim/DesktopScreens.h"
#include "platform/sim/DesktopSystemDock.h"
#include "platform/sim/DesktopWindowServer.h"
#include "platform/sim/DesktopWorkspace.h"

namespace moorlane::platform {

std::unique_ptr<Platform> makeLinuxPlatform() {
    auto platform = std::make_unique<Platform>();
    platform->clock = std::make_unique<LinuxClock>();
    platform->queues = std::make_unique<LinuxQueues>();
    platform->files = std::make_unique<LinuxFiles>();
    platform->paths =
        std::make_unique<LinuxStandardPaths>(LinuxStandardPaths::processEnvironment(), Path());
    platform->processes = std::make_unique<LinuxProcesses>();
    const auto desktop = sim::Desktop::described(std::make_shared<LinuxFiles>(),
                                                 platform->paths->applicationSupport() /
                                                     "Moorlane" / sim::DesktopFile::name);
    platform->screens = std::make_unique<sim::DesktopScreens>(desktop);
    platform->windowServer = std::make_unique<sim::DesktopWindowServer>(desktop);
    platform->workspace = std::make_unique<sim::DesktopWorkspace>(desktop);
    platform->permissions = std::make_unique<sim::DesktopPermissions>(desktop);
    platform->systemDock = std::make_unique<sim::DesktopSystemDock>(desktop);
    platform->holdDesktop = [desktop] { return desktop->hold(); };
    return platform;
}

} // namespace moorlane::platform
