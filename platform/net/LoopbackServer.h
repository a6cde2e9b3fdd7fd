// A listener on 127.0.0.1 at a port the system chooses, handing each connection to a handler on
// a thread of its own: the one accept loop that local servers (the TLS test server, later the
// view tree's viewer) share.
//
//     auto server = LoopbackServer::start([](int socket) { ...read and write... });
//     connectTo(127.0.0.1, server->port());
//
// The server closes each socket after its handler returns, and a handler's finished thread is
// joined at the next accept, so a server that runs for hours holds no more threads than it has
// connections open (plus the last one ended). With an admission, a connection gets its thread
// only once what it sent so far earns it one: until then the accepting thread itself reads it,
// so clients that connect and say nothing cost no thread, and the oldest of them gives way to a
// newcomer once `maxWaiting` wait (they never hold out a client the admission would take).
//
//     auto server = LoopbackServer::start(
//         [](LoopbackServer::Admitted admitted) { ...admitted.received, then read on... },
//         {.decide = [](std::string_view sent, std::size_t decided) { return Verdict{...}; }});
//
// Destroying the server stops
// accepting, shuts every open connection down (so a handler blocked on it returns) and waits for
// the handlers. Only 127.0.0.1 is bound: nothing off the machine can connect.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace moorlane::platform {

class LoopbackServer {
  public:
    using Handler = std::function<void(int socket)>;
    struct Options {
        // Connections handed to a handler at once; one more is closed as soon as it would be
        // handed over. 0: no limit.
        std::size_t maxOpen = 0;
    };

    // What becomes of a connection, from the bytes it sent so far.
    struct Verdict {
        enum class Kind { wait, admit, answer };
        Kind kind = Kind::wait;
        // For `answer`: written (without a thread), then what the client still sends is read
        // and dropped until it closes, `maxBytes` or `waitSeconds` more, and the socket closed.
        std::string reply;
    };
    struct Admission {
        // Called each time the connection sent more, with all it sent so far and how many of
        // those bytes an earlier call already answered `wait` for: a decision that scans only
        // the bytes after them costs one pass over a head however finely it is trickled.
        std::function<Verdict(std::string_view received, std::size_t decided)> decide;
        // Connections not yet handed over (waiting, or being answered); a newcomer beyond them
        // closes the oldest.
        std::size_t maxWaiting = 256;
        // From the accept to a verdict, and from an answer to the close.
        double waitSeconds = 10;
        // Bytes read while waiting without a verdict: the connection is closed beyond them.
        std::size_t maxBytes = 64 * 1024;
    };
    struct Admitted {
        int socket = -1;
        // What the connection sent before it was admitted (it is read on from the socket).
        std::string received;
        std::chrono::steady_clock::time_point accepted;
    };
    using AdmittedHandler = std::function<void(Admitted admitted)>;

    // nullptr when no socket could be bound.
    static std::unique_ptr<LoopbackServer> start(Handler handler);
    static std::unique_ptr<LoopbackServer> start(Handler handler, Options options);
    static std::unique_ptr<LoopbackServer> start(AdmittedHandler handler, Admission admission,
                                                 Options options);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    std::uint16_t port() const { return port_; }
    // Connections handed to the handler so far.
    std::size_t connectionCount() const { return accepted_.load(); }
    // Handler threads not joined yet: the open connections' and those ended since the last
    // accept.
    std::size_t heldThreads();

  private:
    struct Waiting;
    static std::unique_ptr<LoopbackServer> start(AdmittedHandler handler, Admission admission,
                                                 Options options, bool admits);
    LoopbackServer(int listener, int stopEvent, int events, std::uint16_t port,
                   AdmittedHandler handler, std::optional<Admission> admission, Options options);
    void acceptLoop();
    // Joins the handlers that ended; called by the acceptor outside the lock.
    void reapFinished();
    // The acceptor's own: a connection waiting for its verdict.
    void acceptWaiting(std::map<int, Waiting> &waiting);
    void readWaiting(std::map<int, Waiting> &waiting, int socket);
    void handOver(int socket, std::string received, std::chrono::steady_clock::time_point accepted);

    const int listener_;
    const int stopEvent_;
    const int events_;
    const std::uint16_t port_;
    const AdmittedHandler handler_;
    const std::optional<Admission> admission_;
    const Options options_;
    std::atomic<std::size_t> accepted_{0};
    std::mutex mutex_;
    bool stopping_ = false;
    std::set<int> open_;
    std::uint64_t nextHandler_ = 0;
    std::uint64_t nextOrder_ = 0; // the acceptor's own
    std::map<std::uint64_t, std::thread> handlers_;
    std::vector<std::uint64_t> finished_;
    std::thread acceptor_;
};

} // namespace moorlane::platform
