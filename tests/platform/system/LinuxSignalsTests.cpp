// The termination signals for real: a probe process blocks them, takes them over on the real main
// loop and is sent them with kill.
#include "tests/platform/BuiltBeside.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char **environ;

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// The probe started in one mode, its standard output read line by line with a bound on each wait.
class SignalProbe {
  public:
    explicit SignalProbe(const std::string &mode) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe2 failed");
        }
        output_ = ends[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        std::string program = moorlane::testing::builtBeside("moorlane_platform_probe");
        std::string name = "probe";
        std::string word = mode;
        char *argv[] = {name.data(), word.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
    }
    ~SignalProbe() {
        close(output_);
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    SignalProbe(const SignalProbe &) = delete;
    SignalProbe &operator=(const SignalProbe &) = delete;

    pid_t pid() const { return pid_; }

    // The next line, or "(nothing)" when none came within ten seconds.
    std::string line() {
        while (true) {
            const std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            pollfd ready{output_, POLLIN, 0};
            if (poll(&ready, 1, 10'000) <= 0) {
                return "(nothing)";
            }
            char bytes[256];
            const ssize_t got = read(output_, bytes, sizeof bytes);
            if (got <= 0) {
                return "(nothing)";
            }
            buffer_.append(bytes, static_cast<std::size_t>(got));
        }
    }

    // The exit status, or -1 when the probe did not exit by itself within ten seconds.
    int exitStatus() {
        const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
        pollfd ended{handle, POLLIN, 0};
        const bool done = handle >= 0 && poll(&ended, 1, 10'000) == 1;
        if (handle >= 0) {
            close(handle);
        }
        int status = 0;
        if (!done || waitpid(pid_, &status, 0) != pid_) {
            return -1;
        }
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string buffer_;
    bool reaped_ = false;
};

TEST(LinuxSignals, EachSignalReachesTheMainLoopRepeatedOnesToo) {
    SignalProbe probe("signals");
    ASSERT_GT(probe.pid(), 0);
    ASSERT_EQ(probe.line(), "ready");
    const int sent[] = {SIGTERM, SIGINT, SIGHUP, SIGTERM};
    for (const int signal : sent) {
        // One at a time: two of a kind sent before the loop reads may arrive as one.
        ASSERT_EQ(kill(probe.pid(), signal), 0);
        EXPECT_EQ(probe.line(), std::to_string(signal));
    }
    EXPECT_EQ(probe.exitStatus(), 0);
}

TEST(LinuxSignals, TheWatchdogEndsAProcessWhoseMainThreadIsStuck) {
    SignalProbe probe("hang");
    ASSERT_GT(probe.pid(), 0);
    ASSERT_EQ(probe.line(), "ready");
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(probe.pid(), SIGTERM), 0);
    EXPECT_EQ(probe.line(), "15");
    // The first arming (0.5 s, status 0) holds; the second (30 s, status 3) changes nothing.
    EXPECT_EQ(probe.exitStatus(), 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - sent;
    EXPECT_GE(took.count(), 0.5);
    EXPECT_LT(took.count(), 10.0);
}

// The first signal arms the watchdog where it is read: a main thread that never returns to its
// loop (never hears of the signal) is ended on time all the same.
TEST(LinuxSignals, TheFirstSignalArmsTheWatchdogWithoutTheMainThread) {
    SignalProbe probe("busy");
    ASSERT_GT(probe.pid(), 0);
    ASSERT_EQ(probe.line(), "ready");
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(probe.pid(), SIGTERM), 0);
    EXPECT_EQ(probe.exitStatus(), 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - sent;
    EXPECT_GE(took.count(), 0.5);
    EXPECT_LT(took.count(), 10.0);
    EXPECT_EQ(probe.line(), "(nothing)") << "the main loop never ran the handler";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
