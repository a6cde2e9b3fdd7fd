// Questions about other processes of this machine.
//
//     if (!processes.isAlive(pid)) ...   // whatever that writer left is a leftover
//
// Safe on any thread.
#pragma once

#include <cstdint>

namespace moorlane::platform {

class Processes {
  public:
    virtual ~Processes() = default;

    // Whether a process with this id exists in this process's view of the
    // machine, whoever owns it (a process that has ended but was not reaped
    // yet counts). 0 and negative ids name no single process: never alive.
    virtual bool isAlive(std::int32_t pid) const = 0;
};

} // namespace moorlane::platform
