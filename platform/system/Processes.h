// Questions about the processes of this machine.
//
//     if (!processes.isAlive(pid)) ...   // whatever that writer left is a leftover
//     for (auto pid : processes.processIDs())
//         if (processes.ownerUserID(pid) == processes.currentRealUserID()) ...
//             processes.executable(pid);      // /usr/lib/moorlane/moorlane
//             processes.arguments(pid);       // {"moorlane", "state"}
//
//     processes.startTicks(pid);          // with the pid, names the process across pid reuse
//     processes.spawnDetached("/usr/bin/xdg-open", {"xdg-open", "https://example.com"});
//
// A process can end between two questions: every answer about another
// process may be nothing, and callers treat nothing as "cannot tell". Outside
// text is made valid UTF-8 here (arguments); paths stay raw bytes. Safe on
// any thread.
#pragma once

#include "foundation/Path.h"
#include "foundation/Result.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

class Processes {
  public:
    virtual ~Processes() = default;

    // Whether a process with this id exists in this process's view of the
    // machine, whoever owns it (a process that has ended but was not reaped
    // yet counts). 0 and negative ids name no single process: never alive.
    virtual bool isAlive(std::int32_t pid) const = 0;
    // Whether it exists and has not ended: a process that ended and was not reaped yet (a
    // zombie) is no longer running, whoever is to reap it.
    virtual bool isRunning(std::int32_t pid) const { return isAlive(pid); }

    // The ids of every process visible now, ascending; empty when the list
    // cannot be read.
    virtual std::vector<std::int32_t> processIDs() const = 0;
    // The argument list the process was started with, its program first.
    // Nothing when it cannot be read, is empty (an ended process, a kernel
    // thread) or is larger than a reader should take in.
    virtual std::optional<std::vector<std::string>> arguments(std::int32_t pid) const = 0;
    // The file the process runs; nothing when it cannot be read.
    virtual std::optional<Path> executable(std::int32_t pid) const = 0;
    // The user ID that owns the process; nothing when it cannot be read.
    virtual std::optional<std::uint32_t> ownerUserID(std::int32_t pid) const = 0;

    // This process.
    virtual std::int32_t currentProcessID() const = 0;
    // The user this process runs for (its real user ID).
    virtual std::uint32_t currentRealUserID() const = 0;

    // When the process started, in clock ticks since the machine booted (field 22 of
    // /proc/<pid>/stat); with the pid it names one process even after the pid is reused.
    // Nothing when it cannot be read.
    virtual std::optional<std::uint64_t> startTicks(std::int32_t pid) const {
        static_cast<void>(pid);
        return std::nullopt;
    }
    // The same as wall seconds since 1970; nothing when it cannot be read.
    virtual std::optional<double> startTime(std::int32_t pid) const {
        static_cast<void>(pid);
        return std::nullopt;
    }
    // Starts the program with the argument list (its name first) in a session of its own, never
    // through a shell: standard input from /dev/null, standard output and error shared, no other
    // descriptor, no blocked signal, default signal dispositions. Its pid, or why it did not
    // start.
    virtual Result<std::int32_t> spawnDetached(const Path &program,
                                               const std::vector<std::string> &arguments) {
        static_cast<void>(program);
        static_cast<void>(arguments);
        return SystemError{ENOSYS, "starting processes is not available here"};
    }
    // Ends this process at once with the status: nothing else runs.
    [[noreturn]] virtual void exitNow(int status) { std::_Exit(status); }
};

} // namespace moorlane::platform
