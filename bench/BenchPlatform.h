// The simulated platform on virtual time over real files in a folder of its own, installed for
// as long as it lives: what a benchmark of the application's views stands on.
//
//     bench::BenchPlatform sim;
//     auto window = sim.platform->windows->makeWindow({.level = 22});
#pragma once

#include "bench/BenchFiles.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimulatedPlatform.h"
#include "platform/sim/VirtualTime.h"

#include <memory>
#include <utility>

namespace moorlane::bench {

struct BenchPlatform {
    explicit BenchPlatform(
        platform::sim::DesktopWorld world = platform::sim::DesktopWorld::standard())
        : desktop(platform::sim::Desktop::live(std::move(world), time.mainLoop(), time.clock(),
                                               std::make_shared<platform::LinuxFiles>())),
          platform(platform::sim::makePlatform(time, *desktop, folder.path())),
          installed(*platform) {}

    BenchFolder folder;
    platform::sim::VirtualTime time;
    std::shared_ptr<platform::sim::Desktop> desktop;
    std::unique_ptr<platform::Platform> platform;
    platform::ScopedPlatform installed;
};

} // namespace moorlane::bench
