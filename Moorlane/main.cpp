// The Moorlane executable: the control command when its arguments say so (also started through
// its "radozov" link), otherwise the desktop application, which this build does not have yet.
#include "control/cli/ControlIO.h"
#include "control/cli/DockControlMain.h"
#include "platform/Platform.h"

#include <string>
#include <vector>

int main(int argc, char **argv) {
    using namespace moorlane;
    const std::vector<std::string> arguments(argv, argv + argc);
    const auto live = platform::makeLinuxPlatform();
    const platform::ScopedPlatform installed(*live);
    if (const auto code = DockControlMain::runIfControlInvocation(arguments)) {
        return *code;
    }
    // Starting nothing must not look like a successful start.
    ControlIO::system().err(DockControlMain::commandName(arguments) +
                            ": the Moorlane desktop application is not part of this build; for "
                            "the control command see: radozov help");
    return 1;
}
