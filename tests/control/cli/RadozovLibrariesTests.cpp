// A radozov call maps none of the libraries that only the application needs: drawing (Cairo, Pango
// and what they bring), HTML parsing (libxml2), locale data (ICU), and, when they come, HTTP, sound
// and GIO. The application loads them apart, so that a call starts as fast as the control command
// alone.
#include "tests/control/cli/RadozovCommand.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <fstream>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class RadozovLibraries : public testing::RadozovCommand {};

TEST_F(RadozovLibraries, ARunningCallMapsNoneOfTheApplicationsLibraries) {
    // The MCP server stays up while its input is open: its maps are read while it runs, after
    // it has answered once, so loading has finished.
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const pid_t server = start({"mcp"}, {}, temp.path() / "err.txt", {}, ends[1], ends[1]);
    close(ends[1]);
    ASSERT_GT(server, 0);
    const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})"
                             "\n";
    ASSERT_EQ(::send(ends[0], ping.data(), ping.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(ping.size()));
    char answer[256];
    ASSERT_GT(::recv(ends[0], answer, sizeof answer, 0), 0);

    std::ifstream maps("/proc/" + std::to_string(server) + "/maps");
    std::string mapped;
    std::size_t lines = 0;
    for (std::string line; std::getline(maps, line); ++lines) {
        for (const char *library :
             {"libcairo", "libpango", "libfontconfig", "libharfbuzz", "libxml2", "libicuuc",
              "libicui18n", "libicudata", "libcurl", "libpulse", "libgio"}) {
            if (line.find(library) != std::string::npos) {
                mapped += line + "\n";
            }
        }
    }
    close(ends[0]);
    exitCodeOf(server);
    EXPECT_GT(lines, 0U);
    EXPECT_EQ(mapped, "");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
