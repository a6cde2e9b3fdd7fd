// The assembled application bundle and the two ways "radozov mcp" runs: through the radozov link
// as a plain server (what ./scripts/run mcp runs), and as the bundle's main executable, where the
// server runs on a thread of its own beside the main thread.
#include "control/cli/DockControlMain.h"
#include "control/store/SystemEnvironment.h"
#include "tests/control/cli/RadozovCommand.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <filesystem>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

std::string bundlePath(std::string_view inside) {
    return testing::builtBeside("Moorlane.app/" + std::string(inside));
}

class RadozovBundle : public testing::RadozovCommand {
  protected:
    // Starts "<program> mcp", initializes and gives the number of the server's threads then;
    // then ends the input and gives the exit code in `status`.
    std::size_t threadsWhileServing(int &status) {
        int ends[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        const pid_t server = start({"mcp"}, {}, temp.path() / "err.txt", {}, ends[1], ends[1]);
        close(ends[1]);
        const std::string hello =
            R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":)"
            R"("2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})"
            "\n";
        EXPECT_EQ(::send(ends[0], hello.data(), hello.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(hello.size()));
        std::string received;
        char buffer[4096];
        while (received.find('\n') == std::string::npos) {
            const ssize_t n = ::recv(ends[0], buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            received.append(buffer, static_cast<std::size_t>(n));
        }
        EXPECT_NE(received.find(R"("serverInfo":{"name":"moorlane")"), std::string::npos)
            << received << testing::contentsOf(temp.path() / "err.txt");
        std::size_t threads = 0;
        for ([[maybe_unused]] const auto &task :
             std::filesystem::directory_iterator("/proc/" + std::to_string(server) + "/task")) {
            ++threads;
        }
        ::shutdown(ends[0], SHUT_WR);
        status = exitCodeOf(server);
        close(ends[0]);
        return threads;
    }
};

TEST_F(RadozovBundle, TheBundleCarriesTheProgramsNameAndVersion) {
    const JSONValue info = JSONValue::parse(testing::contentsOf(bundlePath("Contents/Info.json")));
    ASSERT_NE(info["CFBundleExecutable"], nullptr);
    // The name the control command looks for to tell whether the application runs.
    EXPECT_EQ(*info["CFBundleExecutable"]->stringValue(), SystemEnvironment::executableName);
    EXPECT_TRUE(std::filesystem::is_regular_file(
        bundlePath("Contents/MacOS/" + std::string(SystemEnvironment::executableName))));
    ASSERT_NE(info["CFBundleShortVersionString"], nullptr);
    EXPECT_EQ(*info["CFBundleShortVersionString"]->stringValue(), DockControlMain::version());
    for (const char *key : {"CFBundleVersion", "CFBundleIdentifier", "MoorlaneChannel"}) {
        EXPECT_NE(info[key], nullptr) << key;
    }

    // The bundle's executable is the same program: it answers as radozov does.
    program = bundlePath("Contents/MacOS/moorlane");
    const testing::Outcome version = run({"version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_NE(version.out.find(DockControlMain::version()), std::string::npos) << version.out;
}

TEST_F(RadozovBundle, McpRunsPlainThroughTheLinkAndHostedAsTheBundlesExecutable) {
    int status = -1;
    EXPECT_EQ(threadsWhileServing(status), 1u);
    EXPECT_EQ(status, 0);

    program = bundlePath("Contents/MacOS/moorlane");
    status = -1;
    // The main thread waits as the application's would; the server has a thread of its own.
    EXPECT_EQ(threadsWhileServing(status), 2u);
    EXPECT_EQ(status, 0);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
