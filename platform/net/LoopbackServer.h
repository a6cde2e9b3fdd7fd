// A listener on 127.0.0.1 at a port the system chooses, handing each connection to a handler on
// a thread of its own: the one accept loop that local servers (the TLS test server, later the
// view tree's viewer) share.
//
//     auto server = LoopbackServer::start([](int socket) { ...read and write... });
//     connectTo(127.0.0.1, server->port());
//
// The server closes each socket after its handler returns, and a handler's finished thread is
// joined at the next accept, so a server that runs for hours holds no more threads than it has
// connections open (plus the last one ended). Destroying the server stops
// accepting, shuts every open connection down (so a handler blocked on it returns) and waits for
// the handlers. Only 127.0.0.1 is bound: nothing off the machine can connect.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace moorlane::platform {

class LoopbackServer {
  public:
    using Handler = std::function<void(int socket)>;
    struct Options {
        // Connections open at once; one more is closed as soon as it is accepted. 0: no limit.
        std::size_t maxOpen = 0;
    };

    // nullptr when no socket could be bound.
    static std::unique_ptr<LoopbackServer> start(Handler handler);
    static std::unique_ptr<LoopbackServer> start(Handler handler, Options options);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    std::uint16_t port() const { return port_; }
    // Connections accepted so far.
    std::size_t connectionCount() const { return accepted_.load(); }
    // Handler threads not joined yet: the open connections' and those ended since the last
    // accept.
    std::size_t heldThreads();

  private:
    LoopbackServer(int listener, int stopEvent, std::uint16_t port, Handler handler,
                   Options options);
    void acceptLoop();
    // Joins the handlers that ended; called by the acceptor outside the lock.
    void reapFinished();

    const int listener_;
    const int stopEvent_;
    const std::uint16_t port_;
    const Handler handler_;
    const Options options_;
    std::atomic<std::size_t> accepted_{0};
    std::mutex mutex_;
    bool stopping_ = false;
    std::set<int> open_;
    std::uint64_t nextHandler_ = 0;
    std::map<std::uint64_t, std::thread> handlers_;
    std::vector<std::uint64_t> finished_;
    std::thread acceptor_;
};

} // namespace moorlane::platform
