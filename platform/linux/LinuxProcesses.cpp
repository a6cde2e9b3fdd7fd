#include "platform/linux/LinuxProcesses.h"

#include <signal.h>

#include <cerrno>

namespace moorlane::platform {

bool LinuxProcesses::isAlive(std::int32_t pid) const {
    // 0 and -1 would signal a whole group or every process; they never reach kill.
    if (pid <= 0) {
        return false;
    }
    // Signal 0 only asks. EPERM: it exists, and belongs to someone else.
    return kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace moorlane::platform
