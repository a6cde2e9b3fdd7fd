#include "platform/linux/LinuxProcesses.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace moorlane::platform {
namespace {

TEST(LinuxProcesses, AProcessIsAliveUntilItEndsAndIsReaped) {
    const LinuxProcesses processes;
    EXPECT_TRUE(processes.isAlive(getpid()));
    EXPECT_TRUE(processes.isAlive(1));
    // Ids that would reach a group or every process are never alive.
    EXPECT_FALSE(processes.isAlive(0));
    EXPECT_FALSE(processes.isAlive(-1));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pause();
        _exit(0);
    }
    EXPECT_TRUE(processes.isAlive(child));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(processes.isAlive(child));
}

} // namespace
} // namespace moorlane::platform
