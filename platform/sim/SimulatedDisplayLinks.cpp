#include "platform/sim/SimulatedDisplayLinks.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"

namespace moorlane::platform::sim {

void SimulatedDisplayLinks::startTicking() {
    // Repeating timers run in every mode, so ticks go on while a menu tracks.
    timer_ = loop_.startRepeating(1 / framesPerSecond, 0, [this] { tickAll(clock_.monotonic()); });
}

} // namespace moorlane::platform::sim
