/*
 * Keeps a client's stream socket to the helper process: it connects on the first call, checks the
 * process at the other end, sends numbered request frames and hands the answers to callbacks. A
 * call enters through send(), which opens a connection if there is none, files the call under its
 * number and writes the frame. A reader thread takes frames off the socket, dispatch() matches
 * them to filed calls, and ended() fails what is left when the socket closes. Answer and handler
 * callbacks run with neither mutex held, so they may make further calls.
 */
#include "platform/linux/UnixHelperConnection.h"

#include "platform/system/Processes.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace moorlane::platform {

namespace {

// One waiting call. hello() fills `answer` and leaves `reply` null, perform() does the reverse,
// and dispatch() tells from the one that is set which kind of frame may settle the call.
struct HelperCall {
    std::function<void(HelperHelloAnswer)> answer;
    std::function<void(Bytes)> reply;
    std::function<void(HelperError)> failed;
};

HelperError helperError(std::int64_t code, std::string text) { return {code, std::move(text)}; }

// Whether the socket's folder and the socket may be trusted: ours, the folder writable by us
// alone (nobody else can put another socket there), the socket itself and no link to one.
std::optional<HelperError> checkSocketPath(const Path &socketPath, std::uint32_t uid) {
    struct stat folder {};
    if (::lstat(socketPath.parent_path().c_str(), &folder) != 0) {
        return helperError(HelperError::invalid, "No helper is listening.");
    }
    // 022 covers the write bits of group and others: 0755 passes, while 0775 leaves 020 and is
    // refused.
    if (!S_ISDIR(folder.st_mode) || folder.st_uid != uid || (folder.st_mode & 022) != 0) {
        return helperError(HelperError::peerRejected,
                           "The helper's folder may be changed by someone else.");
    }
    struct stat socketStatus {};
    if (::lstat(socketPath.c_str(), &socketStatus) != 0) {
        return helperError(HelperError::invalid, "No helper is listening.");
    }
    if (!S_ISSOCK(socketStatus.st_mode) || socketStatus.st_uid != uid) {
        return helperError(HelperError::peerRejected, "The helper's socket is not its own.");
    }
    return std::nullopt;
}

// The digest of the file a descriptor reads, or nothing when reading it failed.
std::optional<Sha256::Digest> digestOf(int fd) {
    Sha256 hasher;
    std::vector<std::uint8_t> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            return hasher.finish();
        }
        hasher.update(std::span(buffer.data(), static_cast<std::size_t>(n)));
    }
}

// Exactly the signature's bytes, or nothing: a missing file or one of another size.
std::optional<Bytes> readSignature(const Path &file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return std::nullopt;
    }
    // One byte more than a signature, so that a longer file shows: the buffer holds 65 bytes, and
    // a file of 70 fills them all and is refused by the count below.
    Bytes bytes(HelperPeerRequirement::signatureSize + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (filled != HelperPeerRequirement::signatureSize) {
        return std::nullopt;
    }
    bytes.resize(filled);
    return bytes;
}

// send() may take part of the bytes, so the loop goes on from what was taken. MSG_NOSIGNAL turns a
// closed peer into an EPIPE error, returned as false, where SIGPIPE would by default end the
// process.
bool writeAll(int fd, const Bytes &bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// The functions hold a reference to `processes`, which must outlive the facts and the connections
// made with them.
HelperPeerFacts HelperPeerFacts::system(const Processes &processes) {
    return {[&processes](std::int32_t pid) { return processes.executable(pid); },
            [&processes](std::int32_t pid) { return processes.startTicks(pid); },
            [] { return static_cast<std::uint32_t>(::getuid()); },
            [](std::int32_t pid) -> std::optional<Sha256::Digest> {
                // The process's own image, which stays what it runs even when its path is
                // replaced meanwhile.
                const std::string image = "/proc/" + std::to_string(pid) + "/exe";
                const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0) {
                    return std::nullopt;
                }
                auto digest = digestOf(fd);
                ::close(fd);
                return digest;
            }};
}

// The state shared by callers and reader threads. It is apart from the public object because a
// reader may still be running when the last owner lets that object go; the reader's shared pointer
// keeps this part until read() has returned.
struct UnixHelperConnection::Impl : std::enable_shared_from_this<UnixHelperConnection::Impl> {
    std::optional<Path> socketPath;
    // Handed over by the first open() and then -1; the public destructor closes it if no call ever
    // took it.
    int adopted = -1;
    HelperPeerRequirement requirement;
    HelperPeerFacts facts;

    // Guards the connection's state and handlers. send() takes it while holding writeMutex, so
    // code that holds it must not go on to lock writeMutex, or two threads could wait for each
    // other.
    std::mutex mutex;
    // Held while writing and while a descriptor is closed, so that a write never reaches a
    // descriptor number that was closed and reused.
    std::mutex writeMutex;
    int fd = -1;
    bool invalidated = false;
    // Goes on counting across reconnections, so a late answer cannot meet a newer call under the
    // same number. The first call gets 1.
    std::uint64_t lastCallID = 0;
    std::map<std::uint64_t, HelperCall> pending;
    std::function<void()> onInvalidated;
    std::function<void()> onInterrupted;
    std::function<void(Bytes)> onEvent;
    struct Reader {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<Reader> readers;

    ~Impl() {
        for (Reader &reader : readers) {
            if (reader.thread.joinable()) {
                reader.thread.detach(); // only a reader that let go of the last owner is left
            }
        }
        const std::lock_guard lock(writeMutex);
        if (fd >= 0) {
            ::close(fd);
        }
    }

    // The peer at the other end of a connected socket, checked once before the first frame.
    std::optional<HelperError> checkPeer(int socket) const {
        // SO_PEERCRED gives the user and pid the kernel recorded when the two ends were connected,
        // not something the peer says of itself.
        ucred credentials{};
        socklen_t length = sizeof credentials;
        if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
            length != sizeof credentials) {
            return helperError(HelperError::peerRejected, "The helper's identity cannot be read.");
        }
        if (credentials.uid != facts.userID()) {
            return helperError(HelperError::peerRejected, "The helper runs for another user.");
        }
        // The start time before and after the executable is read: a pid that was reused in
        // between names another process, which must not pass as the helper.
        const auto before = facts.startTicks(credentials.pid);
        const auto executable = facts.executable(credentials.pid);
        std::optional<Sha256::Digest> digest;
        if (requirement.signature && facts.executableDigest) {
            digest = facts.executableDigest(credentials.pid);
        }
        // Read last, so that the two readings bracket both the path and the digest: start ticks of
        // 500 before and 730 after mean another process took the pid. A start time that cannot be
        // read refuses the peer too.
        const auto after = facts.startTicks(credentials.pid);
        if (!before || !after || *before != *after) {
            return helperError(HelperError::peerRejected, "The helper's process changed.");
        }
        // The text of the two paths must be the same, with nothing resolved or normalised: a
        // doubled slash would already differ.
        if (!executable || executable->native() != requirement.executable.native()) {
            return helperError(HelperError::peerRejected, "The peer is not the helper.");
        }
        if (requirement.signature && !signedByMaker(*requirement.signature, digest)) {
            return helperError(HelperError::peerRejected, "The helper is not signed by its maker.");
        }
        return std::nullopt;
    }

    // The digest and the team identifier, signed with the maker's key in the signature file.
    static bool signedByMaker(const HelperPeerSignature &signature,
                              const std::optional<Sha256::Digest> &digest) {
        if (!signature.verify || !digest) {
            return false;
        }
        const auto signed_ = readSignature(signature.signatureFile);
        if (!signed_) {
            return false;
        }
        // The signed message is the 32 digest bytes followed directly by the 10 characters of the
        // identifier, 42 bytes in all; signer and checker must agree on this layout.
        Bytes message(digest->begin(), digest->end());
        message.insert(message.end(), HelperPeerRequirement::teamIdentifier.begin(),
                       HelperPeerRequirement::teamIdentifier.end());
        return signature.verify(signature.publicKey, message, *signed_);
    }

    // A connected, checked descriptor, or why there is none. Called under `mutex`.
    std::variant<int, HelperError> open() {
        // The mutex stays held through the connect and the peer checks, so other calls wait, and
        // the functions in `facts` must not call back into this connection.
        int socket = -1;
        if (adopted >= 0) {
            // An adopted descriptor is used once. After it ends there is no socket path to go back
            // to, so the next call is refused below and the connection is invalidated.
            socket = std::exchange(adopted, -1);
        } else {
            if (!socketPath) {
                return helperError(HelperError::invalid, "No helper can be reached.");
            }
            if (auto refused = checkSocketPath(*socketPath, facts.userID())) {
                return *refused;
            }
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string &path = socketPath->native();
            // The path needs room for its closing zero byte: sun_path holds 108 bytes on Linux, so
            // 107 characters fit and 108 are refused. `address` starts zeroed, which supplies that
            // byte.
            if (path.empty() || path.size() >= sizeof address.sun_path) {
                return helperError(HelperError::invalid, "The helper's socket path is too long.");
            }
            std::memcpy(address.sun_path, path.data(), path.size());
            socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (socket < 0) {
                return helperError(HelperError::invalid, std::strerror(errno));
            }
            if (::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) !=
                0) {
                const int error = errno;
                ::close(socket);
                return helperError(HelperError::invalid, std::strerror(error));
            }
        }
        if (auto refused = checkPeer(socket)) {
            ::close(socket);
            return *refused;
        }
        return socket;
    }

    // Called under `mutex`.
    void startReader(int socket) {
        auto finished = std::make_shared<std::atomic<bool>>(false);
        readers.push_back({std::thread([self = shared_from_this(), socket, finished] {
                               self->read(socket);
                               finished->store(true);
                           }),
                           finished});
    }

    // Joins the readers of earlier connections that have finished, outside `mutex`.
    void reapReaders() {
        std::vector<Reader> done;
        {
            const std::lock_guard lock(mutex);
            for (auto it = readers.begin(); it != readers.end();) {
                // A callback may call send() on a reader's own thread, and a thread cannot join
                // itself. A reader that is still running is left for a later call.
                if (it->finished->load() && it->thread.get_id() != std::this_thread::get_id()) {
                    done.push_back(std::move(*it));
                    it = readers.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (Reader &reader : done) {
            reader.thread.join();
        }
    }

    void read(int socket) {
        HelperFrameReader reader(HelperFrameReader::Side::client);
        std::vector<std::uint8_t> buffer(64 * 1024);
        std::vector<HelperFrame> frames;
        for (;;) {
            const ssize_t n = ::read(socket, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break; // end of file, a reset, or the descriptor was shut down
            }
            frames.clear();
            reader.feed(std::span(buffer.data(), static_cast<std::size_t>(n)), frames);
            // Callbacks run here on the reader's thread, one frame after another, so a slow one
            // delays the answers behind it. Frames decoded before a protocol error are still
            // delivered, because failed() is asked afterwards.
            for (HelperFrame &frame : frames) {
                dispatch(std::move(frame));
            }
            if (reader.failed()) {
                break; // not speaking this protocol: the connection ends
            }
        }
        ended(socket);
    }

    void dispatch(HelperFrame frame) {
        if (frame.kind == HelperFrameKind::event) {
            std::function<void(Bytes)> handler;
            {
                const std::lock_guard lock(mutex);
                // A copy is called after the lock is released, so the handler may replace itself
                // or make a call. Replacing it does not stop a copy already taken.
                handler = onEvent;
            }
            if (handler && !frame.oversized) {
                handler(std::move(frame.payload));
            }
            return;
        }
        HelperCall call;
        {
            const std::lock_guard lock(mutex);
            const auto found = pending.find(frame.callID);
            // An answer to no pending call, or of the other kind, is dropped.
            if (found == pending.end() || (frame.kind == HelperFrameKind::helloReply) !=
                                              static_cast<bool>(found->second.answer)) {
                // A call met by the wrong kind stays pending: a helloReply with the number of a
                // perform call leaves that call waiting for its reply.
                return;
            }
            // Taking the entry out under the lock settles a call at most once: ended() and
            // invalidate() also empty this map under the lock, and whoever removed the entry calls
            // back.
            call = std::move(found->second);
            pending.erase(found);
        }
        if (frame.oversized) {
            call.failed(helperError(HelperError::interrupted, "The helper's answer is too large."));
        } else if (frame.kind == HelperFrameKind::helloReply) {
            if (auto answer = decodeHelloAnswer(frame.payload)) {
                call.answer(std::move(*answer));
            } else {
                call.failed(
                    helperError(HelperError::interrupted, "The helper's answer is malformed."));
            }
        } else {
            call.reply(std::move(frame.payload));
        }
    }

    // The reader's socket ended: what is pending fails with 4097, and the next call connects
    // again.
    void ended(int socket) {
        std::map<std::uint64_t, HelperCall> failed;
        std::function<void()> handler;
        {
            const std::lock_guard lock(mutex);
            if (fd == socket) {
                // Reset before the descriptor is closed, so that a later send() opens a new
                // connection and does not pick up the old number.
                fd = -1;
                failed.swap(pending);
                if (!invalidated) {
                    handler = onInterrupted;
                }
            }
        }
        {
            // Waits for a frame that is still being written to this descriptor; a writer that
            // comes next finds `fd` already changed.
            const std::lock_guard lock(writeMutex);
            ::close(socket);
        }
        for (auto &[id, call] : failed) {
            call.failed(helperError(invalidated ? HelperError::invalid : HelperError::interrupted,
                                    "The connection to the helper ended."));
        }
        if (handler) {
            handler();
        }
    }

    void send(HelperFrameKind kind, const Bytes &payload, HelperCall call) {
        reapReaders();
        std::optional<HelperError> refused;
        bool invalidating = false;
        std::uint64_t callID = 0;
        {
            const std::lock_guard lock(mutex);
            if (invalidated) {
                refused = helperError(HelperError::invalid, "The connection was invalidated.");
            } else if (fd < 0) {
                auto opened = open();
                if (auto *error = std::get_if<HelperError>(&opened)) {
                    refused = *error;
                    // A failed attempt to connect ends this object for good, unlike an
                    // interruption, after which the next call tries again. invalidate() locks the
                    // mutex itself, so it has to wait until this block is left.
                    invalidating = true;
                } else {
                    fd = std::get<int>(opened);
                    startReader(fd);
                }
            }
            if (!refused) {
                callID = ++lastCallID;
                // Filed before the frame is written, so that a quick answer finds its call. A
                // refused call is not moved from, which leaves its `failed` usable below.
                pending.emplace(callID, std::move(call));
            }
        }
        if (refused) {
            if (invalidating) {
                invalidate();
            }
            call.failed(*refused);
            return;
        }
        const Bytes frame = encodeHelperFrame(kind, callID, payload);
        // Held from reading `fd` to the last byte, so that two callers' frames do not mix and
        // ended() cannot close the descriptor halfway.
        const std::lock_guard writing(writeMutex);
        int socket = -1;
        {
            const std::lock_guard lock(mutex);
            socket = fd;
        }
        // A failed write ends in the reader seeing the end of the connection, which fails the
        // call; a descriptor gone already failed it.
        if (socket >= 0) {
            static_cast<void>(writeAll(socket, frame));
        }
    }

    void invalidate() {
        std::map<std::uint64_t, HelperCall> failed;
        std::function<void()> handler;
        int socket = -1;
        {
            const std::lock_guard lock(mutex);
            if (invalidated) {
                return;
            }
            invalidated = true;
            failed.swap(pending);
            handler = std::move(onInvalidated);
            onInterrupted = nullptr;
            onEvent = nullptr;
            // `fd` itself is left as it is: closing is the reader's task, and ended() resets the
            // field once shutdown() has woken it.
            socket = fd;
        }
        if (socket >= 0) {
            ::shutdown(socket, SHUT_RDWR); // wakes the reader, which closes it
        }
        for (auto &[id, call] : failed) {
            call.failed(helperError(HelperError::invalid, "The connection was invalidated."));
        }
        if (handler) {
            handler();
        }
    }
};

// Turning the unique pointer into a shared one also sets up shared_from_this() in Impl, which
// startReader() relies on.
UnixHelperConnection::UnixHelperConnection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::shared_ptr<UnixHelperConnection> UnixHelperConnection::make(Path socketPath,
                                                                 HelperPeerRequirement requirement,
                                                                 HelperPeerFacts facts) {
    auto impl = std::make_unique<Impl>();
    impl->socketPath = std::move(socketPath);
    impl->requirement = std::move(requirement);
    impl->facts = std::move(facts);
    return std::make_shared<UnixHelperConnection>(std::move(impl));
}

std::shared_ptr<UnixHelperConnection>
UnixHelperConnection::adopt(int fd, HelperPeerRequirement requirement, HelperPeerFacts facts) {
    auto impl = std::make_unique<Impl>();
    impl->adopted = fd;
    impl->requirement = std::move(requirement);
    impl->facts = std::move(facts);
    return std::make_shared<UnixHelperConnection>(std::move(impl));
}

UnixHelperConnection::~UnixHelperConnection() {
    // Comes first because it shuts the socket down and so wakes a reader blocked in read(); a join
    // before that could wait for ever. Calls still pending are failed from here, on the destroying
    // thread.
    impl_->invalidate();
    std::vector<Impl::Reader> readers;
    {
        const std::lock_guard lock(impl_->mutex);
        // Moved out so that the joins happen without the mutex, which a reader still needs in
        // ended().
        readers.swap(impl_->readers);
        if (impl_->adopted >= 0) {
            ::close(std::exchange(impl_->adopted, -1));
        }
    }
    for (Impl::Reader &reader : readers) {
        if (reader.thread.get_id() == std::this_thread::get_id()) {
            // The last owner let go from inside a callback: the reader ends by itself.
            reader.thread.detach();
        } else if (reader.thread.joinable()) {
            reader.thread.join();
        }
    }
}

void UnixHelperConnection::setInvalidationHandler(std::function<void()> handler) {
    const std::lock_guard lock(impl_->mutex);
    impl_->onInvalidated = std::move(handler);
}

void UnixHelperConnection::setInterruptionHandler(std::function<void()> handler) {
    const std::lock_guard lock(impl_->mutex);
    impl_->onInterrupted = std::move(handler);
}

void UnixHelperConnection::setEventHandler(std::function<void(Bytes)> handler) {
    const std::lock_guard lock(impl_->mutex);
    impl_->onEvent = std::move(handler);
}

void UnixHelperConnection::resume() {}

void UnixHelperConnection::hello(std::int64_t clientVersion,
                                 std::function<void(HelperHelloAnswer)> answer,
                                 std::function<void(HelperError)> failed) {
    impl_->send(HelperFrameKind::hello, encodeHelloPayload(clientVersion),
                {std::move(answer), nullptr, std::move(failed)});
}

void UnixHelperConnection::perform(Bytes request, std::function<void(Bytes)> reply,
                                   std::function<void(HelperError)> failed) {
    if (request.size() > HelperFrameLimits::perform) {
        failed(helperError(HelperError::invalid, "The request is larger than the helper takes."));
        return;
    }
    impl_->send(HelperFrameKind::perform, request, {nullptr, std::move(reply), std::move(failed)});
}

void UnixHelperConnection::invalidate() { impl_->invalidate(); }

UnixHelperConnector::UnixHelperConnector(Processes &processes, std::optional<Path> runtimeDirectory)
    : processes_(processes), runtimeDirectory_(std::move(runtimeDirectory)) {}

std::shared_ptr<HelperConnection> UnixHelperConnector::connect(std::string_view serviceName) {
    // Stays empty without a runtime directory or a usable name. The directory /run/user/1000 and
    // the name `files` give /run/user/1000/moorlane/files.sock.
    std::optional<Path> socketPath;
    // A service name with a path separator would name another folder.
    if (runtimeDirectory_ && !runtimeDirectory_->empty() &&
        serviceName.find('/') == std::string_view::npos && !serviceName.empty()) {
        socketPath = *runtimeDirectory_ / "moorlane" / (std::string(serviceName) + ".sock");
    }
    // Without a path an empty one is passed on: its folder cannot be found, so the first call
    // fails with `invalid`, while connect() still returns an object. The `{}` requirement means
    // the fixed install path and no signature.
    auto connection = UnixHelperConnection::make(socketPath.value_or(Path()), {},
                                                 HelperPeerFacts::system(processes_));
    return connection;
}

std::optional<Path> UnixHelperConnector::helperURL() const {
    struct stat status {};
    // stat() follows links, so a link to a regular file counts as an installed helper.
    if (::stat(HelperPeerRequirement::installPath, &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return Path(HelperPeerRequirement::installPath);
}

bool UnixHelperConnector::openHelper() {
    if (!helperURL()) {
        return false;
    }
    return processes_.spawnDetached(HelperPeerRequirement::installPath, {"moorlane-helper"}).ok();
}

} // namespace moorlane::platform
