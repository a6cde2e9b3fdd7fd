/*
 * Plays the helper's side of the frame protocol, in process or over a Unix socket, with answers,
 * delays and failures chosen through setters. In process, a connection opens a session through
 * accept() at its first call and passes encoded frames to receiveFromClient(); over a socket, a
 * thread for each descriptor reads the bytes. Both ways meet in receiveOn(), which posts to the
 * main loop, where frames are decoded, recorded and answered after a delay. Client and helper each
 * have a mutex: the client may take the helper's while holding its own, while the helper reaches a
 * client through posted work. User callbacks run with neither held.
 */
#include "platform/sim/Helper.h"

#include "platform/runtime/MainLoop.h"
#include "platform/sim/CallLog.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

namespace moorlane::platform::sim {

// The client's end of one simulated connection: it writes whole frames to the helper and reads
// what the helper sends through the same frame reader as the socket transport.
class SimulatedHelperConnection final
    : public HelperConnection,
      public std::enable_shared_from_this<SimulatedHelperConnection> {
  public:
    // The shared pointer keeps the helper alive as long as a connection exists. The loop is a
    // plain reference and must outlive both.
    SimulatedHelperConnection(std::shared_ptr<Helper> helper, MainLoop &loop)
        : helper_(std::move(helper)), loop_(loop) {}

    ~SimulatedHelperConnection() override {
        // Without this the helper would keep an open session for a client that is gone. No lock is
        // needed, since nobody else can still own the object at this point.
        if (connected_) {
            helper_->clientClosed(this);
        }
    }

    void setInvalidationHandler(std::function<void()> handler) override {
        const std::lock_guard lock(mutex_);
        onInvalidated_ = std::move(handler);
    }
    void setInterruptionHandler(std::function<void()> handler) override {
        const std::lock_guard lock(mutex_);
        onInterrupted_ = std::move(handler);
    }
    void setEventHandler(std::function<void(Bytes)> handler) override {
        const std::lock_guard lock(mutex_);
        onEvent_ = std::move(handler);
    }
    void resume() override {}

    // Fills `answer` and leaves `reply` empty; dispatch() uses that difference to check that the
    // right kind of reply came back.
    void hello(std::int64_t clientVersion, std::function<void(HelperHelloAnswer)> answer,
               std::function<void(HelperError)> failed) override {
        Pending pending;
        pending.answer = std::move(answer);
        pending.failed = std::move(failed);
        send(HelperFrameKind::hello, encodeHelloPayload(clientVersion), std::move(pending));
    }

    void perform(Bytes request, std::function<void(Bytes)> reply,
                 std::function<void(HelperError)> failed) override {
        Pending pending;
        pending.reply = std::move(reply);
        pending.failed = std::move(failed);
        // Checked before send(), so a request that is too large neither opens a connection nor
        // uses up a call ID. The failure is posted, so the callback does not run inside perform().
        if (request.size() > HelperFrameLimits::perform) {
            later([failed = std::move(pending.failed)] {
                failed({HelperError::invalid, "The request is larger than the helper takes."});
            });
            return;
        }
        send(HelperFrameKind::perform, request, std::move(pending));
    }

    // Final: pending calls fail, the invalidation handler is posted once, and later calls fail
    // too. A second invalidate() does nothing.
    void invalidate() override { end(HelperError::invalid, true); }

    // Bytes from the helper, on the loop.
    void receive(const Bytes &bytes) {
        // Frames are collected under the lock and dispatched after it is released, because
        // dispatch() takes the same mutex and callbacks may call back into this connection.
        std::vector<HelperFrame> frames;
        {
            const std::lock_guard lock(mutex_);
            // Bytes are posted to the loop, so they can arrive after the connection has ended;
            // they are then dropped.
            if (!connected_) {
                return;
            }
            reader_.feed(bytes, frames);
        }
        for (HelperFrame &frame : frames) {
            dispatch(std::move(frame));
        }
        bool broken = false;
        {
            const std::lock_guard lock(mutex_);
            broken = reader_.failed();
        }
        // Checked last, so frames decoded before the stream broke still reach their callbacks.
        // end() tells the helper only when invalidating, so this path has to close the session
        // itself.
        if (broken) {
            helper_->clientClosed(this);
            peerClosed();
        }
    }

    // The helper went away: what is pending fails, the connection reconnects at its next call.
    void peerClosed() { end(HelperError::interrupted, false); }

  private:
    // A hello sets `answer` and a perform sets `reply`; the other one stays empty. `failed` takes
    // the place of either when the call does not succeed.
    struct Pending {
        std::function<void(HelperHelloAnswer)> answer;
        std::function<void(Bytes)> reply;
        std::function<void(HelperError)> failed;
    };

    void later(std::function<void()> work) { loop_.post(std::move(work)); }

    // Connects when needed, at the first call and again after an interruption. There is no
    // separate connect step, so a refusal shows up as the failure of the call that triggered it.
    void send(HelperFrameKind kind, const Bytes &payload, Pending pending) {
        std::uint64_t callID = 0;
        Helper::Accept accepted = Helper::Accept::accepted;
        {
            const std::lock_guard lock(mutex_);
            if (invalidated_) {
                later([failed = std::move(pending.failed)] {
                    failed({HelperError::invalid, "The connection was invalidated."});
                });
                return;
            }
            if (!connected_) {
                // This takes the helper's mutex while ours is held. Helper code must therefore not
                // call into a connection while it holds its own mutex, or the two could deadlock.
                accepted = helper_->accept(shared_from_this());
                connected_ = accepted == Helper::Accept::accepted;
                if (connected_) {
                    // A fresh reader forgets a half-received frame or a failure left over from the
                    // previous session.
                    reader_ = HelperFrameReader(HelperFrameReader::Side::client);
                }
            }
            if (connected_) {
                // The first ID is 1, which leaves 0 for refused calls and events. Counting goes on
                // across reconnects, so a late reply from an old session cannot match a newer
                // call.
                callID = ++lastCallID_;
            }
            // Refused calls wait under ID 0 for end(), which fails them with the reason.
            pending_.emplace(callID, std::move(pending));
        }
        // Both refusals invalidate the connection for good. end() also fails the call that was
        // just stored.
        if (accepted == Helper::Accept::nothingListening) {
            end(HelperError::invalid, true);
            return;
        }
        if (accepted == Helper::Accept::rejected) {
            end(HelperError::peerRejected, true);
            return;
        }
        // The pending entry was stored first, so the answer will find it. The lock is already
        // released here.
        helper_->receiveFromClient(this, encodeHelperFrame(kind, callID, payload));
    }

    void dispatch(HelperFrame frame) {
        if (frame.kind == HelperFrameKind::event) {
            std::function<void(Bytes)> onEvent;
            {
                const std::lock_guard lock(mutex_);
                // Copied so that replacing the handler, or invalidating, does not destroy it while
                // it runs.
                onEvent = onEvent_;
            }
            // An oversized event is dropped quietly, as there is no pending call that could be
            // failed for it.
            if (onEvent && !frame.oversized) {
                onEvent(std::move(frame.payload));
            }
            return;
        }
        Pending pending;
        {
            const std::lock_guard lock(mutex_);
            // With a reply for a hello, the test compares false with true and drops the frame;
            // with a helloReply for a perform, true with false. The entry stays pending in both
            // cases, so the proper reply can still complete it.
            const auto found = pending_.find(frame.callID);
            // A reply to no pending call (or of the wrong kind) is dropped.
            if (found == pending_.end() || (frame.kind == HelperFrameKind::helloReply) !=
                                               static_cast<bool>(found->second.answer)) {
                return;
            }
            // The entry leaves the map before its callback runs, so neither a second reply nor
            // end() can complete the call again.
            pending = std::move(found->second);
            pending_.erase(found);
        }
        if (frame.oversized) {
            // Only this call fails; the connection stays up.
            pending.failed({HelperError::interrupted, "The helper's answer is too large."});
        } else if (frame.kind == HelperFrameKind::helloReply) {
            if (auto answer = decodeHelloAnswer(frame.payload)) {
                pending.answer(std::move(*answer));
            } else {
                pending.failed({HelperError::interrupted, "The helper's answer is malformed."});
            }
        } else {
            pending.reply(std::move(frame.payload));
        }
    }

    // Common end of a connection. With `invalidate` it is final; without it the state goes back to
    // unconnected and the next send() connects again.
    void end(std::int64_t code, bool invalidate) {
        std::map<std::uint64_t, Pending> pending;
        std::function<void()> handler;
        bool wasConnected = false;
        {
            const std::lock_guard lock(mutex_);
            if (invalidated_) {
                return;
            }
            // Swapping under the lock hands each pending call to exactly one run of end(), so no
            // call is failed twice.
            pending.swap(pending_);
            wasConnected = connected_;
            connected_ = false;
            if (invalidate) {
                invalidated_ = true;
                // The invalidation handler is moved out because it can run just once. The other
                // two are cleared to release whatever they captured.
                handler = std::move(onInvalidated_);
                onInterrupted_ = nullptr;
                onEvent_ = nullptr;
            } else if (wasConnected) {
                // Copied, not moved, since a connection can be interrupted again after it
                // reconnects. If it was already unconnected, the handler does not run a second
                // time.
                handler = onInterrupted_;
            }
        }
        // On an interruption the helper's session has already been closed, by the helper or by
        // receive(), so the helper is told only here.
        if (wasConnected && invalidate) {
            helper_->clientClosed(this);
        }
        // The map is ordered by call ID, so calls fail in the order they were made, and the
        // handler follows. The work captures no `this`, so it still runs if the connection is
        // destroyed first.
        later([pending = std::move(pending), handler = std::move(handler), code]() mutable {
            for (auto &[callID, call] : pending) {
                call.failed({code, code == HelperError::peerRejected
                                       ? "The helper failed the checks of who it is."
                                       : "The connection to the helper ended."});
            }
            if (handler) {
                handler();
            }
        });
    }

    std::shared_ptr<Helper> helper_;
    MainLoop &loop_;
    std::mutex mutex_;
    std::function<void()> onInvalidated_;
    std::function<void()> onInterrupted_;
    std::function<void(Bytes)> onEvent_;
    bool connected_ = false;
    bool invalidated_ = false;
    std::uint64_t lastCallID_ = 0;
    std::map<std::uint64_t, Pending> pending_;
    HelperFrameReader reader_{HelperFrameReader::Side::client};
};

namespace {

class SimulatedHelperConnector final : public HelperConnector {
  public:
    SimulatedHelperConnector(std::shared_ptr<Helper> helper, MainLoop &loop)
        : helper_(std::move(helper)), loop_(loop) {}

    std::shared_ptr<HelperConnection> connect(std::string_view) override {
        // The name is ignored and nothing is contacted yet; the helper's accept() is reached at
        // the connection's first call.
        return std::make_shared<SimulatedHelperConnection>(helper_, loop_);
    }
    std::optional<Path> helperURL() const override {
        if (!helper_->installed()) {
            return std::nullopt;
        }
        return Path(Helper::installPath);
    }
    // Nothing is started: the opening is counted and logged, or refused when the helper is not
    // installed.
    bool openHelper() override {
        if (!helper_->installed()) {
            return false;
        }
        helper_->noteOpened();
        return true;
    }

  private:
    std::shared_ptr<Helper> helper_;
    MainLoop &loop_;
};

const char *frameKindName(HelperFrameKind kind) {
    switch (kind) {
    case HelperFrameKind::hello:
        return "hello";
    case HelperFrameKind::helloReply:
        return "helloReply";
    case HelperFrameKind::perform:
        return "perform";
    case HelperFrameKind::reply:
        return "reply";
    case HelperFrameKind::event:
        return "event";
    }
    return "unknown";
}

} // namespace

// Sessions are marked closed but not removed from sessions_, and each lives in its own allocation.
// That is why a Session pointer stays usable after the mutex is released, even when the vector
// grows.
struct Helper::Session {
    std::uint64_t id = 0;
    // In process: the client's end. Over a socket: the descriptor, -1 once closed.
    std::weak_ptr<SimulatedHelperConnection> client;
    // Identifies the client even inside its destructor, when the weak pointer can no longer be
    // locked. It is compared and not followed. A later connection may get the same address, so
    // find() also demands an open session.
    const SimulatedHelperConnection *key = nullptr;
    // In-process sessions keep -1, and the code tests for that to choose between posting to the
    // client and using a socket.
    int fd = -1;
    HelperFrameReader reader{HelperFrameReader::Side::helper};
    bool open = true;
};

// The helper must be owned by a shared pointer, because connector() and the posted work use
// shared_from_this() and weak_from_this().
std::shared_ptr<Helper> Helper::make(MainLoop &loop, CallLog *log) {
    return std::make_shared<Helper>(loop, log);
}

// Until a service is set, a perform is answered with {"done":{}}. A null log turns recording off.
Helper::Helper(MainLoop &loop, CallLog *log) : loop_(loop), log_(log) {
    service_ = [](const Bytes &) {
        const std::string done = R"({"done":{}})";
        return Answer{Bytes(done.begin(), done.end())};
    };
}

std::unique_ptr<HelperConnector> Helper::connector() {
    return std::make_unique<SimulatedHelperConnector>(shared_from_this(), loop_);
}

// The setters take effect for frames handled from then on. A reply that is already scheduled keeps
// the payload and delay it was given.
void Helper::setHelloAnswer(HelperHelloAnswer answer) {
    const std::lock_guard lock(mutex_);
    hello_ = std::move(answer);
}
// While set, these bytes replace the encoded hello answer, so a payload the client cannot decode
// can be sent; nullopt goes back to hello_.
void Helper::setRawHelloPayload(std::optional<Bytes> payload) {
    const std::lock_guard lock(mutex_);
    rawHello_ = std::move(payload);
}
void Helper::setService(Service service) {
    // Plain services are wrapped as timed ones, so handle() deals with one type. An empty service
    // gives an empty reply.
    setTimedService([service = std::move(service)](const Bytes &request) {
        return Answer{service ? service(request) : Bytes{}};
    });
}
void Helper::setTimedService(TimedService service) {
    const std::lock_guard lock(mutex_);
    service_ = std::move(service);
}
void Helper::setHelloDelay(double seconds) {
    const std::lock_guard lock(mutex_);
    helloDelay_ = seconds;
}
void Helper::setReplyDelay(double seconds) {
    const std::lock_guard lock(mutex_);
    replyDelay_ = seconds;
}
// Frames are still recorded while silent, but the client gets neither an answer nor a close, so
// its calls stay pending.
void Helper::setSilent(bool silent) {
    const std::lock_guard lock(mutex_);
    silent_ = silent;
}
void Helper::setCloseOnPerform(bool close) {
    const std::lock_guard lock(mutex_);
    closeOnPerform_ = close;
}
void Helper::setCloseOnHello(bool close) {
    const std::lock_guard lock(mutex_);
    closeOnHello_ = close;
}
// Looked at by accept() for new in-process connections. Sessions that are already open go on, and
// socket sessions do not consult it.
void Helper::setListening(bool listening) {
    const std::lock_guard lock(mutex_);
    listening_ = listening;
}
void Helper::setIdentityFails(bool fails) {
    const std::lock_guard lock(mutex_);
    identityFails_ = fails;
}
// Affects what the connector reports about the helper; accept() does not look at it.
void Helper::setInstalled(bool installed) {
    const std::lock_guard lock(mutex_);
    installed_ = installed;
}
bool Helper::installed() const {
    const std::lock_guard lock(mutex_);
    return installed_;
}
void Helper::noteOpened() {
    {
        const std::lock_guard lock(mutex_);
        ++opened_;
    }
    if (log_) {
        log_->record({"helper", "open", {installPath}});
    }
}

// Not listening is tested before a failed identity, so it wins when both are set. Refused attempts
// add nothing to connections_.
Helper::Accept Helper::accept(const std::shared_ptr<SimulatedHelperConnection> &client) {
    const std::lock_guard lock(mutex_);
    if (!listening_) {
        return Accept::nothingListening;
    }
    if (identityFails_) {
        return Accept::rejected;
    }
    ++connections_;
    auto session = std::make_unique<Session>();
    session->id = ++lastSessionID_;
    session->client = client;
    session->key = client.get();
    sessions_.push_back(std::move(session));
    return Accept::accepted;
}

// The caller must hold mutex_. Asking for an open session skips the closed ones that the same
// client left behind when it reconnected.
Helper::Session *Helper::find(const SimulatedHelperConnection *client) {
    for (auto &session : sessions_) {
        if (session->key == client && session->fd < 0 && session->open) {
            return session.get();
        }
    }
    return nullptr;
}

// The caller must hold mutex_. IDs start at 1, so 0 can stand for no session.
Helper::Session *Helper::find(std::uint64_t id) {
    for (auto &session : sessions_) {
        if (session->id == id && session->open) {
            return session.get();
        }
    }
    return nullptr;
}

// Does nothing when the session is already closed, so the helper and the client may both end it.
void Helper::clientClosed(const SimulatedHelperConnection *client) {
    const std::lock_guard lock(mutex_);
    if (Session *session = find(client)) {
        session->open = false;
    }
}

void Helper::receiveFromClient(const SimulatedHelperConnection *client, Bytes bytes) {
    std::uint64_t id = 0;
    {
        const std::lock_guard lock(mutex_);
        if (Session *session = find(client)) {
            id = session->id;
        }
    }
    // Bytes from a client without an open session are dropped.
    if (id != 0) {
        receiveOn(id, std::move(bytes));
    }
}

void Helper::receiveOn(std::uint64_t sessionID, Bytes bytes) {
    // Socket threads and client calls both come through here, and posting moves the frame handling
    // onto the loop. The weak pointer keeps waiting work from prolonging the helper's life.
    loop_.post([weak = weak_from_this(), sessionID, bytes = std::move(bytes)] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        std::vector<HelperFrame> frames;
        Session *session = nullptr;
        bool broken = false;
        {
            const std::lock_guard lock(self->mutex_);
            // The session is looked up again by ID, since it may have closed between the post and
            // this run.
            session = self->find(sessionID);
            if (!session) {
                return;
            }
            // The reader keeps an incomplete frame between calls, so chunks need not line up with
            // frames.
            session->reader.feed(bytes, frames);
            broken = session->reader.failed();
        }
        // Runs without the lock because handle() takes it.
        for (const HelperFrame &frame : frames) {
            self->log("received", frame);
            self->handle(*session, frame);
        }
        if (broken && session->fd >= 0) {
            ::shutdown(session->fd, SHUT_RDWR);
        }
    });
}

void Helper::handle(Session &session, const HelperFrame &frame) {
    double delay = 0;
    Bytes payload;
    HelperFrameKind kind = HelperFrameKind::reply;
    {
        const std::lock_guard lock(mutex_);
        // Recorded before the silent and close checks, so received() also shows frames that got no
        // answer.
        received_.push_back(frame);
        if (silent_) {
            return;
        }
        if (frame.kind == HelperFrameKind::hello ? closeOnHello_ : closeOnPerform_) {
            hangUp(session);
            return;
        }
        if (frame.kind == HelperFrameKind::hello) {
            kind = HelperFrameKind::helloReply;
            payload = rawHello_ ? *rawHello_ : encodeHelloAnswer(hello_);
            delay = helloDelay_;
        } else {
            // Frames other than a hello take this delay. One that is neither hello nor perform
            // gets an empty reply.
            delay = replyDelay_;
        }
    }
    if (frame.kind == HelperFrameKind::perform) {
        TimedService service;
        {
            const std::lock_guard lock(mutex_);
            // Copied so that the service runs without the lock and may call the helper's setters
            // itself.
            service = service_;
        }
        if (service) {
            Answer answer = service(frame.payload);
            payload = std::move(answer.reply);
            // The delays add up: a reply delay of 0.5 and a service delay of 1 send the reply
            // after 1.5 seconds.
            delay += answer.delay;
        }
    }
    const std::uint64_t callID = frame.callID;
    // Captures the session's ID instead of a pointer and looks it up when the delay is over, so a
    // session closed meanwhile gets no reply.
    loop_.postAfter(delay, [weak = weak_from_this(), id = session.id, kind, callID,
                            payload = std::move(payload)] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        Session *target = nullptr;
        {
            const std::lock_guard lock(self->mutex_);
            target = self->find(id);
        }
        if (target) {
            self->send(*target, kind, callID, payload);
        }
    });
}

// Called with mutex_ held, so the client is told through the loop and not directly. On a socket
// the shutdown makes the other end read the end of the stream.
void Helper::hangUp(Session &session) {
    session.open = false;
    if (session.fd >= 0) {
        ::shutdown(session.fd, SHUT_RDWR);
        return;
    }
    loop_.post([client = session.client] {
        if (const auto connection = client.lock()) {
            connection->peerClosed();
        }
    });
}

void Helper::send(Session &session, HelperFrameKind kind, std::uint64_t callID,
                  const Bytes &payload) {
    const HelperFrame frame{kind, callID, payload, false};
    {
        const std::lock_guard lock(mutex_);
        // Recorded before the bytes go out, so sent() shows what the helper tried to send, even if
        // the write fails.
        sent_.push_back(frame);
    }
    log("sent", frame);
    sendBytes(session, encodeHelperFrame(kind, callID, payload));
}

void Helper::sendBytes(Session &session, Bytes bytes) {
    if (session.fd >= 0) {
        // A mutex of its own keeps two frames from mixing on the stream. It cannot be mutex_,
        // which sendRaw() already holds when it calls this.
        const std::lock_guard lock(writeMutex_);
        std::size_t written = 0;
        while (written < bytes.size()) {
            // send() may take part of the data: if 60 of 100 bytes go out, the next round sends
            // the other 40. MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE
            // that would end the process; the rest is then dropped.
            const ssize_t n =
                ::send(session.fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        return;
    }
    // Posted, so the client receives the bytes on the loop and outside the caller's locks. A
    // client that is gone by then is skipped.
    loop_.post([client = session.client, bytes = std::move(bytes)] {
        if (const auto connection = client.lock()) {
            connection->receive(bytes);
        }
    });
}

void Helper::log(const char *direction, const HelperFrame &frame) {
    if (log_) {
        log_->record({"helper",
                      frameKindName(frame.kind),
                      {direction, std::to_string(frame.callID),
                       std::string(frame.payload.begin(), frame.payload.end())}});
    }
}

void Helper::sendEvent(const Bytes &payload) {
    std::vector<Session *> open;
    {
        const std::lock_guard lock(mutex_);
        for (auto &session : sessions_) {
            if (session->open) {
                open.push_back(session.get());
            }
        }
    }
    // The sessions are gathered first because send() takes mutex_ itself. Events carry call ID 0,
    // which answers no call.
    for (Session *session : open) {
        send(*session, HelperFrameKind::event, 0, payload);
    }
}

// The bytes go out as they are, without framing, and are neither logged nor added to sent(). This
// allows broken or partial frames to be sent.
void Helper::sendRaw(const Bytes &bytes) {
    const std::lock_guard lock(mutex_);
    for (auto &session : sessions_) {
        if (session->open) {
            sendBytes(*session, bytes);
        }
    }
}

// Sessions count as closed at once, while in-process clients hear of it through the loop. They can
// reconnect at their next call.
void Helper::closeConnections() {
    std::vector<std::weak_ptr<SimulatedHelperConnection>> clients;
    {
        const std::lock_guard lock(mutex_);
        for (auto &session : sessions_) {
            if (session->open) {
                session->open = false;
                if (session->fd >= 0) {
                    ::shutdown(session->fd, SHUT_RDWR); // the client reads the end of file
                } else {
                    clients.push_back(session->client);
                }
            }
        }
    }
    loop_.post([clients = std::move(clients)] {
        for (const auto &client : clients) {
            if (const auto connection = client.lock()) {
                connection->peerClosed();
            }
        }
    });
}

Helper::~Helper() {
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(mutex_);
        // From here on startSession() closes new descriptors instead of starting threads. The
        // shutdowns wake the threads blocked in accept4() and read().
        stopping_ = true;
        if (listenFd_ >= 0) {
            ::shutdown(listenFd_, SHUT_RDWR);
        }
        for (auto &session : sessions_) {
            if (session->fd >= 0) {
                ::shutdown(session->fd, SHUT_RDWR);
            }
        }
        // The threads are joined after the lock is released, since the accepting thread may need
        // mutex_ in startSession() before it can finish.
        threads.swap(threads_);
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    // Closing waits until the threads have ended; otherwise a descriptor number could be reused
    // while a thread still reads from it.
    for (auto &session : sessions_) {
        if (session->fd >= 0) {
            ::close(session->fd);
        }
    }
    if (listenFd_ >= 0) {
        ::close(listenFd_);
    }
}

bool Helper::listen(const Path &socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string &path = socketPath.native();
    // The path must leave room for the closing zero that the cleared struct supplies. sun_path has
    // 108 bytes on Linux, so 107 characters fit and 108 are refused.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // bind() fails if something already exists at the path; nothing is removed beforehand, and the
    // result is false.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    const std::lock_guard lock(mutex_);
    listenFd_ = fd;
    threads_.emplace_back([this, fd] {
        for (;;) {
            const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                // A signal just restarts the wait. Other errors end the thread, among them the one
                // caused by the destructor's shutdown.
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            startSession(client);
        }
    });
    return true;
}

// Takes over a descriptor that is already connected; the helper closes it in the end, so the
// caller must not.
void Helper::serve(int fd) { startSession(fd); }

void Helper::startSession(int fd) {
    const std::lock_guard lock(mutex_);
    if (stopping_) {
        ::close(fd);
        return;
    }
    ++connections_;
    auto session = std::make_unique<Session>();
    session->id = ++lastSessionID_;
    session->fd = fd;
    const std::uint64_t id = session->id;
    sessions_.push_back(std::move(session));
    // The thread is added under the lock that also covers the stopping_ test, so the destructor
    // either joins it or it is never started. That join is what makes capturing plain `this`
    // possible.
    threads_.emplace_back([this, fd, id] {
        std::vector<std::uint8_t> buffer(65536);
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // End of stream and errors both end the thread. The descriptor stays open until the
            // destructor closes it.
            if (n <= 0) {
                return;
            }
            receiveOn(id, Bytes(buffer.begin(), buffer.begin() + n));
        }
    });
}

// Returns a copy, so the caller can go through it while more frames arrive.
std::vector<HelperFrame> Helper::received() const {
    const std::lock_guard lock(mutex_);
    return received_;
}
std::vector<HelperFrame> Helper::sent() const {
    const std::lock_guard lock(mutex_);
    return sent_;
}
// Counts sessions accepted so far, in process and over sockets, including those that have closed;
// it does not go down.
int Helper::connectionCount() const {
    const std::lock_guard lock(mutex_);
    return connections_;
}
// Counts openings asked for through the connector, not connections.
int Helper::openCount() const {
    const std::lock_guard lock(mutex_);
    return opened_;
}

} // namespace moorlane::platform::sim
