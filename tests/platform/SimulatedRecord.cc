/*
 * Chains the parts of a simulated record: the virtual time's loop and clock drive the desktop, and
 * makePlatform then joins time, desktop and temporary folder into one record.
 */
#include "tests/platform/SimulatedRecord.h"

#include "platform/linux/LinuxFiles.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimulatedPlatform.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <utility>

namespace moorlane::testing {

SimulatedRecord::SimulatedRecord() : SimulatedRecord(Options{}) {}

SimulatedRecord::SimulatedRecord(Options options)
    : drawing(options.drawing ? std::make_unique<platform::CairoDrawingInstalled>() : nullptr),
      desktop(platform::sim::Desktop::live(
          std::move(options.world), time.mainLoop(), time.clock(),
          options.desktopFiles ? std::make_shared<platform::LinuxFiles>() : nullptr)),
      platform(platform::sim::makePlatform(time, *desktop, temp.path())) {
    // Only now does the record exist to be referred to; without the option Platform::current()
    // stays as it was.
    if (options.install) {
        installed.emplace(*platform);
    }
}

// Here, where the drawing's type is whole.
SimulatedRecord::~SimulatedRecord() = default;

} // namespace moorlane::testing
