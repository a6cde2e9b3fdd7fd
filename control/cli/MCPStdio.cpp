#include "control/cli/MCPStdio.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace moorlane {

namespace {

// Writes each reply as it is made, compact and followed by a line feed, and the answers of a
// batch as one line, one element at a time. The first write failure is logged and refuses
// everything after it.
class Output final : public MCPServer::Replies {
  public:
    Output(int descriptor, const std::function<void(const std::string &)> &log)
        : descriptor_(descriptor), log_(log) {}

    bool message(JSONValue message) override { return write(text(message) + "\n"); }

    bool batchAnswer(JSONValue answer) override {
        const char *opening = inBatch_ ? "," : "[";
        inBatch_ = true;
        std::string piece = opening;
        piece += text(answer);
        return write(piece);
    }

    bool endBatch() override {
        if (!inBatch_) {
            return true;
        }
        inBatch_ = false;
        return write("]\n");
    }

    bool send(std::vector<JSONValue> messages) {
        for (JSONValue &message : messages) {
            if (!this->message(std::move(message))) {
                return false;
            }
        }
        return true;
    }

  private:
    // A reply too large to write out for want of memory becomes its request's internal error.
    static std::string text(const JSONValue &message) {
        try {
            return message.serialized();
        } catch (const std::bad_alloc &) {
            const JSONValue *id = message["id"];
            return MCPServer::outOfMemory(id ? std::optional<JSONValue>(*id) : std::nullopt)
                .serialized();
        }
    }

    bool write(std::string_view bytes) {
        if (failed_) {
            return false;
        }
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(descriptor_, bytes.data() + written, bytes.size() - written);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                log_("cannot write to the client (errno " + std::to_string(errno) + "); stopping");
                failed_ = true;
                return false;
            }
            written += static_cast<std::size_t>(n);
        }
        return true;
    }

    int descriptor_;
    const std::function<void(const std::string &)> &log_;
    bool inBatch_ = false;
    bool failed_ = false;
};

} // namespace

int MCPStdio::run(MCPServer &server, int input, int output,
                  const std::function<void(const std::string &)> &log,
                  std::size_t maximumLineLength) {
    const std::string tooLong = "Invalid Request: the message is longer than " +
                                std::to_string(maximumLineLength) + " bytes.";
    Output replies(output, log);
    std::string pending;
    // Grown by doubling as usual, but never past the longest line and one block.
    const auto append = [&](std::string_view bytes) {
        if (pending.size() + bytes.size() > pending.capacity()) {
            pending.reserve(
                std::min(std::max(2 * pending.capacity(), pending.size() + bytes.size()),
                         maximumLineLength + blockSize));
        }
        pending.append(bytes);
    };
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
            bool delivered = true;
            if (dropping) {
                delivered = replies.message(
                    JSONObject{{"jsonrpc", "2.0"},
                               {"error", JSONObject{{"code", -32600}, {"message", tooLong}}}});
            } else {
                append(rest.substr(0, feed));
                delivered = server.handle(pending, replies);
            }
            pending.clear();
            dropping = false;
            if (!delivered) {
                return 0;
            }
            rest.remove_prefix(feed + 1);
        }
        if (dropping) {
            continue;
        }
        append(rest);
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
        if (!server.handle(pending, replies)) {
            return 0;
        }
    }
    replies.send(server.finish());
    return 0;
}

} // namespace moorlane
