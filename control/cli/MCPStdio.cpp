#include "control/cli/MCPStdio.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace moorlane {

namespace {

// Writes every message, each followed by a line feed; false after a write failure, which has
// then been logged.
bool send(int output, const std::vector<JSONValue> &messages,
          const std::function<void(const std::string &)> &log) {
    for (const JSONValue &message : messages) {
        const std::string line = message.serialized() + "\n";
        std::size_t written = 0;
        while (written < line.size()) {
            const ssize_t n = ::write(output, line.data() + written, line.size() - written);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                log("cannot write to the client (errno " + std::to_string(errno) + "); stopping");
                return false;
            }
            written += static_cast<std::size_t>(n);
        }
    }
    return true;
}

} // namespace

int MCPStdio::run(MCPServer &server, int input, int output,
                  const std::function<void(const std::string &)> &log,
                  std::size_t maximumLineLength) {
    const std::string tooLong = "Invalid Request: the message is longer than " +
                                std::to_string(maximumLineLength) + " bytes.";
    std::string pending;
    bool dropping = false;
    std::vector<char> block(blockSize);
    for (;;) {
        const ssize_t n = ::read(input, block.data(), block.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            log("cannot read from the client (errno " + std::to_string(errno) + "); stopping");
            break;
        }
        if (n == 0) {
            break;
        }
        std::string_view rest(block.data(), static_cast<std::size_t>(n));
        for (std::size_t feed = rest.find('\n'); feed != std::string_view::npos;
             feed = rest.find('\n')) {
            std::vector<JSONValue> replies;
            if (dropping) {
                replies.push_back(
                    JSONObject{{"jsonrpc", "2.0"},
                               {"error", JSONObject{{"code", -32600}, {"message", tooLong}}}});
            } else {
                pending.append(rest.substr(0, feed));
                replies = server.handle(pending);
            }
            pending.clear();
            dropping = false;
            if (!send(output, replies, log)) {
                return 0;
            }
            rest.remove_prefix(feed + 1);
        }
        if (dropping) {
            continue;
        }
        pending.append(rest);
        // Tested once per block, so a line that ends in the block that carries it past the limit
        // is still served; what is dropped is never collected.
        if (pending.size() > maximumLineLength) {
            log("dropping a message longer than " + std::to_string(maximumLineLength) + " bytes");
            pending.clear();
            pending.shrink_to_fit();
            dropping = true;
        }
    }
    if (!dropping && !pending.empty()) {
        if (!send(output, server.handle(pending), log)) {
            return 0;
        }
    }
    send(output, server.finish(), log);
    return 0;
}

} // namespace moorlane
