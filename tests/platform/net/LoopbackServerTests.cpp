#include "platform/net/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// A trickled head is handed to the admission with how much of it was already decided on, so
// that the decision need not scan those bytes again: each byte is new to exactly one call.
TEST(LoopbackServer, TellsTheAdmissionWhichBytesItAlreadyDecidedOn) {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::size_t, std::size_t>> calls; // received, decided
    auto server = LoopbackServer::start(
        [](LoopbackServer::Admitted admitted) { ::send(admitted.socket, "!", 1, MSG_NOSIGNAL); },
        {.decide =
             [&](std::string_view received, std::size_t decided) {
                 const std::lock_guard lock(mutex);
                 calls.emplace_back(received.size(), decided);
                 changed.notify_all();
                 return LoopbackServer::Verdict{received.ends_with("!")
                                                    ? LoopbackServer::Verdict::Kind::admit
                                                    : LoopbackServer::Verdict::Kind::wait,
                                                {}};
             }},
        {});
    ASSERT_NE(server, nullptr);
    const int socket = connectTo(server->port());
    const std::string head = "GET / HTTP/1.1\r\nX: y\r\n!";
    for (std::size_t i = 0; i < head.size(); ++i) {
        ASSERT_EQ(::send(socket, &head[i], 1, MSG_NOSIGNAL), 1);
        // The next byte only once this one was decided on, so each comes in a read of its own.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] {
            return !calls.empty() && calls.back().first == i + 1;
        }));
    }
    char answer = 0;
    EXPECT_EQ(::recv(socket, &answer, 1, 0), 1);
    ::close(socket);
    server.reset();
    ASSERT_EQ(calls.size(), head.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].first, i + 1);
        EXPECT_EQ(calls[i].second, i);
    }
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

double processorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int highestOpenDescriptor() {
    int highest = 2;
    if (DIR *folder = ::opendir("/proc/self/fd")) {
        while (const dirent *entry = ::readdir(folder)) {
            highest = std::max(highest, std::atoi(entry->d_name));
        }
        ::closedir(folder);
    }
    return highest;
}

TEST(LoopbackServer, PausesRatherThanSpinsWhileOutOfDescriptors) {
    std::atomic<int> served{0};
    auto server = LoopbackServer::start([&served](int socket) {
        ++served;
        ::send(socket, "!", 1, MSG_NOSIGNAL);
    });
    ASSERT_NE(server, nullptr);
    // One connection served first: the accept thread runs before descriptors run out (the
    // sanitizers' runtime needs one at a thread's first virtual call).
    const int first = connectTo(server->port());
    char answer = 0;
    ASSERT_EQ(::recv(first, &answer, 1, 0), 1);
    // Its end: the server's descriptor for it is closed.
    ASSERT_EQ(::recv(first, &answer, 1, 0), 0);
    ::close(first);
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);

    // Every descriptor below the lowered limit taken, so the server's accept fails.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit lowered = before;
    lowered.rlim_cur = rlim_t(highestOpenDescriptor() + 1);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> fillers;
    for (int filler = ::dup(0); filler >= 0; filler = ::dup(0)) {
        fillers.push_back(filler);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server->port());
    const bool connected =
        ::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    const double startedProcessor = processorSeconds();
    const auto startedWall = std::chrono::steady_clock::now();
    // The observation window: a spinning accept loop spends it on a processor.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const double spentProcessor = processorSeconds() - startedProcessor;
    const double spentWall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - startedWall).count();
    for (const int filler : fillers) {
        ::close(filler);
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    ASSERT_TRUE(connected);
    EXPECT_EQ(served.load(), 1);
    EXPECT_LT(spentProcessor, spentWall / 4);

    // Once descriptors are free again, the waiting connection is served.
    EXPECT_EQ(::recv(client, &answer, 1, 0), 1);
    EXPECT_EQ(answer, '!');
    ::close(client);
    server.reset();
    EXPECT_EQ(served.load(), 2);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
