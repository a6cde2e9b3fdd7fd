// helperlink-probe: the helper link as a process of its own, for black-box tests.
//
//     APP_SANDBOX_CONTAINER_ID=probe helperlink-probe SOCKET HELPER_EXECUTABLE
//
// Runs the link against the helper listening at SOCKET, trusting only a peer that runs
// HELPER_EXECUTABLE. Reads requests in their wire form, one per line, from standard input, and
// prints JSON lines: {"state":"<state>"} whenever the link's state changes, and
// {"reply":<reply>} for each request. Ends once standard input has ended and every request has
// its reply.
#include "Moorlane/helper/HelperLink.h"
#include "control/store/EnvironmentProbe.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxMainLoop.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxQueues.h"
#include "platform/linux/UnixHelperConnection.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

void printLine(const std::string &line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    using namespace moorlane;
    if (argc != 3) {
        std::fprintf(stderr, "usage: helperlink-probe SOCKET HELPER_EXECUTABLE\n");
        return 2;
    }
    platform::Platform record;
    record.clock = std::make_unique<platform::LinuxClock>();
    auto loop = std::make_unique<platform::LinuxMainLoop>();
    platform::MainLoop &mainLoop = *loop;
    record.mainLoop = std::move(loop);
    record.queues = std::make_unique<platform::LinuxQueues>();
    auto processes = std::make_unique<platform::LinuxProcesses>();
    platform::Processes &facts = *processes;
    record.processes = std::move(processes);
    platform::ScopedPlatform installed(record);

    HelperLink::Services services = HelperLink::Services::system();
    const std::string socketPath = argv[1];
    platform::HelperPeerRequirement requirement;
    requirement.executable = argv[2];
    services.connect = [&]() -> std::shared_ptr<platform::HelperConnection> {
        return platform::UnixHelperConnection::make(socketPath, requirement,
                                                    platform::HelperPeerFacts::system(facts));
    };
    services.helperURL = [&]() -> std::optional<Path> { return Path(argv[2]); };
    services.sandboxed = [] { return EnvironmentProbe::shared().sandboxed(); };
    services.noteHelperOperations = [](auto, auto) {};
    const auto link = HelperLink::make(services);

    std::string lastState;
    const auto printState = [&] {
        const std::string state = link->state().description();
        if (state != lastState) {
            lastState = state;
            printLine(R"({"state":")" + state + R"("})");
        }
    };
    printState();
    link->start(printState);

    int pending = 0;
    bool inputEnded = false;
    const auto finishIfDone = [&] {
        if (inputEnded && pending == 0) {
            mainLoop.quit(0);
        }
    };
    std::thread input([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
            mainLoop.post([&, line] {
                try {
                    const HelperRequest request = HelperProtocol::decodeRequest(line);
                    ++pending;
                    link->perform(request, true, [&](HelperReply reply) {
                        const Bytes bytes = HelperProtocol::encode(reply);
                        printLine(R"({"reply":)" + std::string(bytes.begin(), bytes.end()) + "}");
                        --pending;
                        finishIfDone();
                    });
                } catch (const HelperProtocol::CodingError &) {
                    printLine(R"({"error":"unreadable request"})");
                }
            });
        }
        mainLoop.post([&] {
            inputEnded = true;
            finishIfDone();
        });
    });
    const int status = mainLoop.run();
    input.join();
    link->stop();
    return status;
}
