// radozov mcp as a process under an address-space limit: one line, however it is made up, takes
// no more than a few times the longest line, and the server answers the next one.
#include "control/cli/MCPServer.h"
#include "control/cli/MCPStdio.h"
#include "tests/control/cli/RadozovCommand.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool mcpMemoryUnderAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool mcpMemoryUnderAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool mcpMemoryUnderAddressSanitizer = false;
#endif

// What a line may add to the server's memory: eight times the longest line.
constexpr std::size_t mcpMemoryBudget = 8 * MCPStdio::maximumLineLength;

// One server process, spoken to over a socket pair (a write to a server that died fails
// instead of ending the test).
class RadozovMCPMemory : public testing::RadozovCommand {
  protected:
    void startServer() {
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        client_ = ends[0];
        std::map<std::string, std::string> extra;
        // Freed memory held back to catch its reuse would count as the server's own here.
        if (mcpMemoryUnderAddressSanitizer) {
            const char *options = std::getenv("ASAN_OPTIONS");
            extra["ASAN_OPTIONS"] = std::string(options ? options : "") + ":quarantine_size_mb=8";
        }
        server_ = start({"mcp"}, {}, temp.path() / "err.txt", extra, ends[1], ends[1]);
        close(ends[1]);
        ASSERT_GT(server_, 0);
    }

    void initialize() {
        ASSERT_TRUE(send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":)"
                         R"({"protocolVersion":"2025-03-26"}})"));
        ASSERT_NE(reply().find(R"("protocolVersion":"2025-03-26")"), std::string::npos);
    }

    // Lets the server take no more address space from now on than `bytes`. Only the soft limit:
    // a lowered hard limit could not be raised again for the next line.
    void limitGrowthTo(std::size_t bytes) {
        const rlimit soft{statusBytes("VmSize") + bytes, RLIM_INFINITY};
        ASSERT_EQ(prlimit(server_, RLIMIT_AS, &soft, nullptr), 0);
    }

    void TearDown() override {
        if (client_ >= 0) {
            close(client_);
        }
        if (server_ > 0) {
            kill(server_, SIGKILL);
            exitCodeOf(server_);
        }
    }

    bool send(const std::string &line) const {
        const std::string bytes = line + "\n";
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::send(client_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            at += static_cast<std::size_t>(n);
        }
        return true;
    }

    // The next line the server writes; empty when it wrote none before going away.
    std::string reply() {
        for (;;) {
            const std::size_t feed = received_.find('\n');
            if (feed != std::string::npos) {
                std::string line = received_.substr(0, feed);
                received_.erase(0, feed + 1);
                return line;
            }
            char buffer[65536];
            const ssize_t n = ::recv(client_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return {};
            }
            received_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // A size from the server's /proc status in bytes ("VmHWM", "VmSize").
    std::size_t statusBytes(const std::string &field) const {
        std::ifstream status("/proc/" + std::to_string(server_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with(field + ":")) {
                std::istringstream value(line.substr(field.size() + 1));
                std::size_t kilobytes = 0;
                value >> kilobytes;
                return kilobytes * 1024;
            }
        }
        ADD_FAILURE() << "no " << field << " for " << server_;
        return 0;
    }

    int client_ = -1;
    pid_t server_ = -1;
    std::string received_;
};

// A line of `count` zeros in an array, as the last member of the message that opens with
// `head`.
std::string mcpLineOfZeros(const std::string &head, std::size_t count, const std::string &tail) {
    std::string zeros(2 * count - 1, ',');
    for (std::size_t i = 0; i < zeros.size(); i += 2) {
        zeros[i] = '0';
    }
    return head + "[" + zeros + "]" + tail;
}

TEST_F(RadozovMCPMemory, OneLineTakesAFewTimesTheLongestLineAtMost) {
    startServer();
    ASSERT_TRUE(send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":)"
                     R"({"protocolVersion":"2025-03-26"}})"));
    ASSERT_NE(reply().find(R"("protocolVersion":"2025-03-26")"), std::string::npos);
    const std::size_t before = statusBytes("VmHWM");
    // Under AddressSanitizer the limit bounds what the allocator maps beyond its reservations.
    const rlimit limit{statusBytes("VmSize") + mcpMemoryBudget,
                       statusBytes("VmSize") + mcpMemoryBudget};
    ASSERT_EQ(prlimit(server_, RLIMIT_AS, &limit, nullptr), 0);

    // A batch far past the limit: one error, nothing of it built.
    std::string batch = "[";
    for (int i = 0; i < 20000; ++i) {
        batch += (i == 0 ? "" : ",") + std::string(R"({"jsonrpc":"2.0","id":)") +
                 std::to_string(i) + R"(,"method":"tools/list"})";
    }
    ASSERT_TRUE(send(batch + "]"));
    EXPECT_EQ(reply(), R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid Request: )"
                       R"(a batch holds at most 100 messages; send the others in further )"
                       R"(batches or one per line."}})");

    // Sixteen MB of params that a ping never reads.
    const std::string ping =
        mcpLineOfZeros(R"({"jsonrpc":"2.0","id":2,"method":"ping","params":{"x":)", 8000000, "}}");
    ASSERT_LE(ping.size(), MCPStdio::maximumLineLength);
    ASSERT_TRUE(send(ping));
    EXPECT_EQ(reply(), R"({"jsonrpc":"2.0","id":2,"result":{}})");

    // More than a tool takes inside its arguments: refused before they are built.
    ASSERT_TRUE(send(mcpLineOfZeros(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":)"
                                    R"({"name":"import_settings","arguments":{"document":)"
                                    R"({"format":"moorlane-export","x":)",
                                    MCPServer::argumentValueLimit, "}}}}")));
    EXPECT_NE(reply().find(R"("id":3,"error":{"code":-32602,"message":"Invalid params: )"
                           R"(\"arguments\" holds more than)"),
              std::string::npos);

    const std::size_t grown = statusBytes("VmHWM") - before;
    EXPECT_LT(grown, mcpMemoryBudget) << grown / 1048576 << " MiB";
    RecordProperty("peak_growth_mib", static_cast<int>(grown / 1048576));

    // Arguments within the count whose values still do not fit what is left: that request
    // fails alone. (AddressSanitizer ends the process where memory runs out instead.)
    if (!mcpMemoryUnderAddressSanitizer) {
        ASSERT_TRUE(send(mcpLineOfZeros(
            R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":)"
            R"({"name":"import_settings","arguments":{"document":{},"display_map":{"x":)",
            MCPServer::argumentValueLimit - 8, "}}}}")));
        EXPECT_EQ(reply(), R"({"jsonrpc":"2.0","id":4,"error":{"code":-32603,"message":)"
                           R"("Internal error: std::bad_alloc"}})");
    }

    ASSERT_TRUE(send(R"({"jsonrpc":"2.0","id":5,"method":"ping"})"));
    EXPECT_EQ(reply(), R"({"jsonrpc":"2.0","id":5,"result":{}})");

    shutdown(client_, SHUT_WR);
    EXPECT_EQ(reply(), "");
    EXPECT_EQ(exitCodeOf(server_), 0);
    server_ = -1;
}

// The tool call of import_settings with this document, written as given.
std::string mcpImportLine(int id, const std::string &document) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
           R"(,"method":"tools/call","params":{"name":"import_settings","arguments":)"
           R"({"dry_run":true,"document":)" +
           document + "}}}";
}

TEST_F(RadozovMCPMemory, AnImportLineTakesAtMostTenTimesItsLength) {
    // A real export to import, padded with a member no reader looks at.
    ASSERT_EQ(run({"dock", "add", "main", "top"}).status, 0);
    const Path exported = temp.path() / "setup.json";
    ASSERT_EQ(run({"export", "--file", exported.native()}).status, 0);
    startServer();
    initialize();

    // Just within the most a settings document may be once written compactly: read, and built
    // once, by the import.
    std::string padded = JSONValue::parse(testing::contentsOf(exported)).serialized();
    padded.pop_back();
    padded += R"(,"padding":[)";
    for (bool first = true; padded.size() + 48 < 4194304; first = false) {
        padded += std::string(first ? "" : ",") + R"("all work and no play makes a dull export")";
    }
    padded += "]}";
    const std::string within = mcpImportLine(1, padded);
    limitGrowthTo(10 * within.size());
    ASSERT_TRUE(send(within));
    const std::string read = reply();
    EXPECT_NE(read.find(R"("isError":false)"), std::string::npos) << read.substr(0, 600);

    // The line of zeros that costs the most a tool call may take, inside a document written
    // compactly into more than 4 MiB: refused by its size, built not at all.
    const std::string tooLarge =
        mcpLineOfZeros(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":)"
                       R"({"name":"import_settings","arguments":{"document":{"x":)",
                       MCPServer::argumentValueLimit - 5, "}}}}");
    ASSERT_GT(tooLarge.size(), 4400000u);
    limitGrowthTo(10 * tooLarge.size());
    ASSERT_TRUE(send(tooLarge));
    const std::string refused = reply();
    EXPECT_NE(refused.find(R"("id":2,"result":)"), std::string::npos) << refused;
    EXPECT_NE(refused.find("The document is larger than 4194304 bytes, the most the app reads."),
              std::string::npos)
        << refused;
    EXPECT_NE(refused.find(R"("isError":true)"), std::string::npos) << refused;

    // A small document that is no export is read and refused as such: the server goes on.
    ASSERT_TRUE(send(mcpImportLine(3, R"({"x":[0,0,0]})")));
    EXPECT_NE(reply().find("The document is neither a Moorlane export nor a Moorlane settings "
                           "file."),
              std::string::npos);

    shutdown(client_, SHUT_WR);
    EXPECT_EQ(reply(), "");
    EXPECT_EQ(exitCodeOf(server_), 0);
    server_ = -1;
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
