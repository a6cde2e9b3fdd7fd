/*
 * Runs one accepting thread that watches the listener, a stop event and the connections still
 * awaiting a verdict through epoll, and starts a thread for each connection it hands over. Without
 * an admission a connection goes straight from accept to hand-over; with one it first sits in a
 * map that only the accepting thread touches, so that map needs no lock. The stop flag, open
 * sockets, handler threads and finished keys are shared under the mutex. A handler thread reports
 * its key when it is done, and the accepting thread or the destructor joins it.
 */
#include "platform/net/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace moorlane::platform {

using SteadyClock = std::chrono::steady_clock;

// Keyed by descriptor in the accept loop's map. While an entry exists the accepting thread owns
// the socket and must close it or hand it over when the entry goes.
struct LoopbackServer::Waiting {
    std::string received;
    SteadyClock::time_point accepted;
    SteadyClock::time_point deadline;
    // Accept order: the oldest gives way first.
    std::uint64_t order = 0;
    // Answered: what still comes is read and dropped until the close.
    bool answering = false;
    // Counted apart from `received`, so the allowance of `maxBytes` starts anew once a reply is
    // sent.
    std::size_t drained = 0;
    // The bytes of `received` the admission already answered `wait` for.
    std::size_t decided = 0;
};

std::unique_ptr<LoopbackServer> LoopbackServer::start(Handler handler) {
    return start(std::move(handler), Options{});
}

std::unique_ptr<LoopbackServer> LoopbackServer::start(Handler handler, Options options) {
    // The `false` leaves the admission unset, so the empty `decide` is never called and the
    // handler's `received` text stays empty.
    return start([handler = std::move(handler)](Admitted admitted) { handler(admitted.socket); },
                 {}, options, false);
}

std::unique_ptr<LoopbackServer> LoopbackServer::start(AdmittedHandler handler, Admission admission,
                                                      Options options) {
    return start(std::move(handler), std::move(admission), options, true);
}

std::unique_ptr<LoopbackServer> LoopbackServer::start(AdmittedHandler handler, Admission admission,
                                                      Options options, bool admits) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) {
        return nullptr;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname below writes the chosen port back into `address`.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // A long queue: a client connecting as fast as it can must not fill it, or everyone
    // else's connection waits for a retransmitted handshake.
    if (::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener, SOMAXCONN) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(listener);
        return nullptr;
    }
    const int stopEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int events = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event watch{};
    watch.events = EPOLLIN;
    // Both descriptors are judged here at once; if one is -1, nothing is registered and the
    // cleanup below closes only those that were opened.
    bool watched = stopEvent >= 0 && events >= 0;
    for (const int fd : {listener, stopEvent}) {
        watch.data.fd = fd;
        watched = watched && ::epoll_ctl(events, EPOLL_CTL_ADD, fd, &watch) == 0;
    }
    if (!watched) {
        for (const int fd : {listener, stopEvent, events}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        return nullptr;
    }
    // Whether this holds a value is what later decides between waiting for a verdict and handing
    // over at once.
    std::optional<Admission> kept;
    if (admits) {
        kept = std::move(admission);
    }
    return std::unique_ptr<LoopbackServer>(new LoopbackServer(
        listener, stopEvent, events, ntohs(address.sin_port), std::move(handler), kept, options));
}

LoopbackServer::LoopbackServer(int listener, int stopEvent, int events, std::uint16_t port,
                               AdmittedHandler handler, std::optional<Admission> admission,
                               Options options)
    : listener_(listener), stopEvent_(stopEvent), events_(events), port_(port),
      handler_(std::move(handler)), admission_(std::move(admission)), options_(options) {
    // The thread uses the other members at once, so it starts only in the body, after all of them
    // are initialised.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the same lock that handOver takes: a connection is either already in `open_`
        // and shut down below, or it sees the flag and is closed instead of getting a thread.
        stopping_ = true;
        // A handler blocked in a read or write on its connection returns now.
        for (const int socket : open_) {
            ::shutdown(socket, SHUT_RDWR);
        }
    }
    const std::uint64_t one = 1;
    // Wakes an epoll_wait that may have no timeout. Nobody reads the counter back, so the event
    // stays readable and also cuts short the pause in acceptWaiting.
    [[maybe_unused]] const ssize_t written = ::write(stopEvent_, &one, sizeof one);
    acceptor_.join();
    // No handler thread is added once the acceptor has ended.
    for (auto &entry : handlers_) {
        // Joined without the mutex, because an ending handler needs it to report itself; holding
        // it here would deadlock.
        entry.second.join();
    }
    ::close(listener_);
    ::close(stopEvent_);
    ::close(events_);
}

std::size_t LoopbackServer::heldThreads() {
    const std::lock_guard lock(mutex_);
    return handlers_.size();
}

// Moves the ended threads out under the lock and joins them after releasing it, so other handlers
// can go on reporting meanwhile.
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

// Each turn sleeps until something is ready or the earliest deadline passes, serves what is ready,
// checks for a stop and then closes the overdue connections. With nothing waiting it sleeps
// without limit.
void LoopbackServer::acceptLoop() {
    std::map<int, Waiting> waiting;
    const auto closeAll = [&waiting] {
        for (const auto &entry : waiting) {
            ::close(entry.first);
        }
        waiting.clear();
    };
    for (;;) {
        int timeout = -1;
        if (!waiting.empty()) {
            SteadyClock::time_point first = SteadyClock::time_point::max();
            for (const auto &entry : waiting) {
                first = std::min(first, entry.second.deadline);
            }
            // Rounded up, so the loop does not wake just before a deadline and spin: 0.4 ms left
            // gives 1, not 0. An overdue deadline gives 0, and 90 s left is cut to 60000 ms, after
            // which the next turn computes the rest.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(first - SteadyClock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(left, 0, 60000));
        }
        epoll_event ready[64];
        const int count = ::epoll_wait(events_, ready, 64, timeout);
        // An interrupted wait passes through with a count of -1: the loop below does nothing, and
        // deadlines are still checked.
        if (count < 0 && errno != EINTR) {
            closeAll();
            return;
        }
        for (int i = 0; i < count; ++i) {
            const int fd = ready[i].data.fd;
            if (fd == stopEvent_) {
                closeAll();
                return;
            }
            if (fd == listener_) {
                acceptWaiting(waiting);
            } else {
                readWaiting(waiting, fd);
            }
        }
        {
            // Catches a stop whose event was not among those just returned.
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                closeAll();
                return;
            }
        }
        const SteadyClock::time_point now = SteadyClock::now();
        // Covers connections without a verdict and answered ones still being drained. Closing the
        // socket also takes it out of the epoll set.
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (it->second.deadline <= now) {
                ::close(it->first);
                it = waiting.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void LoopbackServer::acceptWaiting(std::map<int, Waiting> &waiting) {
    // A bounded round, so that the waiting connections' bytes are read between floods.
    for (int round = 0; round < 64; ++round) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            // Out of descriptors or memory, the waiting connection stays readable: pause (a stop
            // is seen on the next turn) rather than spin on it until some are freed.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                pollfd stop{stopEvent_, POLLIN, 0};
                ::poll(&stop, 1, 50);
            }
            return;
        }
        reapFinished();
        const SteadyClock::time_point now = SteadyClock::now();
        if (!admission_) {
            handOver(socket, {}, now);
            continue;
        }
        // A `maxWaiting` of 0 counts as 1, so the map is never empty when the oldest entry is
        // looked for.
        if (waiting.size() >= std::max<std::size_t>(1, admission_->maxWaiting)) {
            const auto oldest =
                std::min_element(waiting.begin(), waiting.end(), [](const auto &a, const auto &b) {
                    return a.second.order < b.second.order;
                });
            ::close(oldest->first);
            waiting.erase(oldest);
        }
        // The descriptor may reuse the number of one just closed; as entries are erased along with
        // their sockets, this is still a fresh entry.
        Waiting &entry = waiting[socket];
        entry.accepted = now;
        entry.deadline = now + std::chrono::duration_cast<SteadyClock::duration>(
                                   std::chrono::duration<double>(admission_->waitSeconds));
        entry.order = nextOrder_++;
        epoll_event watch{};
        watch.events = EPOLLIN | EPOLLRDHUP;
        watch.data.fd = socket;
        if (::epoll_ctl(events_, EPOLL_CTL_ADD, socket, &watch) != 0) {
            ::close(socket);
            waiting.erase(socket);
            continue;
        }
        // A browser's request is often there before it is accepted.
        readWaiting(waiting, socket);
    }
}

void LoopbackServer::readWaiting(std::map<int, Waiting> &waiting, int socket) {
    // An event can outlive its connection when an accept earlier in the same batch closed it to
    // make room, so a missing entry is normal.
    const auto found = waiting.find(socket);
    if (found == waiting.end()) {
        return;
    }
    Waiting &entry = found->second;
    const auto drop = [&] {
        ::close(socket);
        waiting.erase(found);
    };
    bool ended = false;
    bool grew = false;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::recv(socket, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        // The peer finished sending or the connection failed. Bytes read before that still go to
        // the decision, so a client that sends its request and closes its sending side can be
        // admitted or answered.
        if (got <= 0) {
            ended = true;
            break;
        }
        if (entry.answering) {
            entry.drained += static_cast<std::size_t>(got);
            if (entry.drained > admission_->maxBytes) {
                ended = true;
                break;
            }
            continue;
        }
        entry.received.append(chunk, static_cast<std::size_t>(got));
        grew = true;
        // The cap stops the reading, not the decision: with 65536 allowed, a full chunk on top
        // makes 69632 bytes, which `decide` still sees. Only a `wait` verdict then closes the
        // connection.
        if (entry.received.size() > admission_->maxBytes) {
            break;
        }
    }
    if (entry.answering) {
        if (ended) {
            drop();
        }
        return;
    }
    // Starts as `wait`, which stands when no new bytes came.
    Verdict verdict;
    if (grew) {
        verdict = admission_->decide(entry.received, entry.decided);
        // Updated after the call, so `decide` gets the earlier count: 100 bytes and then 40 more
        // lead to calls with 100 and 0, then 140 and 100.
        entry.decided = entry.received.size();
    }
    switch (verdict.kind) {
    case Verdict::Kind::admit: {
        ::epoll_ctl(events_, EPOLL_CTL_DEL, socket, nullptr);
        // `entry` refers into the map, so what the handler needs is taken out before the erase.
        // The socket itself stays open, which is why it had to leave the epoll set explicitly.
        std::string received = std::move(entry.received);
        const SteadyClock::time_point accepted = entry.accepted;
        waiting.erase(found);
        handOver(socket, std::move(received), accepted);
        return;
    }
    // Only the sending side is shut after the reply. Closing with unread input could reset the
    // connection and lose the reply before the client reads it, hence the draining.
    case Verdict::Kind::answer: {
        // A short reply fits the socket's buffer; one that does not is cut, not waited for.
        [[maybe_unused]] const ssize_t sent =
            ::send(socket, verdict.reply.data(), verdict.reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(socket, SHUT_WR);
        if (ended) {
            drop();
            return;
        }
        // From here on, calls for this socket only count and drop bytes, until the peer closes,
        // the cap is passed or the renewed deadline ends it.
        entry.answering = true;
        entry.received.clear();
        entry.received.shrink_to_fit();
        entry.deadline =
            SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                     std::chrono::duration<double>(admission_->waitSeconds));
        return;
    }
    case Verdict::Kind::wait:
        if (ended || entry.received.size() > admission_->maxBytes) {
            drop();
        }
        return;
    }
}

// Takes over the socket: it is closed here on refusal, otherwise by the new thread after the
// handler.
void LoopbackServer::handOver(int socket, std::string received, SteadyClock::time_point accepted) {
    // The handler reads and writes blocking, under its own time limits.
    const int flags = ::fcntl(socket, F_GETFL);
    if (flags < 0 || ::fcntl(socket, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(socket);
        return;
    }
    // Held until the thread is in `handlers_`. Even a handler that returns at once must wait for
    // the lock to report its key, so reapFinished finds the entry.
    const std::lock_guard lock(mutex_);
    // With `maxOpen` at 2 and two sockets open, a third is closed here and not counted as
    // accepted.
    if (stopping_ || (options_.maxOpen != 0 && open_.size() >= options_.maxOpen)) {
        ::close(socket);
        return;
    }
    ++accepted_;
    open_.insert(socket);
    const std::uint64_t key = nextHandler_++;
    handlers_.emplace(
        key, std::thread([this, socket, key, received = std::move(received), accepted]() mutable {
            try {
                handler_({socket, std::move(received), accepted});
            } catch (...) {
                // A handler's failure ends its own connection only.
            }
            {
                const std::lock_guard inner(mutex_);
                // Must come before the close: once closed, the number can be given to a new
                // connection, and a late erase would remove that one's entry, or the destructor
                // would shut down the wrong socket.
                open_.erase(socket);
                finished_.push_back(key);
            }
            ::close(socket);
        }));
}

} // namespace moorlane::platform
