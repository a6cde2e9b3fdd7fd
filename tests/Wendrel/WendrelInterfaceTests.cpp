/*
 * Runs the built plug-in in a process of its own and compares the lines the driver prints. Each
 * test lays out an application folder with DriverBundle, passes settings and commands as
 * arguments, and gets the exit code and output back as a DriverRun. Where the network matters, a
 * loopback TLS server hands out a manifest signed by a key of the test, and the driver's arguments
 * lead the plug-in to that server. One test leaves that route out and goes through ConnectProxy
 * instead, to see what the environment alone can change.
 */
#include "tests/Wendrel/WendrelTestKit.h"
#include "tests/platform/BuiltBeside.h"
#include "tests/platform/TemporaryFolder.h"
#include "tests/platform/net/LoopbackTlsServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

// POSIX leaves the declaration of environ to the program that uses it.
extern char **environ;

namespace moorlane::wendrel {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::LoopbackTlsServer;
using testing::TestSigner;

// The status stays -1 when the driver could not be started or did not exit normally, so it cannot
// be mistaken for one of its exit codes.
struct DriverRun {
    int status = -1;
    std::vector<std::string> lines;

    // Sorted, because checks that run at once may be answered in any order. The number after
    // "reply" then puts the lines in the order of the checks, as long as it has one digit.
    std::vector<std::string> starting(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const std::string &line : lines) {
            if (line.starts_with(prefix)) {
                found.push_back(line);
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }
};

// The driver as the executable of a bundle of the test's own, whose Info the plug-in reads.
class DriverBundle {
  public:
    // The file is copied, not linked, so the running executable's own path lies inside the bundle.
    // The copy throws if the target exists, so a folder can hold one bundle. The temporary stream
    // closes at the end of its statement, so the Info is on disk before any run.
    DriverBundle(const platform::TemporaryFolder &folder, const nlohmann::json &info)
        : executable_((folder.path() / "Moorlane.app/Contents/MacOS/moorlane").string()) {
        std::filesystem::create_directories(folder.path() / "Moorlane.app/Contents/MacOS");
        std::filesystem::copy_file(testing::builtBeside("moorlane_wendrel_driver"), executable_);
        std::ofstream(folder.path() / "Moorlane.app/Contents/Info.json") << info.dump();
    }

    // Runs the driver with the environment of the test, less any proxy, plus `extra`.
    DriverRun run(const std::vector<std::string> &arguments,
                  const std::vector<std::string> &extra = {}) const {
        std::vector<std::string> all = {executable_, testing::builtBeside("WendrelTest.so")};
        all.insert(all.end(), arguments.begin(), arguments.end());
        // The pointers lead into the strings of all, which must not change until the driver has
        // been spawned. The same holds for envp and environment below.
        std::vector<char *> argv;
        for (std::string &argument : all) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> environment;
        for (char **entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            std::string name = text.substr(0, text.find('='));
            // Lower-casing catches both spellings: "HTTPS_PROXY=x" gives the name "https_proxy"
            // and is left out, as is "no_proxy".
            std::transform(name.begin(), name.end(), name.begin(), ::tolower);
            if (!name.ends_with("_proxy")) {
                environment.push_back(text);
            }
        }
        // Added after the filter, so a test can still name a proxy of its own.
        environment.insert(environment.end(), extra.begin(), extra.end());
        std::vector<char *> envp;
        for (std::string &entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);

        int output[2];
        // With O_CLOEXEC the child keeps neither end of the pipe; the copy that dup2 makes as its
        // stdout does not carry the flag and stays open. The driver's stderr is not captured.
        EXPECT_EQ(pipe2(output, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        pid_t pid = 0;
        DriverRun result;
        const int spawned =
            posix_spawn(&pid, executable_.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // The parent must close its own writing end, or the read loop below would never see the
        // end of the output.
        close(output[1]);
        EXPECT_EQ(spawned, 0);
        std::string text;
        char buffer[4096];
        ssize_t count = 0;
        // Reads to the end before waiting for the child. The other way round, a driver that filled
        // the pipe would block in its write while the test waited for its exit.
        while ((count = read(output[0], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(count));
        }
        close(output[0]);
        int status = 0;
        if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            result.status = WEXITSTATUS(status);
        }
        std::size_t start = 0;
        // Splits at each newline; text after the last one is dropped.
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            result.lines.push_back(text.substr(start, end - start));
        }
        return result;
    }

  private:
    std::string executable_;
};

const nlohmann::json configuredInfo = {{"CFBundleExecutable", "moorlane"},
                                       {"MoorlaneUpdateHost", "updates.example"},
                                       {"MoorlaneUpdatePath", "/moorlane/manifest.txt"}};

// The lines are compared in their order: class, describe and busy print while the driver goes
// through its commands, but the reply comes only once the queue runs, so it follows "installer"
// although its check was given first. A valid build number does not help without a configured
// host. Three blocks are counted, because "class" gives none.
TEST(WendrelInterface, ShowsItsClassAndDescribesAnUnconfiguredApplication) {
    platform::TemporaryFolder folder;
    const DriverBundle bundle(folder, {{"CFBundleExecutable", "moorlane"}});
    const DriverRun run = bundle.run({"class", "describe", "check={\"currentBuild\":120}", "busy"});
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> expected = {
        "class WendrelMain NSObject abi=1 describe=1 checkWithRequest:completion:=1 "
        "installUpdates=1 installUpdatesWithCompletion:=1 configureAutomaticChecks:=1 "
        "configureAutomaticUpdates:=1 observePendingUpdate:=1 unknown:=0",
        R"(describe {"configured":false,"userAgent":"Moorlane-UpdateCheck\/1"})",
        R"(installer {"outcome":"invalid","reason":"busy"})",
        R"(reply 0 main=1 later=1 {"outcome":"invalid","reason":"notConfigured",)"
        R"("userAgent":"Moorlane-UpdateCheck\/1"})",
        "blocks given=3 called=3 released=3",
    };
    EXPECT_EQ(run.lines, expected);
}

// Four blocks are given: one for describe, two observers and one check. Only describe and the
// check are called, hence called=2 with released=4. The request "[]" is valid JSON but no object,
// so it is answered with ownBuild.
TEST(WendrelInterface, ReadsTheApplicationsInfoAndReleasesEveryBlockOnce) {
    platform::TemporaryFolder folder;
    const DriverBundle bundle(folder, configuredInfo);
    const DriverRun run = bundle.run({"describe", "pending", "check=[]"});
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> expected = {
        R"(describe {"configured":true,"host":"updates.example","installer":false,)"
        R"("userAgent":"Moorlane-UpdateCheck\/1"})",
        R"(reply 0 main=1 later=1 {"host":"updates.example","outcome":"invalid",)"
        R"("reason":"ownBuild","userAgent":"Moorlane-UpdateCheck\/1"})",
        "blocks given=4 called=2 released=4",
    };
    EXPECT_EQ(run.lines, expected);
}

// The manifest offers build 140, so 120 and 139 are told of an update and 140 is up to date. The
// build 1.0 is refused because it is not written as an integer. Only the first check asks for
// German notes.
TEST(WendrelInterface, RunsSeveralChecksAtOnceAndAnswersEachLaterOnTheMainQueue) {
    platform::TemporaryFolder folder;
    LoopbackTlsServer server(folder.path(), {.host = "updates.example"});
    TestSigner signer;
    // The default reply serves every request, so the checks can reach the server in any order.
    server.setDefaultReply({.pieces = {signer.signedFile(testing::validManifestBody().dump())}});
    const DriverBundle bundle(folder, configuredInfo);
    const DriverRun run = bundle.run(
        {"key=" + signer.publicKeyText(), "ca=" + server.caFile(),
         "port=" + std::to_string(server.port()),
         "check={\"currentBuild\":120,\"language\":\"de\"}", "check={\"currentBuild\":140}",
         "check={\"currentBuild\":1.0}", "check={\"currentBuild\":139}"});
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> expected = {
        R"(reply 0 main=1 later=1 {"build":140,)"
        R"("download":"https:\/\/updates.example\/moorlane\/Moorlane-1.4.0.zip",)"
        R"("host":"updates.example","minimumSystemVersion":"13.0","notes":"Korrekturen.",)"
        R"("outcome":"available","userAgent":"Moorlane-UpdateCheck\/1","version":"1.4.0"})",
        R"(reply 1 main=1 later=1 {"host":"updates.example","outcome":"upToDate",)"
        R"("userAgent":"Moorlane-UpdateCheck\/1"})",
        R"(reply 2 main=1 later=1 {"host":"updates.example","outcome":"invalid",)"
        R"("reason":"ownBuild","userAgent":"Moorlane-UpdateCheck\/1"})",
        R"(reply 3 main=1 later=1 {"build":140,)"
        R"("download":"https:\/\/updates.example\/moorlane\/Moorlane-1.4.0.zip",)"
        R"("host":"updates.example","minimumSystemVersion":"13.0","notes":"Fixes.",)"
        R"("outcome":"available","userAgent":"Moorlane-UpdateCheck\/1","version":"1.4.0"})",
    };
    EXPECT_EQ(run.starting("reply "), expected);
    // The totals are the last line the driver prints, after all replies, so they need no sorting.
    EXPECT_EQ(run.lines.back(), "blocks given=4 called=4 released=4");
    // Three and not four: the check with build 1.0 is refused without a request. The other three
    // each open their own connection.
    EXPECT_EQ(server.requestCount(), 3U);
    EXPECT_EQ(server.connectionCount(), 3U);
}

// The same server and manifest as above, but without key=, so the driver passes a null key and the
// plug-in keeps its own. The signature of the test's key then does not hold, although host,
// certificate and file are as in the test before.
TEST(WendrelInterface, TheBuiltInKeyFailsEveryConfiguredCheckClosed) {
    platform::TemporaryFolder folder;
    LoopbackTlsServer server(folder.path(), {.host = "updates.example"});
    TestSigner signer;
    server.setDefaultReply({.pieces = {signer.signedFile(testing::validManifestBody().dump())}});
    const DriverBundle bundle(folder, configuredInfo);
    const DriverRun run =
        bundle.run({"ca=" + server.caFile(), "port=" + std::to_string(server.port()),
                    "check={\"currentBuild\":120}"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.starting("reply "),
              std::vector<std::string>{R"(reply 0 main=1 later=1 {"host":"updates.example",)"
                                       R"("outcome":"invalid","reason":"signature",)"
                                       R"("userAgent":"Moorlane-UpdateCheck\/1"})"});
}

// A proxy for CONNECT requests to the loopback HTTPS server, which records what it was asked.
class ConnectProxy {
  public:
    // Every tunnel leads to target on the loopback address, whatever host the CONNECT line names;
    // that is how updates.example:443 ends at the test's server.
    explicit ConnectProxy(std::uint16_t target)
        : server_(platform::LoopbackServer::start(
              [this, target](int client) { serve(client, target); })) {}
    std::uint16_t port() const { return server_->port(); }
    // Returns a copy taken under the lock, because serve adds to the list while connections come
    // in.
    std::vector<std::string> asked() {
        const std::lock_guard lock(mutex_);
        return asked_;
    }

  private:
    void serve(int client, std::uint16_t target) {
        std::string head;
        char c = 0;
        // Read byte by byte, so nothing after the blank line is taken from the socket; bytes of
        // the TLS handshake swallowed here would be missing from the tunnel.
        while (head.find("\r\n\r\n") == std::string::npos && read(client, &c, 1) == 1) {
            head += c;
        }
        {
            const std::lock_guard lock(mutex_);
            // Only the request line is kept, without its line end. If the client left before
            // sending one, whatever did arrive is kept whole.
            asked_.push_back(head.substr(0, head.find("\r\n")));
        }
        const int upstream = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(target);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(upstream, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            close(upstream);
            return;
        }
        const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
        if (write(client, established.data(), established.size()) < 0) {
            close(upstream);
            return;
        }
        // From here on bytes are passed on unread in both directions. The tunnel ends when either
        // side closes, when a write fails or after 30 seconds of silence.
        pollfd ends[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
        char buffer[16384];
        while (poll(ends, 2, 30000) > 0) {
            // Index 0 is the client and 1 the server, so 1 - from is the other end. When both are
            // ready the client goes first, and the server's bytes wait for the next round.
            const int from = (ends[0].revents & (POLLIN | POLLHUP)) != 0 ? 0 : 1;
            const ssize_t count = read(ends[from].fd, buffer, sizeof buffer);
            if (count <= 0 ||
                write(ends[1 - from].fd, buffer, static_cast<std::size_t>(count)) <= 0) {
                break;
            }
        }
        close(upstream);
    }

    // server_ is declared last, so it starts after the mutex and the list exist and is destroyed
    // before them; its handler uses both.
    std::mutex mutex_;
    std::vector<std::string> asked_;
    std::unique_ptr<platform::LoopbackServer> server_;
};

// The key is given, so a signature could not be the reason for a refusal, but ca= and port= are
// missing. The test's certificate is offered through environment variables alone, and the check
// must still end with "tls".
TEST(WendrelInterface, NoEnvironmentMakesTheTestAuthorityTrustedWithoutATestRoute) {
    platform::TemporaryFolder folder;
    LoopbackTlsServer server(folder.path(), {.host = "updates.example"});
    TestSigner signer;
    server.setDefaultReply({.pieces = {signer.signedFile(testing::validManifestBody().dump())}});
    ConnectProxy proxy(server.port());
    std::filesystem::create_directories(folder.path() / "certificates");
    std::filesystem::copy_file(server.caFile(), folder.path() / "certificates/test.pem");
    const DriverBundle bundle(folder, configuredInfo);
    const std::string proxyAddress = "http://127.0.0.1:" + std::to_string(proxy.port());
    const DriverRun run =
        bundle.run({"key=" + signer.publicKeyText(), "check={\"currentBuild\":120}"},
                   {"https_proxy=" + proxyAddress, "HTTPS_PROXY=" + proxyAddress,
                    "SSL_CERT_FILE=" + server.caFile(),
                    "SSL_CERT_DIR=" + (folder.path() / "certificates").string(),
                    "CURL_CA_BUNDLE=" + server.caFile()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.starting("reply "),
              std::vector<std::string>{R"(reply 0 main=1 later=1 {"host":"updates.example",)"
                                       R"("outcome":"invalid","reason":"tls",)"
                                       R"("userAgent":"Moorlane-UpdateCheck\/1"})"});
    // The proxy named in the environment was used; the server's certificate still was refused.
    EXPECT_EQ(proxy.asked(), std::vector<std::string>{"CONNECT updates.example:443 HTTP/1.1"});
    // The tunnel did reach the server, but no HTTP request was read from it: the check stopped at
    // the certificate.
    EXPECT_EQ(server.requestCount(), 0U);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::wendrel
