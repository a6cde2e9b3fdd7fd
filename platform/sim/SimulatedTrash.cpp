#include "platform/sim/SimulatedTrash.h"

#include "platform/linux/LinuxTrash.h"

namespace moorlane::platform::sim {

bool SimulatedTrash::isFull() const {
    const bool full = full_;
    log_.record({"trash", "isFull", {}, full ? "true" : "false"});
    return full;
}

Result<Path> SimulatedTrash::moveToTrash(const Path &item) {
    log_.record({"trash", "moveToTrash", {item.native()}});
    return LinuxTrash::moveInto(homeTrash_, item);
}

} // namespace moorlane::platform::sim
