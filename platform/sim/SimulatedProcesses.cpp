/*
 * Answers questions about processes from a map keyed by pid, with the test's own process known
 * apart from it. Each access to the map takes mutex_, and queries copy their answer out before the
 * lock is released. Spawning only adds an entry and a log line; no program is run.
 */
#include "platform/sim/SimulatedProcesses.h"

namespace moorlane::platform::sim {

void SimulatedProcesses::add(FakeProcess process) {
    const std::lock_guard lock(mutex_);
    table_[process.pid] = std::move(process);
}

void SimulatedProcesses::end(std::int32_t pid) {
    const std::lock_guard lock(mutex_);
    table_.erase(pid);
}

// The pointer leads into table_, so it is good only while the caller holds mutex_. An entry with
// alive set to false counts as missing. The own pid gets no special treatment here, so its details
// are found only if a test added them.
const FakeProcess *SimulatedProcesses::find(std::int32_t pid) const {
    const auto found = table_.find(pid);
    return found == table_.end() || !found->second.alive ? nullptr : &found->second;
}

bool SimulatedProcesses::isAlive(std::int32_t pid) const {
    // Zero and negative pids are refused even if the table has an entry for them.
    if (pid <= 0) {
        return false;
    }
    const std::lock_guard lock(mutex_);
    return pid == own_.pid || find(pid) != nullptr;
}

// Lists pids in ascending order with the own pid exactly once. With own pid 400 and live entries
// 77 and 5000, 77 goes in first, then 400 is slipped in ahead of 5000.
std::vector<std::int32_t> SimulatedProcesses::processIDs() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::int32_t> pids;
    bool ownListed = false;
    for (const auto &[pid, process] : table_) {
        if (!ownListed && pid > own_.pid) {
            pids.push_back(own_.pid);
            ownListed = true;
        }
        if (process.alive && pid != own_.pid) {
            pids.push_back(pid);
        }
    }
    // Reached when no entry has a higher pid than the own one, as with an empty table.
    if (!ownListed) {
        pids.push_back(own_.pid);
    }
    return pids;
}

std::optional<std::vector<std::string>> SimulatedProcesses::arguments(std::int32_t pid) const {
    const std::lock_guard lock(mutex_);
    const FakeProcess *process = find(pid);
    // A process known to have no arguments gets the same answer as an unknown one.
    if (process == nullptr || process->arguments.empty()) {
        return std::nullopt;
    }
    return process->arguments;
}

std::optional<Path> SimulatedProcesses::executable(std::int32_t pid) const {
    const std::lock_guard lock(mutex_);
    const FakeProcess *process = find(pid);
    return process == nullptr ? std::nullopt : std::optional(process->executable);
}

std::optional<std::uint32_t> SimulatedProcesses::ownerUserID(std::int32_t pid) const {
    const std::lock_guard lock(mutex_);
    const FakeProcess *process = find(pid);
    return process == nullptr ? std::nullopt : std::optional(process->owner);
}

std::optional<std::uint64_t> SimulatedProcesses::startTicks(std::int32_t pid) const {
    const std::lock_guard lock(mutex_);
    const FakeProcess *process = find(pid);
    return process == nullptr ? std::nullopt : std::optional(process->startTicks);
}

std::optional<double> SimulatedProcesses::startTime(std::int32_t pid) const {
    const std::lock_guard lock(mutex_);
    const FakeProcess *process = find(pid);
    return process == nullptr ? std::nullopt : std::optional(process->startTime);
}

Result<std::int32_t> SimulatedProcesses::spawnDetached(const Path &program,
                                                       const std::vector<std::string> &arguments) {
    std::int32_t pid = 0;
    {
        // The lock covers the pid and the table entry only and is released before the log is
        // called.
        const std::lock_guard lock(mutex_);
        pid = nextPID_++;
        table_[pid] = FakeProcess{
            .pid = pid, .arguments = arguments, .executable = program, .owner = own_.user};
    }
    std::vector<std::string> logged{program.native()};
    logged.insert(logged.end(), arguments.begin(), arguments.end());
    log_.record({"processes", "spawnDetached", std::move(logged), std::to_string(pid)});
    return pid;
}

void SimulatedProcesses::exitNow(int status) {
    // Logged first, since the throw leaves the function.
    log_.record({"processes", "exitNow", {std::to_string(status)}});
    throw Exited(status);
}

} // namespace moorlane::platform::sim
