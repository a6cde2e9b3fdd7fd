#include "platform/net/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace moorlane::platform {

std::unique_ptr<LoopbackServer> LoopbackServer::start(Handler handler) {
    return start(std::move(handler), Options{});
}

std::unique_ptr<LoopbackServer> LoopbackServer::start(Handler handler, Options options) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        return nullptr;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(listener);
        return nullptr;
    }
    const int stopEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopEvent < 0) {
        ::close(listener);
        return nullptr;
    }
    return std::unique_ptr<LoopbackServer>(new LoopbackServer(
        listener, stopEvent, ntohs(address.sin_port), std::move(handler), options));
}

LoopbackServer::LoopbackServer(int listener, int stopEvent, std::uint16_t port, Handler handler,
                               Options options)
    : listener_(listener), stopEvent_(stopEvent), port_(port), handler_(std::move(handler)),
      options_(options) {
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        // A handler blocked in a read or write on its connection returns now.
        for (const int socket : open_) {
            ::shutdown(socket, SHUT_RDWR);
        }
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopEvent_, &one, sizeof one);
    acceptor_.join();
    // No handler thread is added once the acceptor has ended.
    for (auto &entry : handlers_) {
        entry.second.join();
    }
    ::close(listener_);
    ::close(stopEvent_);
}

std::size_t LoopbackServer::heldThreads() {
    const std::lock_guard lock(mutex_);
    return handlers_.size();
}

void LoopbackServer::reapFinished() {
    std::vector<std::thread> ended;
    {
        const std::lock_guard lock(mutex_);
        for (const std::uint64_t key : finished_) {
            const auto found = handlers_.find(key);
            if (found != handlers_.end()) {
                ended.push_back(std::move(found->second));
                handlers_.erase(found);
            }
        }
        finished_.clear();
    }
    // Each has left its handler and only returns: the joins are short.
    for (std::thread &thread : ended) {
        thread.join();
    }
}

void LoopbackServer::acceptLoop() {
    for (;;) {
        pollfd watched[2] = {{listener_, POLLIN, 0}, {stopEvent_, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (watched[1].revents != 0) {
            return;
        }
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            continue;
        }
        reapFinished();
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(socket);
            return;
        }
        if (options_.maxOpen != 0 && open_.size() >= options_.maxOpen) {
            ::close(socket);
            continue;
        }
        ++accepted_;
        open_.insert(socket);
        const std::uint64_t key = nextHandler_++;
        handlers_.emplace(key, std::thread([this, socket, key] {
                              try {
                                  handler_(socket);
                              } catch (...) {
                                  // A handler's failure ends its own connection only.
                              }
                              {
                                  const std::lock_guard inner(mutex_);
                                  open_.erase(socket);
                                  finished_.push_back(key);
                              }
                              ::close(socket);
                          }));
    }
}

} // namespace moorlane::platform
