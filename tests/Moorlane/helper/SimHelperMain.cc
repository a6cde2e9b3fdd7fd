// moorlane-sim-helper: the simulated helper as a process of its own, for black-box tests.
//
//     moorlane-sim-helper SOCKET [--desktop FILE] [--reply-delay SECONDS]
//
// Listens at SOCKET (in a folder the caller made), offers every operation and lacks nothing,
// and answers requests through the simulated helper service, acting on a live simulated desktop:
// the one FILE describes (simulated-desktop.json's form), else the standard one. Its Trash is
// the folder "Trash" beside SOCKET. Prints "listening" once it listens and "received <kind>"
// for every request it receives, each on a line of its own; ends when its standard input ends.
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxMainLoop.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopFile.h"
#include "platform/sim/Helper.h"
#include "platform/sim/SimulatedTrash.h"

#include "tests/helperkit/SimulatedHelperService.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

int main(int argc, char **argv) {
    using namespace moorlane;
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: moorlane-sim-helper SOCKET [--desktop FILE] "
                             "[--reply-delay SECONDS]\n");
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
