// A process table of the test's making, for code that asks about other processes (the instance
// lock's owner, the running application) and starts or ends processes.
//
//     SimulatedProcesses processes(log, 400);
//     processes.add({.pid = 77, .arguments = {"moorlane"}, .executable = "/opt/moorlane",
//                    .startTicks = 5000});
//     processes.end(77);                                  // no longer alive
//     processes.spawnDetached("/usr/bin/xdg-open", {"xdg-open", url});   // logged, a new fake
//     EXPECT_THROW(processes.exitNow(0), Exited);
//
// Spawns are logged under "processes" ("spawnDetached" {program, arguments...}, result: the
// pid); exitNow logs "exitNow" {status} and throws Exited, which the test catches. Safe on any
// thread.
#pragma once

#include "platform/sim/CallLog.h"
#include "platform/system/Processes.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace moorlane::platform::sim {

// What exitNow throws in place of ending the test's process.
class Exited : public std::runtime_error {
  public:
    explicit Exited(int status)
        : std::runtime_error("exit(" + std::to_string(status) + ")"), status(status) {}
    int status;
};

struct FakeProcess {
    std::int32_t pid = 0;
    std::vector<std::string> arguments{};
    Path executable{};
    std::uint32_t owner = 501;
    std::uint64_t startTicks = 0;
    double startTime = 0;
    bool alive = true;
};

class SimulatedProcesses final : public Processes {
  public:
    // This process is `ownPID`, run for `user`.
    explicit SimulatedProcesses(CallLog &log, std::int32_t ownPID = 400, std::uint32_t user = 501)
        : log_(log), own_{ownPID, user} {}

    // Adds or replaces the process of that pid.
    void add(FakeProcess process);
    // The process has ended: not alive, and not listed any more.
    void end(std::int32_t pid);

    bool isAlive(std::int32_t pid) const override;
    std::vector<std::int32_t> processIDs() const override;
    std::optional<std::vector<std::string>> arguments(std::int32_t pid) const override;
    std::optional<Path> executable(std::int32_t pid) const override;
    std::optional<std::uint32_t> ownerUserID(std::int32_t pid) const override;
    std::int32_t currentProcessID() const override { return own_.pid; }
    std::uint32_t currentRealUserID() const override { return own_.user; }
    std::optional<std::uint64_t> startTicks(std::int32_t pid) const override;
    std::optional<double> startTime(std::int32_t pid) const override;
    Result<std::int32_t> spawnDetached(const Path &program,
                                       const std::vector<std::string> &arguments) override;
    [[noreturn]] void exitNow(int status) override;

  private:
    struct Own {
        std::int32_t pid;
        std::uint32_t user;
    };

    const FakeProcess *find(std::int32_t pid) const; // with mutex_ held

    CallLog &log_;
    const Own own_;
    mutable std::mutex mutex_;
    std::map<std::int32_t, FakeProcess> table_;
    std::int32_t nextPID_ = 5000;
};

} // namespace moorlane::platform::sim
