// The executable the build leaves beside the bundle behaves as the bundle's own: started bare, it
// shows a page with the bundle's texts, word for word as Moorlane.app/Contents/MacOS/moorlane
// does, and says nothing about missing texts; a copy that has no bundle beside it says so in one
// line.
#include "tests/control/cli/RadozovCommand.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr const char *missingTexts = "no text tables in";

class BareExecutable : public testing::RadozovCommand {
  public:
    // A new user's home and the standard simulated desktop.
    void SetUp() override { temp.folder("home"); }

    // The texts of the page's first render as the program serves it: the markup's text between
    // its tags, in order. The program is ended afterwards; its log is left in `log`.
    std::vector<std::string> pageTexts(const std::string &executable, const std::string &page) {
        program = executable;
        int ends[2];
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
        const Path errFile = temp.path() / "look-err.txt";
        const pid_t pid = start({"--look", page}, {}, errFile,
                                {{"MOORLANE_TEST_DISPLAY_QUIET_SECONDS", "0.2"}}, ends[1]);
        close(ends[1]);
        const std::string address = readLine(ends[0]);
        close(ends[0]);
        std::string markup;
        const std::string prefix = "look: http://127.0.0.1:";
        if (address.starts_with(prefix)) {
            const std::string rest = address.substr(prefix.size());
            const int port = std::stoi(rest.substr(0, rest.find('/')));
            const std::string token = rest.substr(rest.find("?t=") + 3);
            markup = firstRender(port, token);
        } else {
            ADD_FAILURE() << "no look line: " << address;
        }
        kill(pid, SIGTERM);
        EXPECT_EQ(exitCodeOf(pid), 0);
        log = testing::contentsOf(errFile);
        return textsOf(markup);
    }

    std::string log;

  private:
    // One line of the program's standard output, waiting at most 60 s.
    static std::string readLine(int fd) {
        std::string line;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < giveUp) {
            pollfd watched{fd, POLLIN, 0};
            if (poll(&watched, 1, 1000) <= 0) {
                continue;
            }
            char chunk[256];
            const ssize_t got = read(fd, chunk, sizeof chunk);
            if (got <= 0) {
                break;
            }
            line.append(chunk, static_cast<std::size_t>(got));
        }
        return line.substr(0, line.find('\n'));
    }

    // The markup of the first render event the page's stream sends.
    static std::string firstRender(int port, const std::string &token) {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        const std::string request = "GET /events?t=" + token +
                                    " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                    "\r\n\r\n";
        EXPECT_EQ(send(socket, request.data(), request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size()));
        std::string stream;
        const std::string event = "event: render\ndata: ";
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::size_t at = std::string::npos;
        while (std::chrono::steady_clock::now() < giveUp) {
            at = stream.find(event);
            if (at != std::string::npos && stream.find("\n\n", at) != std::string::npos) {
                break;
            }
            pollfd watched{socket, POLLIN, 0};
            if (poll(&watched, 1, 1000) <= 0) {
                continue;
            }
            char chunk[65536];
            const ssize_t got = recv(socket, chunk, sizeof chunk, 0);
            if (got <= 0) {
                break;
            }
            stream.append(chunk, static_cast<std::size_t>(got));
        }
        close(socket);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no render: " << stream;
            return {};
        }
        const std::size_t start = at + event.size();
        const auto data =
            nlohmann::json::parse(stream.substr(start, stream.find("\n\n", at) - start));
        return data.at("html").get<std::string>();
    }

    static std::vector<std::string> textsOf(const std::string &markup) {
        std::vector<std::string> texts;
        std::size_t at = 0;
        while ((at = markup.find('>', at)) != std::string::npos) {
            const std::size_t end = markup.find('<', at);
            std::string text = markup.substr(at + 1, end - at - 1);
            const std::size_t first = text.find_first_not_of(" \n\t");
            if (first != std::string::npos) {
                texts.push_back(text.substr(first, text.find_last_not_of(" \n\t") - first + 1));
            }
            if (end == std::string::npos) {
                break;
            }
            at = end;
        }
        return texts;
    }
};

TEST_F(BareExecutable, ShowsThePageWithTheBundlesTextsAsTheBundlesExecutableDoes) {
    const std::string bundled = testing::builtBeside("Moorlane.app/Contents/MacOS/moorlane");
    const std::vector<std::string> fromBundle = pageTexts(bundled, "windows");
    EXPECT_EQ(log.find(missingTexts), std::string::npos) << log;
    const auto has = [](const std::vector<std::string> &texts, const std::string &text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    ASSERT_TRUE(has(fromBundle, "Clear Shortcut")) << ::testing::PrintToString(fromBundle);
    EXPECT_FALSE(has(fromBundle, "WindowShortcutClear"));

    const std::vector<std::string> fromBare =
        pageTexts(testing::builtBeside("moorlane"), "windows");
    EXPECT_EQ(fromBare, fromBundle);
    EXPECT_EQ(log.find(missingTexts), std::string::npos) << log;

    // A copy with no bundle beside it shows keys, and says once why.
    const Path alone = temp.path() / "alone" / "moorlane";
    std::filesystem::create_directories(alone.parent_path());
    std::filesystem::copy_file(testing::builtBeside("moorlane"), alone);
    for (const char *module : {"moorlane-drawing.so"}) {
        std::filesystem::copy_file(testing::builtBeside(module), alone.parent_path() / module);
    }
    const std::vector<std::string> keys = pageTexts(alone.native(), "windows");
    EXPECT_TRUE(has(keys, "WindowShortcutClear")) << ::testing::PrintToString(keys);
    const std::string line = std::string("Moorlane: ") + missingTexts + " " +
                             (alone.parent_path() / "Contents/Resources").native() +
                             ": the views show their keys\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(missingTexts), log.rfind(missingTexts)) << log;
}

// A page that is not there is refused on standard error, with the pages there are.
TEST_F(BareExecutable, AnUnknownPageListsThePagesOnStandardError) {
    program = testing::builtBeside("moorlane");
    const testing::Outcome refused = run({"--look", "no-such-page"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_TRUE(refused.err.starts_with("moorlane: There is no page \"no-such-page\". Pages: "))
        << refused.err;
    EXPECT_NE(refused.err.find(" windows "), std::string::npos) << refused.err;
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
