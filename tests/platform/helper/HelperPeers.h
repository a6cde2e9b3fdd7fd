// The helper's end of a local connection, played on raw bytes, for the tests of the client's
// connection: a peer thread answering frames, this very test program as the peer's executable,
// and the outcome of one call.
#pragma once

#include "platform/linux/UnixHelperConnection.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace moorlane::platform::peertest {

// Generous: only a machine that stopped altogether takes this long.
inline constexpr auto patience = std::chrono::seconds(30);

inline Bytes bytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

// The helper's end of a connection, played on raw bytes in a thread of its own: each frame it
// reads is handed to `answer`, whose bytes it writes back (none: it stays silent).
class FramePeer {
  public:
    using Answer = std::function<Bytes(const HelperFrame &)>;

    FramePeer(int fd, Answer answer) : fd_(fd), answer_(std::move(answer)) {
        thread_ = std::thread([this] { run(); });
    }
    ~FramePeer() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }

    void write(const Bytes &bytes) {
        const std::lock_guard lock(writeMutex_);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    // Ends the connection as a helper that quits.
    void close() { ::shutdown(fd_, SHUT_RDWR); }

    std::vector<HelperFrame> frames() const {
        const std::lock_guard lock(mutex_);
        return frames_;
    }
    std::size_t bytesRead() const { return bytesRead_.load(); }

  private:
    void run() {
        HelperFrameReader reader(HelperFrameReader::Side::helper);
        std::vector<std::uint8_t> buffer(65536);
        for (;;) {
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n <= 0) {
                return;
            }
            bytesRead_ += static_cast<std::size_t>(n);
            std::vector<HelperFrame> frames;
            reader.feed(std::span(buffer.data(), static_cast<std::size_t>(n)), frames);
            for (const HelperFrame &frame : frames) {
                {
                    const std::lock_guard lock(mutex_);
                    frames_.push_back(frame);
                }
                const Bytes answer = answer_(frame);
                if (!answer.empty()) {
                    write(answer);
                }
            }
        }
    }

    int fd_;
    Answer answer_;
    mutable std::mutex mutex_;
    std::mutex writeMutex_;
    std::vector<HelperFrame> frames_;
    std::atomic<std::size_t> bytesRead_{0};
    std::thread thread_;
};

// Answers hellos with version 4 and one operation, and performs with {"done":{}}.
inline Bytes standardAnswer(const HelperFrame &frame) {
    if (frame.kind == HelperFrameKind::hello) {
        return encodeHelperFrame(HelperFrameKind::helloReply, frame.callID,
                                 encodeHelloAnswer({4, {"windowList"}, {}}));
    }
    return encodeHelperFrame(HelperFrameKind::reply, frame.callID, bytesOf(R"({"done":{}})"));
}

// This very test program is the peer of a socketpair.
inline HelperPeerRequirement ourselves() {
    HelperPeerRequirement requirement;
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    requirement.executable = std::string(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    return requirement;
}

struct Outcome {
    std::promise<std::variant<HelperHelloAnswer, Bytes, HelperError>> promise;
    std::future<std::variant<HelperHelloAnswer, Bytes, HelperError>> future = promise.get_future();

    std::function<void(HelperHelloAnswer)> onAnswer() {
        return [this](HelperHelloAnswer answer) { promise.set_value(std::move(answer)); };
    }
    std::function<void(Bytes)> onReply() {
        return [this](Bytes reply) { promise.set_value(std::move(reply)); };
    }
    std::function<void(HelperError)> onError() {
        return [this](HelperError error) { promise.set_value(std::move(error)); };
    }
    std::variant<HelperHelloAnswer, Bytes, HelperError> get() {
        if (future.wait_for(patience) != std::future_status::ready) {
            ADD_FAILURE() << "no answer";
            return HelperError{0, "none"};
        }
        return future.get();
    }
};

inline std::int64_t errorCode(const std::variant<HelperHelloAnswer, Bytes, HelperError> &outcome) {
    const auto *error = std::get_if<HelperError>(&outcome);
    return error ? error->code : 0;
}

} // namespace moorlane::platform::peertest
