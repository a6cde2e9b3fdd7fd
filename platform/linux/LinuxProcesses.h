// The processes of this machine as the kernel reports them.
//
//     LinuxProcesses processes;
//     processes.isAlive(pid);    // kill(pid, 0) does not say ESRCH
#pragma once

#include "platform/system/Processes.h"

namespace moorlane::platform {

class LinuxProcesses final : public Processes {
  public:
    bool isAlive(std::int32_t pid) const override;
};

} // namespace moorlane::platform
