/*
 * Runs the client's connection against a helper played by a thread in this same process, first
 * over a socketpair and then over a listening socket in a temporary folder. Calls go out through
 * the connection, the peer thread answers or stays silent, and each outcome comes back through a
 * promise that the test waits on. The tests cover matching replies to calls, limits on size, the
 * loss of the peer, and the checks on who the peer is and who owns the socket's folder. A peer
 * that fails a check must not receive a single byte.
 */
#include "platform/linux/UnixHelperConnection.h"

#include "platform/linux/LinuxProcesses.h"

#include "tests/platform/TemporaryFolder.h"
#include "tests/platform/helper/HelperPeers.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace peertest;

// Gives each test a connected pair of sockets. The fixture closes neither end, so a test has to
// hand both on or close them itself; FramePeer closes the one it is given.
class UnixHelperConnectionTest : public ::testing::Test {
  protected:
    UnixHelperConnectionTest() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
            // A constructor cannot use the ASSERT macros, which return from the function, so a
            // failure is thrown.
            throw std::runtime_error("socketpair failed");
        }
        clientFd = fds[0];
        peerFd = fds[1];
    }

    // Kept in the fixture, so it outlives the connections made in a test body, whose peer facts
    // are built from it.
    LinuxProcesses processes;
    int clientFd = -1;
    int peerFd = -1;
};

TEST_F(UnixHelperConnectionTest, FramesAndCapsThroughASocketpair) {
    // Atomic because the handler may run on a thread other than the test's.
    std::atomic<int> events{0};
    FramePeer peer(peerFd, [](const HelperFrame &frame) {
        if (frame.kind == HelperFrameKind::perform && frame.payload == bytesOf("big")) {
            // One byte over the reply cap, sent in full: skipped, that call fails.
            Bytes header = encodeHelperFrame(HelperFrameKind::reply, frame.callID, {});
            const std::uint32_t length = HelperFrameLimits::reply + 1;
            // Writes the length highest byte first: shifts of 24, 16, 8 and 0.
            for (int i = 0; i < 4; ++i) {
                header[static_cast<std::size_t>(i)] =
                    static_cast<std::uint8_t>(length >> (8 * (3 - i)));
            }
            // The payload is really sent, so the client has to read past all of it to find the
            // next frame.
            header.resize(header.size() + length, 'x');
            return header;
        }
        return standardAnswer(frame);
    });
    auto connection =
        UnixHelperConnection::adopt(clientFd, ourselves(), HelperPeerFacts::system(processes));
    std::promise<Bytes> event;
    connection->setEventHandler([&](Bytes bytes) {
        // A promise can be set only once and throws the second time, so later events are counted
        // and not stored.
        if (events++ == 0) {
            event.set_value(std::move(bytes));
        }
    });
    connection->resume();

    // The callbacks of an Outcome hold its address and fulfil its one promise. Each call therefore
    // needs an Outcome of its own that stays in place until get returns.
    Outcome hello;
    connection->hello(4, hello.onAnswer(), hello.onError());
    // std::get throws if the outcome is an error, so a failed hello also fails the test here.
    EXPECT_EQ(std::get<HelperHelloAnswer>(hello.get()), (HelperHelloAnswer{4, {"windowList"}, {}}));
    // The peer stores a frame before it answers it, so once the reply is in, the frame is there to
    // read.
    EXPECT_EQ(decodeHelloPayload(peer.frames().at(0).payload), 4);

    Outcome perform;
    connection->perform(bytesOf(R"({"windows":{"pid":5}})"), perform.onReply(), perform.onError());
    EXPECT_EQ(std::get<Bytes>(perform.get()), bytesOf(R"({"done":{}})"));

    // A request over the cap is refused before anything is written.
    const std::size_t before = peer.bytesRead();
    Outcome tooLarge;
    // One byte over the cap of 16384 for a request.
    connection->perform(Bytes(16385, ' '), tooLarge.onReply(), tooLarge.onError());
    EXPECT_EQ(errorCode(tooLarge.get()), HelperError::invalid);

    Outcome oversized;
    connection->perform(bytesOf("big"), oversized.onReply(), oversized.onError());
    // Only the call whose reply was too large fails. The connection lives on, as the next call
    // shows.
    EXPECT_EQ(errorCode(oversized.get()), HelperError::interrupted);
    // Only the 13-byte header and the three bytes of "big" have been added, so nothing of the
    // refused request reached the peer. The peer counts bytes before it answers, so the number is
    // settled by now.
    EXPECT_EQ(peer.bytesRead(), before + HelperFrameLimits::headerSize + 3);

    Outcome after;
    connection->perform(bytesOf("{}"), after.onReply(), after.onError());
    EXPECT_EQ(std::get<Bytes>(after.get()), bytesOf(R"({"done":{}})")) << "the stream goes on";

    // Sent from the test's thread while the peer's thread may also write; the lock in write keeps
    // the two frames from mixing.
    peer.write(encodeHelperFrame(HelperFrameKind::event, 0, bytesOf("e")));
    auto delivered = event.get_future();
    ASSERT_EQ(delivered.wait_for(patience), std::future_status::ready);
    EXPECT_EQ(delivered.get(), bytesOf("e"));
}

TEST_F(UnixHelperConnectionTest, AnswersToNoPendingCallOrOfTheOtherKindAreDropped) {
    // The three frames go out in one write with the real reply last, so the client meets both
    // wrong ones while the call is still pending.
    FramePeer peer(peerFd, [](const HelperFrame &frame) {
        if (frame.kind != HelperFrameKind::perform) {
            return standardAnswer(frame);
        }
        // Before the real reply: one for a call never made, and a hello answer under this
        // call's number.
        Bytes stream = encodeHelperFrame(HelperFrameKind::reply, frame.callID + 100,
                                         bytesOf(R"({"stray":{}})"));
        const Bytes wrongKind = encodeHelperFrame(HelperFrameKind::helloReply, frame.callID,
                                                  encodeHelloAnswer({4, {}, {}}));
        const Bytes real = standardAnswer(frame);
        stream.insert(stream.end(), wrongKind.begin(), wrongKind.end());
        stream.insert(stream.end(), real.begin(), real.end());
        return stream;
    });
    auto connection =
        UnixHelperConnection::adopt(clientFd, ourselves(), HelperPeerFacts::system(processes));
    connection->resume();
    Outcome first;
    connection->perform(bytesOf("{}"), first.onReply(), first.onError());
    EXPECT_EQ(std::get<Bytes>(first.get()), bytesOf(R"({"done":{}})"));
    // The stray answers left nothing behind that a later call could take for its own.
    Outcome second;
    connection->perform(bytesOf("{}"), second.onReply(), second.onError());
    EXPECT_EQ(std::get<Bytes>(second.get()), bytesOf(R"({"done":{}})"));
}

TEST_F(UnixHelperConnectionTest, EndOfFileFailsEveryPendingCallWith4097) {
    // No bytes means no answer, but the frames are still recorded, which the wait below relies on.
    FramePeer peer(peerFd, [](const HelperFrame &) { return Bytes{}; }); // silent
    auto connection =
        UnixHelperConnection::adopt(clientFd, ourselves(), HelperPeerFacts::system(processes));
    std::promise<void> interrupted;
    connection->setInterruptionHandler([&] { interrupted.set_value(); });
    Outcome first;
    Outcome second;
    connection->hello(4, first.onAnswer(), first.onError());
    connection->perform(bytesOf("{}"), second.onReply(), second.onError());
    // Both requests must have reached the peer before it closes; otherwise a call might fail for
    // not having been sent rather than for being cut off.
    while (peer.frames().size() < 2) {
        std::this_thread::yield();
    }
    // Shuts the socket down in both directions, which the client reads as the end of the stream.
    // The descriptor itself stays open until the peer is destroyed.
    peer.close();
    EXPECT_EQ(errorCode(first.get()), HelperError::interrupted);
    EXPECT_EQ(errorCode(second.get()), HelperError::interrupted);
    // The handler runs in addition to the errors of the single calls. It sets a promise, which
    // allows for one run only.
    EXPECT_EQ(interrupted.get_future().wait_for(patience), std::future_status::ready);
}

// Each failed identity check refuses before a single byte is written.
TEST_F(UnixHelperConnectionTest, APeerThatIsNotTheHelperIsRefusedWith4102) {
    // Each case starts from a requirement and facts that fit this process and spoils one of them,
    // so one check alone can be the cause of the refusal.
    struct Case {
        const char *name;
        std::function<void(HelperPeerRequirement &, HelperPeerFacts &)> change;
    };
    // Each reading gives a new value, 100 and then 101, as if the process number had passed to
    // another process between two looks.
    std::atomic<std::uint64_t> ticks{100};
    const Case cases[] = {
        {"another executable",
         [](HelperPeerRequirement &r, HelperPeerFacts &) {
             r.executable = HelperPeerRequirement::installPath;
         }},
        {"another user",
         [](HelperPeerRequirement &, HelperPeerFacts &f) {
             f.userID = [] { return static_cast<std::uint32_t>(::getuid() + 1); };
         }},
        {"start time changed while the executable was read",
         [&](HelperPeerRequirement &, HelperPeerFacts &f) {
             f.startTicks = [&](std::int32_t) { return std::optional<std::uint64_t>(ticks++); };
         }},
        {"process gone",
         [](HelperPeerRequirement &, HelperPeerFacts &f) {
             // An empty optional stands for an executable that can no longer be read.
             f.executable = [](std::int32_t) { return std::optional<Path>(); };
         }},
    };
    ::close(clientFd);
    ::close(peerFd);
    // A refusal ends a connection, so every case gets a fresh pair and the fixture's own is closed
    // unused.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        // This peer would answer properly, so the error cannot come from its silence.
        FramePeer peer(fds[1], standardAnswer);
        HelperPeerRequirement requirement = ourselves();
        HelperPeerFacts facts = HelperPeerFacts::system(processes);
        c.change(requirement, facts);
        auto connection = UnixHelperConnection::adopt(fds[0], requirement, facts);
        std::atomic<bool> invalidated{false};
        connection->setInvalidationHandler([&] { invalidated = true; });
        Outcome hello;
        connection->hello(4, hello.onAnswer(), hello.onError());
        EXPECT_EQ(errorCode(hello.get()), HelperError::peerRejected);
        // Read as soon as the error has arrived, without waiting, so the invalidation handler has
        // to run before the call's error is delivered.
        EXPECT_TRUE(invalidated);
        Outcome later;
        connection->perform(bytesOf("{}"), later.onReply(), later.onError());
        // The refusal is reported to the call that met it; calls made later find the connection
        // invalid.
        EXPECT_EQ(errorCode(later.get()), HelperError::invalid);
        EXPECT_EQ(peer.bytesRead(), 0U);
    }
    // The numbers are closed and may be given out again by the system, so the fixture stops naming
    // them.
    clientFd = peerFd = -1;
}

// A listening socket in a runtime folder of the test's own.
class ListeningHelper {
  public:
    explicit ListeningHelper(const Path &socketPath) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The terminating zero is not copied; it comes from the zeroed structure.
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.native().size());
        if (::bind(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(fd_, 4) != 0) {
            throw std::runtime_error("cannot listen");
        }
        // Accepts a single connection and leaves its frames to a FramePeer. Further clients would
        // only wait in the queue of the listening socket.
        thread_ = std::thread([this] {
            // Also returns, with an error, when the destructor shuts the socket down, so a helper
            // nobody connected to can still end.
            const int accepted = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted >= 0) {
                peer_ = std::make_unique<FramePeer>(accepted, standardAnswer);
            }
        });
    }
    // The order matters: shutting down wakes the accept, joining ends the thread that sets the
    // peer, and only then may the peer be destroyed and the descriptor closed.
    ~ListeningHelper() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        peer_.reset();
        ::close(fd_);
    }

  private:
    int fd_ = -1;
    std::thread thread_;
    // Set on the accepting thread and touched elsewhere only after that thread is joined, so it
    // needs no lock.
    std::unique_ptr<FramePeer> peer_;
};

TEST_F(UnixHelperConnectionTest, TheSocketAndItsFolderMustBeTheUsersOwn) {
    ::close(clientFd);
    ::close(peerFd);
    clientFd = peerFd = -1;
    TemporaryFolder runtime;
    const Path folder = runtime.path() / "moorlane";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const Path socketPath = folder / "service.sock";
    UnixHelperConnector connector(processes, runtime.path());
    // Makes a new connection for each try and returns 0 for a hello that was answered, otherwise
    // the error's code.
    const auto helloCode = [&](const std::string &service) {
        auto connection = UnixHelperConnection::make(folder / (service + ".sock"), ourselves(),
                                                     HelperPeerFacts::system(processes));
        Outcome hello;
        connection->hello(4, hello.onAnswer(), hello.onError());
        const auto outcome = hello.get();
        return std::holds_alternative<HelperHelloAnswer>(outcome) ? 0 : errorCode(outcome);
    };

    EXPECT_EQ(helloCode("service"), HelperError::invalid) << "nothing listening";
    {
        ListeningHelper helper(socketPath);
        EXPECT_EQ(helloCode("service"), 0);
    }
    ::unlink(socketPath.c_str());
    {
        // The first helper's socket file outlived it and had to be unlinked, because bind refuses
        // a path that exists.
        ListeningHelper helper(socketPath);
        ASSERT_EQ(::symlink(socketPath.c_str(), (folder / "link.sock").c_str()), 0);
        // The helper is listening behind the link, so it is the link itself that is refused.
        EXPECT_EQ(helloCode("link"), HelperError::peerRejected) << "a link to a socket";
        ASSERT_EQ(::chmod(folder.c_str(), 0770), 0);
        EXPECT_EQ(helloCode("service"), HelperError::peerRejected) << "group-writable folder";
        // Back to a private folder, so the refusal below cannot be put down to the folder's mode.
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
        // The connector's own connections look where the runtime folder says, and find the
        // helper's fixed executable not behind it.
        Outcome hello;
        connector.connect("service")->hello(4, hello.onAnswer(), hello.onError());
        EXPECT_EQ(errorCode(hello.get()), HelperError::peerRejected);
    }
    Outcome escaped;
    // This name would lead to service.sock directly in the runtime folder, outside the helper's
    // own. It ends with the same code as a socket nobody listens on.
    connector.connect("../service")->hello(4, escaped.onAnswer(), escaped.onError());
    EXPECT_EQ(errorCode(escaped.get()), HelperError::invalid);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
