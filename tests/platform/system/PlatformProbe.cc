// A small program the platform tests start as a real process (kept out of the test binary: its
// name ends in .cc). Modes:
//   probe signals   blocks SIGTERM, SIGINT and SIGHUP, takes them over on the real main loop,
//                   writes "ready" and then each signal's number on a line of its own, and exits 0
//                   after the fourth
//   probe hang      the same, but the first signal arms the exit watchdog (0.5 s, status 0; then
//                   a second arming of 30 s, status 3, which must not win) and the main thread
//                   never returns to the loop
//   probe busy      takes them over with an exit watchdog (0.5 s, status 0), writes "ready", and
//                   its main thread never runs the loop: only the watchdog can end it
//   probe wait ...  waits until it is ended; the other arguments are only there to be read
#include "platform/linux/LinuxMainLoop.h"
#include "platform/linux/LinuxSignals.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void say(const std::string &line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const auto written = write(STDOUT_FILENO, text.data(), text.size());
}

int takeSignals(bool hang) {
    using namespace moorlane::platform;
    // Before anything could start a thread.
    LinuxMainLoop loop;
    LinuxSignals signals(loop);
    signals.blockEarly({SIGTERM, SIGINT, SIGHUP});
    int received = 0;
    auto taken = signals.takeOver({SIGTERM, SIGINT, SIGHUP}, [&](int signal) {
        say(std::to_string(signal));
        if (hang) {
            signals.armExitWatchdog(0.5, 0);
            signals.armExitWatchdog(30, 3);
            while (true) {
                pause();
            }
        }
        if (++received == 4) {
            loop.quit(0);
        }
    });
    say("ready");
    return loop.run();
}

// The main thread held up for good from the start: the signals' own thread must still bound
// the exit.
int busyMainThread() {
    using namespace moorlane::platform;
    LinuxMainLoop loop;
    LinuxSignals signals(loop);
    signals.blockEarly({SIGTERM, SIGINT, SIGHUP});
    auto taken = signals.takeOver(
        {SIGTERM, SIGINT, SIGHUP}, [](int signal) { say(std::to_string(signal)); },
        Signals::ExitWatchdog{.seconds = 0.5, .status = 0});
    say("ready");
    while (true) {
        pause();
    }
}

} // namespace

int main(int argc, char **argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "signals" || mode == "hang") {
        return takeSignals(mode == "hang");
    }
    if (mode == "busy") {
        return busyMainThread();
    }
    if (mode == "wait") {
        while (true) {
            pause();
        }
    }
    std::fprintf(stderr, "probe: unknown mode\n");
    return 2;
}
