// Test support: a body run in a forked child process (as the tests' user or as an ordinary one),
// and the way it ended. The test process must have no threads of its own when it forks, so that
// the child may allocate.
//
//     const pid_t child = inChild([&] { return writeManyTimes() ? 0 : 1; });
//     EXPECT_EQ(exitStatusOf(child), 0);
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace moorlane::platform {

// Runs `body` in a child process, which ends with its status (2 when it throws).
inline pid_t inChild(const std::function<int()> &body) {
    const pid_t pid = fork();
    if (pid == 0) {
        int status = 2;
        try {
            status = body();
        } catch (...) {
        }
        _exit(status);
    }
    return pid;
}

// The user an ordinary child runs as: "nobody" when the tests run as root (whose access checks
// always pass), else the tests' own user. Files the child must own are given to it.
inline uid_t ordinaryUser() { return geteuid() == 0 ? 65534 : geteuid(); }

// Runs `body` in a child process as ordinaryUser(), so that permissions are checked (3 when it
// cannot become that user).
inline pid_t inOrdinaryChild(const std::function<int()> &body) {
    return inChild([&] {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            return 3;
        }
        return body();
    });
}

// Waits for the child to end without reaping it: until exitStatusOf, it stays a zombie, as a
// killed process whose parent has not waited for it yet (or a killed grandchild of a parent that
// ended too, left to the system). False when it cannot be waited for.
inline bool waitUntilEndedUnreaped(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) == 0;
}

// The child's exit status, or 128 + the signal that ended it; -1 when it cannot be waited for.
inline int exitStatusOf(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace moorlane::platform
