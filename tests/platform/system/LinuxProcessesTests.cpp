/*
 * Checks LinuxProcesses against live processes and against a folder laid out like /proc. The live
 * tests start children by fork or through ChildProcess and ask the same questions while the child
 * runs, after it has ended unreaped and after it is reaped, because the answers change at
 * different steps. The last test hands its own folder to the constructor, which lets it place odd
 * entries and oversized argument lists without real processes. Unanswerable questions are expected
 * to give std::nullopt, not an empty value.
 */
#include "platform/linux/LinuxProcesses.h"

#include "tests/platform/ChildProcess.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

using Arguments = std::vector<std::string>;

bool lists(const std::vector<std::int32_t> &pids, std::int32_t pid) {
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

TEST(LinuxProcesses, AProcessIsAliveUntilItEndsAndIsReaped) {
    const LinuxProcesses processes;
    EXPECT_TRUE(processes.isAlive(getpid()));
    // For an ordinary user, signalling process 1 is refused for lack of permission; a refusal
    // still has to count as alive.
    EXPECT_TRUE(processes.isAlive(1));
    // Ids that would reach a group or every process are never alive.
    EXPECT_FALSE(processes.isAlive(0));
    EXPECT_FALSE(processes.isAlive(-1));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child only waits for the signal. Should pause() return, _exit leaves without running the
    // exit handlers or flushing the stdio buffers copied from the test process.
    if (child == 0) {
        pause();
        _exit(0);
    }
    EXPECT_TRUE(processes.isAlive(child));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // A killed child keeps its id until its parent waits for it, so isAlive may turn false only
    // after this call.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(processes.isAlive(child));
}

TEST(LinuxProcesses, AProcessThatEndedIsNoLongerRunningThoughNotReapedYet) {
    const LinuxProcesses processes;
    EXPECT_TRUE(processes.isRunning(getpid()));
    EXPECT_FALSE(processes.isRunning(0));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pause();
        _exit(0);
    }
    EXPECT_TRUE(processes.isRunning(child));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    // Ended, and left unreaped: a zombie, which kill(pid, 0) still finds.
    siginfo_t info{};
    // kill returns before the child has necessarily ended, so this waits for the end; WNOWAIT
    // leaves the zombie in place for the two checks below and for waitpid.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_TRUE(processes.isAlive(child));
    EXPECT_FALSE(processes.isRunning(child));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(processes.isRunning(child));
}

TEST(LinuxProcesses, AChildIsListedWithItsArgumentsExecutableAndOwner) {
    TemporaryFolder folder;
    const Path shell = copyOfShell(folder.path(), "moorlane");
    const LinuxProcesses processes;
    // An empty argument and bytes that are no UTF-8 are kept in place, the bytes repaired.
    ChildProcess child({.program = shell,
                        .arguments = {"moorlane", "-c", "read line", "", "caf\xe9", "two words"}});

    EXPECT_TRUE(lists(processes.processIDs(), child.pid()));
    EXPECT_TRUE(lists(processes.processIDs(), getpid()));
    // The lone byte e9 starts a UTF-8 sequence that is never completed, so it comes back as
    // U+FFFD, the bytes ef bf bd.
    EXPECT_EQ(processes.arguments(child.pid()),
              (Arguments{"moorlane", "-c", "read line", "", "caf\xef\xbf\xbd", "two words"}));
    // The first argument is just "moorlane", so the full path of the copy can't have come from the
    // argument list.
    EXPECT_EQ(processes.executable(child.pid()), shell);
    EXPECT_EQ(processes.ownerUserID(child.pid()), getuid());
    EXPECT_EQ(processes.currentProcessID(), getpid());
    EXPECT_EQ(processes.currentRealUserID(), getuid());
}

TEST(LinuxProcesses, AnEndedProcessHasNothingToRead) {
    TemporaryFolder folder;
    const LinuxProcesses processes;
    ChildProcess zombie({.program = copyOfShell(folder.path(), "moorlane"),
                         .arguments = {"moorlane", "-c", "read line"}});
    zombie.endWithoutReaping();
    // Its entry stays until it is reaped, but with an empty argument list and no executable.
    EXPECT_TRUE(lists(processes.processIDs(), zombie.pid()));
    EXPECT_EQ(processes.arguments(zombie.pid()), std::nullopt);
    EXPECT_EQ(processes.executable(zombie.pid()), std::nullopt);

    zombie.end();
    EXPECT_FALSE(lists(processes.processIDs(), zombie.pid()));
    EXPECT_EQ(processes.arguments(zombie.pid()), std::nullopt);
    // The owner is expected to be missing only now: a zombie still has an entry, and with it an
    // owner.
    EXPECT_EQ(processes.ownerUserID(zombie.pid()), std::nullopt);
    for (const std::int32_t nobody : {0, -1}) {
        EXPECT_EQ(processes.arguments(nobody), std::nullopt);
        EXPECT_EQ(processes.executable(nobody), std::nullopt);
        EXPECT_EQ(processes.ownerUserID(nobody), std::nullopt);
    }
}

TEST(LinuxProcesses, AProcessOfAnotherUserIsOwnedByThatUser) {
    if (getuid() != 0) {
        GTEST_SKIP() << "only root can start a process as another user";
    }
    TemporaryFolder folder;
    // The other user must reach the copy of the shell.
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    // The test runs as root here, so an answer that gave the caller's own id, 0, would not match.
    const uid_t nobody = 65534;
    ChildProcess other({.program = copyOfShell(folder.path(), "moorlane"),
                        .arguments = {"moorlane", "-c", "read line"},
                        .user = nobody});
    const LinuxProcesses processes;
    EXPECT_EQ(processes.ownerUserID(other.pid()), nobody);
}

// A process table laid out by the test, for the lists /proc hands out rarely.
TEST(LinuxProcesses, ArgumentListsAreSplitAtNulBytesAndRefusedWhenOversized) {
    TemporaryFolder proc;
    const auto cmdline = [&](const std::string &pid, const std::string &bytes) {
        proc.write(pid + "/cmdline", bytes);
    };
    // The length is given because a plain literal would end at the first NUL. The five bytes a,
    // NUL, NUL, b, NUL make "a", "" and "b"; the last NUL closes "b" and doesn't open a fourth
    // argument.
    cmdline("10", std::string("a\0\0b\0", 5));
    cmdline("11", std::string("rewritten title", 15)); // no NUL at the end
    cmdline("12", "");
    cmdline("13", std::string(LinuxProcesses::maxArgumentBytes + 1, 'x'));
    // One byte over the limit: the list is refused whole, not cut short.
    cmdline("14", std::string(LinuxProcesses::maxArguments, '\0'));
    // Each NUL ends one empty argument, so this is exactly the permitted number and the next entry
    // is one too many.
    cmdline("15", std::string(LinuxProcesses::maxArguments + 1, '\0'));
    // None of these four names may be listed: not a number, a leading zero, a value beyond 32
    // bits, and digits followed by a letter.
    proc.folder("self");
    proc.folder("012");
    proc.folder("99999999999");
    proc.folder("3x");

    const LinuxProcesses processes(proc.path());
    // Compared without sorting first, so the ids must come back in ascending order, whatever order
    // the folder is read in.
    EXPECT_EQ(processes.processIDs(), (std::vector<std::int32_t>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(processes.arguments(10), (Arguments{"a", "", "b"}));
    EXPECT_EQ(processes.arguments(11), (Arguments{"rewritten title"}));
    EXPECT_EQ(processes.arguments(12), std::nullopt);
    EXPECT_EQ(processes.arguments(13), std::nullopt);
    ASSERT_TRUE(processes.arguments(14).has_value());
    EXPECT_EQ(processes.arguments(14)->size(), LinuxProcesses::maxArguments);
    EXPECT_EQ(processes.arguments(15), std::nullopt);
    EXPECT_EQ(processes.arguments(16), std::nullopt);
    // Entry 10 has a cmdline but no exe link; one missing detail doesn't affect the others.
    EXPECT_EQ(processes.executable(10), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
