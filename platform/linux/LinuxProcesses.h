// The processes of this machine as the kernel reports them, read from /proc.
//
//     LinuxProcesses processes;
//     processes.isAlive(pid);      // kill(pid, 0) does not say ESRCH
//     processes.isRunning(pid);    // alive, and /proc/<pid>/stat not in state Z or X
//     processes.arguments(pid);    // /proc/<pid>/cmdline split at NUL bytes
//     processes.executable(pid);   // the link /proc/<pid>/exe
//     processes.ownerUserID(pid);  // the owner of /proc/<pid>
//     processes.startTicks(pid);   // field 22 of /proc/<pid>/stat
//     processes.spawnDetached(program, {"name", "argument"});   // posix_spawn, no shell
//
// A child started here is reaped by the first isAlive() that finds it ended, so that it never
// lingers as a zombie that still counts as alive.
//
// A root prefix other than "/proc" serves tests that lay out a process table
// of their own.
#pragma once

#include "platform/system/Processes.h"

#include <mutex>
#include <set>

namespace moorlane::platform {

class LinuxProcesses final : public Processes {
  public:
    // The argument lists read at most this many bytes; a longer one is
    // refused rather than cut, since a cut list would be read as another call.
    static constexpr std::size_t maxArgumentBytes = std::size_t{4} << 20;
    // As many arguments as a caller is asked to look at, at most.
    static constexpr std::size_t maxArguments = 99999;

    explicit LinuxProcesses(Path procRoot = "/proc");

    bool isAlive(std::int32_t pid) const override;
    bool isRunning(std::int32_t pid) const override;
    std::vector<std::int32_t> processIDs() const override;
    std::optional<std::vector<std::string>> arguments(std::int32_t pid) const override;
    std::optional<Path> executable(std::int32_t pid) const override;
    std::optional<std::uint32_t> ownerUserID(std::int32_t pid) const override;
    std::int32_t currentProcessID() const override;
    std::uint32_t currentRealUserID() const override;
    std::optional<std::uint64_t> startTicks(std::int32_t pid) const override;
    std::optional<double> startTime(std::int32_t pid) const override;
    Result<std::int32_t> spawnDetached(const Path &program,
                                       const std::vector<std::string> &arguments) override;
    [[noreturn]] void exitNow(int status) override;

  private:
    Path procRoot_;
    mutable std::mutex childrenMutex_;
    mutable std::set<std::int32_t> children_; // started here, not reaped yet
};

} // namespace moorlane::platform
