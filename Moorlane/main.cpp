// The Moorlane executable: the relaunch fallback or the relaunch of a moved copy when asked to be
// one, the control command when its arguments say so (also started through its "radozov" link),
// otherwise the desktop application.
//
// Nothing of the application is made before the arguments are classified or in a static
// initialiser: every radozov call starts this executable and must start as fast as the control
// command alone.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/shell/AppDelegate.h"
#include "Moorlane/shell/LaunchStandIns.h"
#include "Moorlane/shell/MoveToApplications.h"
#include "control/cli/DockControlMain.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxSignals.h"
#include "platform/runtime/MainLoop.h"
#include "platform/windows/DrawingModule.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    using namespace moorlane;
    const std::vector<std::string> arguments(argv, argv + argc);
    if (const auto code = RelaunchFallback::runIfRequested(arguments)) {
        return *code;
    }
    if (MoveToApplications::isRelaunchRequest(arguments)) {
        // Left behind by a move into the Applications folder: opens the moved copy once this
        // process's predecessor has ended. It opens through the application's workspace.
        const auto live =
            platform::makeLinuxPlatform({.role = platform::LinuxOptions::Role::application});
        const platform::ScopedPlatform installed(*live);
        return MoveToApplications::runRelaunch(arguments);
    }
    {
        // The control command's record, as a control call always had it: no thread, no signal
        // blocked (Ctrl-C still ends "radozov mcp").
        const auto control = platform::makeLinuxPlatform();
        const platform::ScopedPlatform installed(*control);
        if (const auto code = DockControlMain::runIfControlInvocation(arguments)) {
            return *code;
        }
    }

    // The process has one thread here: every thread the application's record starts inherits
    // the blocked mask, so the three signals reach only the signalfd of the main loop.
    auto signals = std::make_unique<platform::LinuxSignals>();
    signals->blockEarly({SIGTERM, SIGINT, SIGHUP});
    const auto live =
        platform::makeLinuxPlatform({.role = platform::LinuxOptions::Role::application});
    signals->attach(*live->mainLoop);
    live->signals = std::move(signals);
    // Cairo and Pango, for the application only: the control call above never maps them.
    if (const auto failure = platform::DrawingModule::loadBesideExecutable(*live)) {
        std::fprintf(stderr, "Moorlane: %s\n", failure->c_str());
    }
    const platform::ScopedPlatform installed(*live);

    const auto delegate = AppDelegate::make(DockManager::shared(), AppDelegate::Services::system());
    // No icon in any dock: the application's record lists this process on the simulated desktop
    // with the accessory policy already. Activation is followed from the start, then the menus
    // are installed and the launch runs, on the loop's first turn.
    live->mainLoop->post([delegate] {
        delegate->observeActivation();
        delegate->installApplicationMenus();
        delegate->applicationDidFinishLaunching();
    });
    const int status = live->mainLoop->run();
    // The process-wide manager outlives this record, which its members were made over: end here
    // rather than let static destructors reach a platform that is gone. The lock was released
    // and the panels closed by the termination that ended the loop.
    std::fflush(nullptr);
    _exit(status);
}
