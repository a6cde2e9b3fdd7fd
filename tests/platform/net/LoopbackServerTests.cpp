#include "platform/net/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

int connectTo(std::uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    EXPECT_EQ(::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    return socket;
}

TEST(LoopbackServer, ServesEachConnectionOnItsOwnAndEndsBlockedHandlers) {
    std::atomic<int> finished{0};
    auto server = LoopbackServer::start([&finished](int socket) {
        char byte = 0;
        // Echoes bytes until the peer closes or the server shuts the connection down.
        while (::recv(socket, &byte, 1, 0) == 1) {
            ::send(socket, &byte, 1, MSG_NOSIGNAL);
        }
        ++finished;
    });
    ASSERT_NE(server, nullptr);
    EXPECT_NE(server->port(), 0);

    const int first = connectTo(server->port());
    const int second = connectTo(server->port());
    char answer = 0;
    ASSERT_EQ(::send(second, "b", 1, MSG_NOSIGNAL), 1);
    ASSERT_EQ(::recv(second, &answer, 1, 0), 1);
    EXPECT_EQ(answer, 'b');
    ASSERT_EQ(::send(first, "a", 1, MSG_NOSIGNAL), 1);
    ASSERT_EQ(::recv(first, &answer, 1, 0), 1);
    EXPECT_EQ(answer, 'a');
    EXPECT_EQ(server->connectionCount(), 2U);

    // Both handlers are blocked in a read; ending the server ends them.
    server.reset();
    EXPECT_EQ(finished.load(), 2);
    EXPECT_EQ(::recv(first, &answer, 1, 0), 0);
    ::close(first);
    ::close(second);
}

TEST(LoopbackServer, ClosesAConnectionBeyondItsLimitAtOnce) {
    std::atomic<int> served{0};
    auto server = LoopbackServer::start(
        [&served](int socket) {
            ++served;
            char byte = 0;
            ::send(socket, "!", 1, MSG_NOSIGNAL);
            while (::recv(socket, &byte, 1, 0) == 1) {
            }
        },
        {.maxOpen = 1});
    ASSERT_NE(server, nullptr);
    const int first = connectTo(server->port());
    char answer = 0;
    // The first is being served once its greeting arrives.
    ASSERT_EQ(::recv(first, &answer, 1, 0), 1);
    const int second = connectTo(server->port());
    EXPECT_EQ(::recv(second, &answer, 1, 0), 0);
    EXPECT_EQ(server->connectionCount(), 1U);
    // Once the first is closed by the server (after it left the open set), a new one is served.
    ::shutdown(first, SHUT_WR);
    EXPECT_EQ(::recv(first, &answer, 1, 0), 0);
    const int third = connectTo(server->port());
    EXPECT_EQ(::recv(third, &answer, 1, 0), 1);
    EXPECT_EQ(answer, '!');
    server.reset();
    EXPECT_EQ(served.load(), 2);
    ::close(first);
    ::close(second);
    ::close(third);
}

TEST(LoopbackServer, JoinsTheThreadsOfEndedConnections) {
    auto server = LoopbackServer::start([](int socket) { ::send(socket, "!", 1, MSG_NOSIGNAL); });
    ASSERT_NE(server, nullptr);
    for (int i = 0; i < 12; ++i) {
        const int socket = connectTo(server->port());
        char byte = 0;
        ASSERT_EQ(::recv(socket, &byte, 1, 0), 1);
        // The server closes the socket after the handler marked itself ended.
        ASSERT_EQ(::recv(socket, &byte, 1, 0), 0);
        ::close(socket);
    }
    // Every connection but the last was joined when the next one was accepted.
    EXPECT_EQ(server->connectionCount(), 12U);
    EXPECT_EQ(server->heldThreads(), 1U);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
