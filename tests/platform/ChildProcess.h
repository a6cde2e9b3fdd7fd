// Child processes of a test's own: a copy of the shell under a chosen name,
// started with a chosen argument list, waiting on a pipe until the test ends
// it. The copy is what /proc/<pid>/exe names, so the child counts as a
// process of that executable.
//
//     TemporaryFolder folder;
//     const Path shell = copyOfShell(folder.path(), "moorlane");
//     ChildProcess app({.program = shell, .arguments = {"moorlane", "-c", "read line"}});
//     processes.arguments(app.pid());   // {"moorlane", "-c", "read line"}
//     app.endWithoutReaping();           // a zombie: its /proc entry stays, empty
//
// The child inherits only the pipe as its standard input; it ends when the
// test closes the pipe or kills it, and the destructor reaps it.
#pragma once

#include "foundation/Path.h"
#include "tests/platform/TemporaryFolder.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char **environ;

namespace moorlane::platform {

// A copy of the system shell at folder/name, executable; an existing copy is kept (it may be
// running, and a running program cannot be written).
inline Path copyOfShell(const Path &folder, const std::string &name) {
    const Path copy = folder / name;
    if (std::filesystem::exists(copy)) {
        return copy;
    }
    std::filesystem::copy_file(std::filesystem::canonical("/bin/sh"), copy);
    std::filesystem::permissions(
        copy, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                  std::filesystem::perms::others_exec);
    return copy;
}

class ChildProcess {
  public:
    struct Options {
        Path program;
        // The whole list, the program's name first.
        std::vector<std::string> arguments;
        // Where the child starts; the test's own folder when empty.
        Path workingFolder{};
        // Run as this user (only a test running as root can ask).
        std::optional<uid_t> user{};
    };

    explicit ChildProcess(const Options &options) {
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe2 failed");
        }
        input_ = pipeEnds[1];
        std::vector<char *> argv;
        for (const auto &argument : options.arguments) {
            argv.push_back(const_cast<char *>(argument.c_str()));
        }
        argv.push_back(nullptr);
        if (options.user) {
            pid_ = forkAs(*options.user, pipeEnds[0], options, argv);
        } else {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
            if (!options.workingFolder.empty()) {
                posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
            }
            const int failed = posix_spawn(&pid_, options.program.c_str(), &actions, nullptr,
                                           argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            if (failed != 0) {
                pid_ = -1;
            }
        }
        close(pipeEnds[0]);
        if (pid_ <= 0) {
            close(input_);
            throw std::runtime_error("the child process did not start");
        }
        waitUntilRunning(options.arguments);
    }

    ~ChildProcess() {
        closeInput();
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }

    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    pid_t pid() const { return pid_; }

    // Kills the child and waits until it has ended, leaving it unreaped.
    void endWithoutReaping() {
        kill(pid_, SIGKILL);
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
    }

    // Kills and reaps the child: its pid names no process any more.
    void end() {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
    }

  private:
    // The spawn returns once the child has let go of this process's memory, which is before the
    // kernel has put the new program's arguments in place (and a forked child shows this
    // process's own until it runs the program): on a busy machine a test could read an empty
    // list. Waits until /proc shows the list the child was started with, or the child has ended.
    void waitUntilRunning(const std::vector<std::string> &arguments) const {
        std::string expected;
        for (const std::string &argument : arguments) {
            expected += argument;
            expected.push_back('\0');
        }
        const Path folder = Path("/proc") / std::to_string(pid_);
        for (int attempt = 0; attempt < 10000; ++attempt) {
            if (contentsOf(folder / "cmdline") == expected) {
                return;
            }
            const std::string status = contentsOf(folder / "stat");
            const std::size_t name = status.rfind(')');
            if (name == std::string::npos || name + 2 >= status.size() || status[name + 2] == 'Z') {
                return;
            }
            usleep(1000);
        }
    }

    void closeInput() {
        if (input_ >= 0) {
            close(input_);
            input_ = -1;
        }
    }

    // Everything the child calls between fork and exec is async-signal-safe. Returns once the
    // child runs the program as the user (its end of a close-on-exec pipe closed), or failed.
    static pid_t forkAs(uid_t user, int input, const Options &options,
                        const std::vector<char *> &argv) {
        int started[2];
        if (pipe2(started, O_CLOEXEC) != 0) {
            return -1;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            if (dup2(input, STDIN_FILENO) >= 0 &&
                (options.workingFolder.empty() || chdir(options.workingFolder.c_str()) == 0) &&
                setgroups(0, nullptr) == 0 && setresgid(user, user, user) == 0 &&
                setresuid(user, user, user) == 0) {
                execve(options.program.c_str(), argv.data(), environ);
            }
            const char failed = 1;
            [[maybe_unused]] const auto ignored = write(started[1], &failed, 1);
            _exit(127);
        }
        close(started[1]);
        char failed = 0;
        ssize_t got = 0;
        do {
            got = read(started[0], &failed, 1);
        } while (got < 0 && errno == EINTR);
        close(started[0]);
        if (pid > 0 && got != 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            return -1;
        }
        return pid;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    bool reaped_ = false;
};

} // namespace moorlane::platform
