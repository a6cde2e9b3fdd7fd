// Starting processes for real, and reading when they started.
#include "platform/linux/LinuxProcesses.h"
#include "tests/platform/BuiltBeside.h"

#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

std::string procFileOf(std::int32_t pid, const std::string &name) {
    return contentsOf(Path("/proc") / std::to_string(pid) / name);
}

// Waits (bounded) until /proc shows the arguments the child was started with: the spawn returns
// before the kernel has put the new program's arguments in place.
void waitForArguments(std::int32_t pid, const std::vector<std::string> &arguments) {
    std::string expected;
    for (const std::string &argument : arguments) {
        expected += argument;
        expected.push_back('\0');
    }
    for (int attempt = 0; attempt < 5000 && procFileOf(pid, "cmdline") != expected; ++attempt) {
        usleep(1000);
    }
}

// Waits (bounded) until the probe sits in pause(): past the start of its runtime, which may open
// files of its own for a moment.
void waitUntilPaused(std::int32_t pid) {
    const std::string paused = std::to_string(SYS_pause) + " ";
    for (int attempt = 0; attempt < 5000 && !procFileOf(pid, "syscall").starts_with(paused);
         ++attempt) {
        usleep(1000);
    }
}

// The line of /proc/<pid>/status that starts with the key, without it.
std::string statusLine(std::int32_t pid, const std::string &key) {
    const std::string status = procFileOf(pid, "status");
    const std::size_t at = status.find("\n" + key + ":");
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t start = status.find_first_not_of(" \t", at + key.size() + 2);
    return status.substr(start, status.find('\n', start) - start);
}

// Blocks SIGTERM in the test's thread for one scope, as the application blocks it everywhere.
class BlockedTerm {
  public:
    BlockedTerm() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~BlockedTerm() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

  private:
    sigset_t previous_;
};

TEST(LinuxSpawn, AChildStartsWithoutAShellWithItsArgumentsAndNothingInherited) {
    LinuxProcesses processes;
    const std::vector<std::string> arguments{"probe",     "wait",           "",
                                             "two words", "\xff\x80 bytes", "(paren) $HOME"};
    // A descriptor left inheritable by someone, and a blocked signal: neither reaches the child.
    const int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    std::int32_t pid = 0;
    {
        BlockedTerm blocked;
        const auto spawned = processes.spawnDetached(
            moorlane::testing::builtBeside("moorlane_platform_probe"), arguments);
        ASSERT_TRUE(spawned.ok()) << spawned.error().text;
        pid = *spawned;
    }
    close(leaked);
    waitForArguments(pid, arguments);
    waitUntilPaused(pid);

    auto expected = arguments;
    expected[4] = "\xef\xbf\xbd\xef\xbf\xbd bytes"; // outside text is made valid UTF-8
    EXPECT_EQ(processes.arguments(pid), expected);
    // The program itself, not a shell that started it.
    EXPECT_EQ(processes.executable(pid),
              Path(moorlane::testing::builtBeside("moorlane_platform_probe")));
    std::string links;
    for (const std::string &fd : namesIn(Path("/proc") / std::to_string(pid) / "fd")) {
        links += fd + " -> " +
                 std::filesystem::read_symlink(Path("/proc") / std::to_string(pid) / "fd" / fd)
                     .native() +
                 "\n";
    }
    EXPECT_EQ(namesIn(Path("/proc") / std::to_string(pid) / "fd"),
              (std::vector<std::string>{"0", "1", "2"}))
        << links;
    EXPECT_EQ(contentsOf(Path("/proc") / std::to_string(pid) / "fd/0").size(), 0u);
    EXPECT_EQ(statusLine(pid, "SigBlk"), "0000000000000000");
    // No signal of the system's ignored (glibc's own two above 31 are its business).
    EXPECT_EQ(std::stoull(statusLine(pid, "SigIgn"), nullptr, 16) & 0x7fffffffu, 0u);
    // A session of its own.
    EXPECT_EQ(getsid(pid), pid);

    const auto started = processes.startTicks(pid);
    const auto ownStart = processes.startTicks(getpid());
    ASSERT_TRUE(started && ownStart);
    EXPECT_GE(*started, *ownStart);
    const auto wall = processes.startTime(pid);
    ASSERT_TRUE(wall.has_value());
    const double now = static_cast<double>(time(nullptr));
    EXPECT_GT(*wall, now - 600);
    EXPECT_LT(*wall, now + 2);

    EXPECT_TRUE(processes.isAlive(pid));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    // The ended child is reaped by the question, not left as a zombie that counts as alive.
    EXPECT_FALSE(processes.isAlive(pid));
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
}

TEST(LinuxSpawn, AProgramThatCannotStartIsAnError) {
    LinuxProcesses processes;
    const TemporaryFolder folder;
    const auto missing = processes.spawnDetached(folder / "none", {"none"});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_FALSE(
        processes.spawnDetached(moorlane::testing::builtBeside("moorlane_platform_probe"), {})
            .ok());
}

// The name in /proc/<pid>/stat is in parentheses and may hold spaces and parentheses itself.
TEST(LinuxSpawn, StartTicksAreTheTwentySecondFieldCountedFromTheLastParenthesis) {
    const TemporaryFolder proc;
    const std::string after = " S 1 1 1 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 ";
    const struct Case {
        std::string stat;
        std::optional<std::uint64_t> ticks;
    } cases[] = {
        {"42 (plain)" + after + "12345 1000 10 18446744073709551615", 12345},
        {"42 (a) b (c) d)" + after + "777 1000", 777},
        {"42 (new\nline)" + after + "5", 5},
        {"42 (cut)" + after, std::nullopt},
        {"42 no name at all", std::nullopt},
        {"42 (x)" + after + "-3 1", std::nullopt},
    };
    proc.write("stat", "cpu  1 2 3\nbtime 1767225600\nprocesses 9\n");
    const LinuxProcesses processes(proc.path());
    for (const Case &c : cases) {
        proc.write("42/stat", c.stat);
        EXPECT_EQ(processes.startTicks(42), c.ticks) << c.stat;
    }
    proc.write("42/stat", "42 (plain)" + after + "500 1000");
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    EXPECT_DOUBLE_EQ(*processes.startTime(42), 1767225600.0 + 500 / ticksPerSecond);
    EXPECT_EQ(processes.startTicks(43), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
