#include "control/cli/MCPStdio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// A server over a fake operation that counts its calls; the transport's log is the server's.
struct Transport {
    std::vector<std::string> logLines;
    int calls = 0;
    MCPServer server{"1", RuntimeEnvironment::unrestricted(),
                     [this](const std::string &line) { logLines.push_back(line); },
                     [this](const std::string &name, const JSONObject &, const ArgumentTexts &) {
                         ++calls;
                         return ControlResult(name, "done", false);
                     }};

    // Feeds `input` through a pipe (in writes of at most `chunk` bytes, from another thread)
    // and collects what the transport writes; returns the transport's status in `status`.
    std::string run(const std::string &input, std::size_t limit = MCPStdio::maximumLineLength,
                    std::size_t chunk = 1 << 20, int *status = nullptr) {
        int in[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        const int out = ::memfd_create("mcp-out", MFD_CLOEXEC);
        EXPECT_GE(out, 0);
        std::thread writer([&] {
            for (std::size_t at = 0; at < input.size();) {
                const ssize_t n =
                    ::write(in[1], input.data() + at, std::min(chunk, input.size() - at));
                if (n <= 0) {
                    break;
                }
                at += static_cast<std::size_t>(n);
            }
            ::close(in[1]);
        });
        const int result = MCPStdio::run(
            server, in[0], out, [this](const std::string &line) { logLines.push_back(line); },
            limit);
        writer.join();
        ::close(in[0]);
        if (status) {
            *status = result;
        }
        return contents(out);
    }

    static std::string contents(int fd) {
        std::string text;
        ::lseek(fd, 0, SEEK_SET);
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return text;
    }
};

const std::string ping1 = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
const std::string pong1 = R"({"jsonrpc":"2.0","id":1,"result":{}})";
const std::string ping2 = R"({"jsonrpc":"2.0","id":2,"method":"ping"})";
const std::string pong2 = R"({"jsonrpc":"2.0","id":2,"result":{}})";

TEST(MCPStdioTests, LinesAreSplitCleanedAndAnsweredInOrder) {
    Transport transport;
    int status = -1;
    // Blank lines, a CR LF line, and a last line without a line feed, written a few bytes at a
    // time so that lines straddle reads.
    const std::string output = transport.run("\n  \t\n" + ping1 + "\r\n\n" + ping2,
                                             MCPStdio::maximumLineLength, 7, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, pong1 + "\n" + pong2 + "\n");
    EXPECT_TRUE(transport.logLines.empty());
}

TEST(MCPStdioTests, SubscriptionsAreClosedAtTheEndOfInput) {
    Transport transport;
    const std::string output = transport.run(
        R"({"jsonrpc":"2.0","id":"s","method":"subscriptions/listen","params":{"notifications":{},)"
        R"("_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
        R"("io.modelcontextprotocol/clientCapabilities":{}}}})"
        "\n");
    const std::size_t feed = output.find('\n');
    ASSERT_NE(feed, std::string::npos);
    EXPECT_NE(output.find("notifications/subscriptions/acknowledged"), std::string::npos);
    EXPECT_EQ(output.substr(feed + 1, 32), R"({"jsonrpc":"2.0","id":"s","resul)");
    EXPECT_EQ(output.back(), '\n');
}

TEST(MCPStdioTests, ABatchIsWrittenAsOneLineFollowedByItsOtherMessages) {
    Transport transport;
    const std::string output = transport.run(
        R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})"
        "\n[" +
        ping1 + R"(,{"jsonrpc":"2.0","method":"notifications/initialized"},)" + ping2 +
        R"(,{"jsonrpc":"2.0","id":"s","method":"subscriptions/listen","params":{"notifications":{},)"
        R"("_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
        R"("io.modelcontextprotocol/clientCapabilities":{}}}}])"
        "\n"
        R"([{"jsonrpc":"2.0","method":"notifications/initialized"}])"
        "\n");
    std::vector<std::string> lines;
    for (std::size_t at = 0, feed; (feed = output.find('\n', at)) != std::string::npos;
         at = feed + 1) {
        lines.push_back(output.substr(at, feed - at));
    }
    // The initialize result, the batch's answers, its acknowledgement and the subscription's
    // closing answer; the batch of a notification alone writes nothing.
    ASSERT_EQ(lines.size(), 4u) << output;
    EXPECT_EQ(lines[1], "[" + pong1 + "," + pong2 + "]");
    EXPECT_NE(lines[2].find("notifications/subscriptions/acknowledged"), std::string::npos);
    EXPECT_EQ(lines[3].substr(0, 26), R"({"jsonrpc":"2.0","id":"s",)");
}

TEST(MCPStdioTests, AnOverlongLineIsDroppedWithOneReply) {
    Transport transport;
    // 20 MiB inside one message, then a normal request.
    const std::string huge = "{\"x\":\"" + std::string(20971520, 'a') + "\"}";
    const std::string output = transport.run(huge + "\n" + ping1 + "\n");
    EXPECT_EQ(output,
              R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid Request: the message )"
              R"(is longer than 16777216 bytes."}})"
              "\n" +
                  pong1 + "\n");
    EXPECT_EQ(transport.logLines,
              std::vector<std::string>{"dropping a message longer than 16777216 bytes"});
}

TEST(MCPStdioTests, TheLimitIsTestedAfterEachBlockOnly) {
    // A 40-byte line under a 10-byte limit that ends in the block that carries it: served.
    Transport served;
    EXPECT_EQ(served.run(ping1 + "\n", 10), pong1 + "\n");
    EXPECT_TRUE(served.logLines.empty());

    // An unfinished over-long line at the end of input: discarded without a reply.
    Transport unfinished;
    EXPECT_EQ(unfinished.run(ping1 + "\n" + std::string(100, 'x'), 10), pong1 + "\n");
    EXPECT_EQ(unfinished.logLines,
              std::vector<std::string>{"dropping a message longer than 10 bytes"});
}

TEST(MCPStdioTests, AWriteFailureStopsAtOnceWithStatusZero) {
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);

    Transport transport;
    int in[2], out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ::close(out[0]); // the client went away
    const std::string input = ping1 + "\n" +
                              R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":)"
                              R"({"protocolVersion":"2025-11-25"}})" +
                              "\n" + ping2 + "\n";
    ASSERT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(in[1]);
    const int status = MCPStdio::run(
        transport.server, in[0], out[1],
        [&](const std::string &line) { transport.logLines.push_back(line); },
        MCPStdio::maximumLineLength);
    ::close(in[0]);
    ::close(out[1]);
    ASSERT_EQ(::sigaction(SIGPIPE, &previous, nullptr), 0);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(transport.logLines, std::vector<std::string>{"cannot write to the client (errno " +
                                                           std::to_string(EPIPE) + "); stopping"});
    // The line after the failed reply was never handled.
    EXPECT_FALSE(transport.server.legacyVersion().has_value());
}

TEST(MCPStdioTests, AReadFailureEndsReadingAndStillCloses) {
    Transport transport;
    int in[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    const int out = ::memfd_create("mcp-out", MFD_CLOEXEC);
    // Reading from the write end fails with EBADF.
    const int status = MCPStdio::run(
        transport.server, in[1], out,
        [&](const std::string &line) { transport.logLines.push_back(line); },
        MCPStdio::maximumLineLength);
    ::close(in[0]);
    ::close(in[1]);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Transport::contents(out), "");
    EXPECT_EQ(transport.logLines, std::vector<std::string>{"cannot read from the client (errno " +
                                                           std::to_string(EBADF) + "); stopping"});
}

std::atomic<int> interruptions{0};
void countInterruption(int) { interruptions.fetch_add(1); }

TEST(MCPStdioTests, InterruptedReadsAreRepeated) {
    // A handler without SA_RESTART, so a signal that lands in read() makes it fail with EINTR.
    struct sigaction count {
    }, previous{};
    count.sa_handler = countInterruption;
    ASSERT_EQ(::sigaction(SIGUSR1, &count, &previous), 0);
    interruptions = 0;

    Transport transport;
    int in[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    const int out = ::memfd_create("mcp-out", MFD_CLOEXEC);
    const pthread_t reader = ::pthread_self();
    std::thread client([&] {
        // Signals until a few were handled; the transport is blocked in read() for most of them.
        while (interruptions.load() < 100) {
            ::pthread_kill(reader, SIGUSR1);
            std::this_thread::yield();
        }
        const std::string input = ping1 + "\n";
        EXPECT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        ::close(in[1]);
    });
    const int status = MCPStdio::run(
        transport.server, in[0], out,
        [&](const std::string &line) { transport.logLines.push_back(line); },
        MCPStdio::maximumLineLength);
    client.join();
    ::close(in[0]);
    ASSERT_EQ(::sigaction(SIGUSR1, &previous, nullptr), 0);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(Transport::contents(out), pong1 + "\n");
    EXPECT_TRUE(transport.logLines.empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
