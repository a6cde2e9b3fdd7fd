#include "platform/sim/SimulatedTrash.h"

namespace moorlane::platform::sim {

bool SimulatedTrash::isFull() const {
    const bool full = full_;
    log_.record({"trash", "isFull", {}, full ? "true" : "false"});
    return full;
}

} // namespace moorlane::platform::sim
