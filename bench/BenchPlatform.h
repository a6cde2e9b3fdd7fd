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

namespace moorlane::bench {

struct BenchPlatform {
    BenchFolder folder;
    platform::sim::VirtualTime time;
    std::shared_ptr<platform::sim::Desktop> desktop =
        platform::sim::Desktop::live(platform::sim::DesktopWorld::standard(), time.mainLoop(),
                                     time.clock(), std::make_shared<platform::LinuxFiles>());
    std::unique_ptr<platform::Platform> platform =
        platform::sim::makePlatform(time, *desktop, folder.path());
    platform::ScopedPlatform installed{*platform};
};

} // namespace moorlane::bench
