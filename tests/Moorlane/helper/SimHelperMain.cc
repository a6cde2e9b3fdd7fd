// moorlane-sim-helper: the simulated helper as a process of its own, for black-box tests.
//
//     moorlane-sim-helper SOCKET [--desktop FILE] [--reply-delay SECONDS]
//     moorlane-sim-helper SOCKET --hang-up cut|refused
//
// Listens at SOCKET (in a folder the caller made), offers every operation and lacks nothing,
// and answers requests through the simulated helper service, acting on a live simulated desktop:
// the one FILE describes (simulated-desktop.json's form), else the standard one. Its Trash is
// the folder "Trash" beside SOCKET. Prints "listening" once it listens and "received <kind>"
// for every request it receives, each on a line of its own; ends when its standard input ends.
//
// With --hang-up it is a hostile helper that passes the peer checks and then spoils every
// connection once the client's first frame came: `cut` sends the first bytes of a hello reply and
// closes mid-frame, `refused` sends a frame of a kind no client takes and waits for the client to
// end the connection. It serves one connection at a time and, when its standard input ends,
// prints "connections <n>" (how many it accepted) and ends.
#include "platform/helper/HelperFrames.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxMainLoop.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopFile.h"
#include "platform/sim/Helper.h"
#include "platform/sim/SimulatedTrash.h"

#include "tests/helperkit/SimulatedHelperService.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

// Waits up to a second for the socket to be readable and reads what is there; false at its end.
bool readSome(int socket) {
    pollfd ready{socket, POLLIN, 0};
    if (::poll(&ready, 1, 1000) <= 0) {
        return false;
    }
    char buffer[4096];
    return ::read(socket, buffer, sizeof buffer) > 0;
}

int hangUp(const std::string &socketPath, const std::string &mode) {
    using namespace moorlane;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
        return 1;
    }
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 ||
        ::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0) {
        std::fprintf(stderr, "cannot listen at %s\n", socketPath.c_str());
        return 1;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    std::atomic<bool> stopping = false;
    std::thread input([&] {
        char buffer[256];
        while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
        stopping = true;
        ::shutdown(listener, SHUT_RDWR);
    });
    // `cut`: the header and a byte of a well-formed reply; `refused`: a kind no client takes.
    Bytes spoiled = platform::encodeHelperFrame(platform::HelperFrameKind::helloReply, 1,
                                                platform::encodeHelloAnswer({4, {"badges"}, {}}));
    spoiled.resize(platform::HelperFrameLimits::headerSize + 1);
    if (mode == "refused") {
        spoiled = platform::encodeHelperFrame(static_cast<platform::HelperFrameKind>(0x7f), 1, {});
    }
    long accepted = 0;
    while (!stopping) {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        ++accepted;
        if (readSome(client)) {
            static_cast<void>(::send(client, spoiled.data(), spoiled.size(), MSG_NOSIGNAL));
            if (mode == "refused") {
                while (readSome(client)) {
                }
            }
        }
        ::close(client);
    }
    input.join();
    ::close(listener);
    ::unlink(socketPath.c_str());
    std::printf("connections %ld\n", accepted);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    using namespace moorlane;
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: moorlane-sim-helper SOCKET [--desktop FILE] "
                             "[--reply-delay SECONDS] | --hang-up cut|refused\n");
        return 2;
    }
    const Path socketPath = argv[1];
    double replyDelay = 0;
    std::optional<Path> desktopFile;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--reply-delay") {
            replyDelay = std::strtod(argv[i + 1], nullptr);
        } else if (option == "--desktop") {
            desktopFile = argv[i + 1];
        } else if (option == "--hang-up" &&
                   (std::string(argv[i + 1]) == "cut" || std::string(argv[i + 1]) == "refused")) {
            return hangUp(argv[1], argv[i + 1]);
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    platform::LinuxMainLoop loop;
    platform::LinuxClock clock;
    auto files = std::make_shared<platform::LinuxFiles>();
    const platform::sim::DesktopWorld world =
        desktopFile ? platform::sim::DesktopFile::read(*files, *desktopFile)
                    : platform::sim::DesktopWorld::standard();
    const auto desktop = platform::sim::Desktop::live(world, loop, clock, files);
    platform::sim::SimulatedTrash trash(desktop->log(), socketPath.parent_path() / "Trash");
    testing::SimulatedHelperService service(desktop, trash);

    auto helper = platform::sim::Helper::make(loop);
    std::vector<std::string> operations;
    for (HelperOperation operation : allCases<HelperOperation>()) {
        operations.emplace_back(rawValue(operation));
    }
    helper->setHelloAnswer({HelperProtocol::version, operations, {}});
    helper->setReplyDelay(replyDelay);
    service.serve(*helper); // its events; the requests go through the line printed first
    helper->setTimedService([&service](const Bytes &request) {
        std::string kind = "unreadable";
        try {
            kind = rawValue(HelperProtocol::decodeRequest(request).kind());
        } catch (const HelperProtocol::CodingError &) {
        }
        std::printf("received %s\n", kind.c_str());
        std::fflush(stdout);
        return service.answer(request);
    });
    if (!helper->listen(socketPath)) {
        std::fprintf(stderr, "cannot listen at %s\n", argv[1]);
        return 1;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    std::thread input([&loop] {
        char buffer[256];
        while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
        loop.quit(0);
    });
    const int status = loop.run();
    input.join();
    ::unlink(socketPath.c_str());
    return status;
}
