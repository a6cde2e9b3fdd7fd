// moorlane-sim-helper: the simulated helper as a process of its own, for black-box tests.
//
//     moorlane-sim-helper SOCKET [--reply-delay SECONDS]
//
// Listens at SOCKET (in a folder the caller made), offers every operation and lacks nothing,
// and answers requests through the simulated helper service. Prints "listening" once it
// listens and "received <kind>" for every frame it receives, each on a line of its own; ends
// when its standard input ends.
#include "platform/linux/LinuxMainLoop.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/Helper.h"

#include "tests/Moorlane/helper/SimulatedHelperService.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char **argv) {
    using namespace moorlane;
    if (argc < 2) {
        std::fprintf(stderr, "usage: moorlane-sim-helper SOCKET [--reply-delay SECONDS]\n");
        return 2;
    }
    double replyDelay = 0;
    if (argc == 4 && std::string(argv[2]) == "--reply-delay") {
        replyDelay = std::strtod(argv[3], nullptr);
    }
    platform::LinuxMainLoop loop;
    auto helper = platform::sim::Helper::make(loop);
    std::vector<std::string> operations;
    for (HelperOperation operation : allCases<HelperOperation>()) {
        operations.emplace_back(rawValue(operation));
    }
    helper->setHelloAnswer({HelperProtocol::version, operations, {}});
    helper->setReplyDelay(replyDelay);
    helper->setService([&loop](const Bytes &request) {
        std::string kind = "unreadable";
        try {
            kind = rawValue(HelperProtocol::decodeRequest(request).kind());
        } catch (const HelperProtocol::CodingError &) {
        }
        std::printf("received %s\n", kind.c_str());
        std::fflush(stdout);
        static_cast<void>(loop);
        return testing::simulatedHelperService(request);
    });
    if (!helper->listen(argv[1])) {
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
    ::unlink(argv[1]);
    return status;
}
