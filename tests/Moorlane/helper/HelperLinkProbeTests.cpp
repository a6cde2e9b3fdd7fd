// The link and the simulated helper as processes of their own, talking over a real socket.
#include "tests/platform/BuiltBeside.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char **environ;

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// A child with pipes for its standard input and output, read line by line.
class PipedChild {
  public:
    PipedChild(const std::vector<std::string> &arguments,
               const std::vector<std::string> &extraEnv) {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        std::vector<char *> argv;
        for (const std::string &argument : arguments) {
            argv.push_back(const_cast<char *>(argument.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<std::string> environment(extraEnv);
        for (char **entry = environ; *entry; ++entry) {
            environment.emplace_back(*entry);
        }
        std::vector<char *> envp;
        for (std::string &entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        const int failed =
            ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        if (failed != 0) {
            throw std::runtime_error("cannot start " + arguments[0]);
        }
        in_ = input[1];
        out_ = output[0];
    }
    ~PipedChild() {
        closeInput();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
    }

    void writeLine(const std::string &line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void closeInput() {
        if (in_ >= 0) {
            ::close(std::exchange(in_, -1));
        }
    }
    // The next line, or nothing when the child ended or said nothing for a long time (only a
    // machine that stopped takes this long).
    std::optional<std::string> readLine() {
        for (;;) {
            const std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            pollfd ready{out_, POLLIN, 0};
            if (::poll(&ready, 1, 60000) <= 0) {
                return std::nullopt;
            }
            char chunk[4096];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0) {
                return std::nullopt;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Lines up to and including the first that holds `text`.
    std::vector<std::string> readUntil(const std::string &text) {
        std::vector<std::string> lines;
        while (auto line = readLine()) {
            lines.push_back(*line);
            if (line->find(text) != std::string::npos) {
                return lines;
            }
        }
        ADD_FAILURE() << "never printed " << text;
        return lines;
    }
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
        }
    }
    pid_t pid() const { return pid_; }
    int wait() {
        if (pid_ <= 0) {
            return -1;
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffer_;
};

// Seconds of processor time the process has used, user and system.
double processorSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i >= 12) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

class HelperLinkProbeTest : public ::testing::Test {
  protected:
    platform::TemporaryFolder runtime;
    const std::string socketPath = (runtime.path() / "helper.sock").string();
    const std::string helperProgram = testing::builtBeside("moorlane-sim-helper");

    PipedChild probe() {
        return PipedChild({testing::builtBeside("helperlink-probe"), socketPath, helperProgram},
                          {"APP_SANDBOX_CONTAINER_ID=probe"});
    }
};

TEST_F(HelperLinkProbeTest, TheProbeConnectsAndListsWindowsThroughTheSimulatedHelper) {
    // The helper lists the described desktop's windows by their helper ID, not their number.
    runtime.write("desktop.json", R"({"applications": [{"pid": 501, "name": "Atlas"}],
        "windows": [{"number": 7, "pid": 501, "helperID": 77, "title": "Inbox",
                     "bounds": {"x": 10, "y": 20, "width": 300, "height": 200}},
                    {"number": 8, "pid": 502, "title": "Elsewhere"}]})");
    PipedChild helper(
        {helperProgram, socketPath, "--desktop", (runtime.path() / "desktop.json").string()}, {});
    ASSERT_EQ(helper.readLine(), "listening");
    PipedChild link = probe();
    EXPECT_EQ(link.readLine(), R"({"state":"absent"})");
    EXPECT_EQ(link.readLine(), R"({"state":"connected"})");
    link.writeLine(R"({"windows":{"pid":501}})");
    const auto reply = link.readUntil(R"("reply")");
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply.back(),
              R"({"reply":{"windows":{"_0":[{"frame":[[10.0,20.0],[300.0,200.0]],"id":77,)"
              R"("main":true,"minimized":false,"title":"Inbox","windowNumber":7}]}}})");
    helper.readUntil("received windows"); // after the link's own macOS Dock request
    link.closeInput();
    EXPECT_EQ(link.wait(), 0);
}

TEST_F(HelperLinkProbeTest, AHelperKilledMidRequestGivesOneNoReply) {
    PipedChild helper({helperProgram, socketPath, "--reply-delay", "600"}, {});
    ASSERT_EQ(helper.readLine(), "listening");
    PipedChild link = probe();
    link.readUntil(R"({"state":"connected"})");
    link.writeLine(R"({"windows":{"pid":501}})");
    helper.readUntil("received windows");
    helper.kill();
    const auto lines = link.readUntil(R"("reply")");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), R"({"reply":{"failed":{"_0":"noReply"}}})");
    link.closeInput();
    std::vector<std::string> rest;
    while (auto line = link.readLine()) {
        rest.push_back(*line);
    }
    for (const std::string &line : rest) {
        EXPECT_EQ(line.find("reply"), std::string::npos) << "a second reply: " << line;
    }
    EXPECT_EQ(link.wait(), 0);
}

// A helper that passes the peer checks and then spoils every connection: the link backs off
// (1, 2, 4 ... seconds) instead of reconnecting at once, so a few seconds see a few connections
// and the link's process stays idle.
TEST_F(HelperLinkProbeTest, AHelperThatKeepsHangingUpIsReachedOnlyAsOftenAsTheBackOffAllows) {
    constexpr double window = 4;
    // Connections can start at 0, 1, 3, 7 ... seconds; one more for the start's own timing.
    constexpr long bound = 3 + 1;
    for (const char *mode : {"cut", "refused"}) {
        SCOPED_TRACE(mode);
        PipedChild helper({helperProgram, socketPath, "--hang-up", mode}, {});
        ASSERT_EQ(helper.readLine(), "listening");
        PipedChild link = probe();
        ASSERT_EQ(link.readLine(), R"({"state":"absent"})");
        const double before = processorSeconds(link.pid());
        std::this_thread::sleep_for(std::chrono::duration<double>(window));
        const double used = processorSeconds(link.pid()) - before;
        helper.closeInput();
        const auto count = helper.readUntil("connections ");
        ASSERT_FALSE(count.empty());
        const long connections = std::stol(count.back().substr(std::strlen("connections ")));
        EXPECT_GE(connections, 2) << "the link says hello again after a hang-up";
        EXPECT_LE(connections, bound);
        EXPECT_LT(used, 0.1 * window) << "seconds of processor time in " << window << " s";
        EXPECT_EQ(helper.wait(), 0);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
