// A radozov call maps none of the libraries that only the application loads: Cairo and Pango
// (with fontconfig and HarfBuzz) for drawing, libxml2 for the legal documents, ICU for locale
// data, GLib, which they bring, and, when they come, HTTP, sound and GIO. A call then starts as
// fast as the control command alone.
#include "tests/control/cli/RadozovCommand.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The names of the libraries kept out, as their files begin.
constexpr const char *librariesKeptOut[] = {
    "libcairo",    "libpango",       "libfontconfig", "libharfbuzz", "libxml2",
    "libglib-2.0", "libgobject-2.0", "libicuuc",      "libicui18n",  "libicudata",
    "libcurl",     "libpulse",       "libgio-2.0"};

class RadozovLibraries : public testing::RadozovCommand {
  protected:
    // The libraries kept out that a running `radozov mcp` maps. The server stays up while its
    // input is open: its maps are read after it has answered once, so loading has finished.
    std::set<std::string> mappedLibrariesKeptOut(const std::map<std::string, std::string> &extra) {
        int ends[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        const pid_t server = start({"mcp"}, {}, temp.path() / "err.txt", extra, ends[1], ends[1]);
        close(ends[1]);
        EXPECT_GT(server, 0);
        const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})"
                                 "\n";
        EXPECT_EQ(::send(ends[0], ping.data(), ping.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(ping.size()));
        char answer[256];
        EXPECT_GT(::recv(ends[0], answer, sizeof answer, 0), 0);

        std::ifstream maps("/proc/" + std::to_string(server) + "/maps");
        std::set<std::string> mapped;
        std::size_t lines = 0;
        for (std::string line; std::getline(maps, line); ++lines) {
            const std::string file = line.substr(line.rfind('/') + 1);
            for (const char *library : librariesKeptOut) {
                if (file.starts_with(library)) {
                    mapped.insert(library);
                }
            }
        }
        close(ends[0]);
        exitCodeOf(server);
        EXPECT_GT(lines, 0U);
        return mapped;
    }
};

TEST_F(RadozovLibraries, ARunningCallMapsNoneOfTheLibrariesOnlyTheApplicationLoads) {
    EXPECT_EQ(mappedLibrariesKeptOut({}), std::set<std::string>{});

    // The same reading finds them where they are mapped: each name matches its library's file.
    const std::map<std::string, std::string> preloaded{
        {"LD_PRELOAD", "libxml2.so.2:libgobject-2.0.so.0:libharfbuzz.so.0"},
        // Under AddressSanitizer its runtime must otherwise come first.
        {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}};
    // What they bring in turn (ICU under libxml2, on some systems) is found too.
    const std::set<std::string> found = mappedLibrariesKeptOut(preloaded);
    for (const char *library : {"libglib-2.0", "libgobject-2.0", "libharfbuzz", "libxml2"}) {
        EXPECT_TRUE(found.contains(library)) << library;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
