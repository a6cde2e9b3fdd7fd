// The settings window makes the application a regular one while it is open.
#include "Moorlane/shell/SettingsWindow.h"

#include "Moorlane/systemdock/SystemDock.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimulatedPlatform.h"
#include "platform/sim/VirtualTime.h"

#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Shows and closes one settings window on a simulated desktop, and reads the activation policy
// back from the desktop's world. SystemDock's own flag and the effect on the application are thus
// checked separately.
TEST(SettingsWindowActivation, OpenTheApplicationIsRegularClosedAnAccessoryAgain) {
    platform::sim::VirtualTime time;
    platform::TemporaryFolder temp;
    const auto desktop = platform::sim::Desktop::live(platform::sim::DesktopWorld::standard(),
                                                      time.mainLoop(), time.clock());
    // The application itself has to be running in the world first: policy() dereferences its entry
    // without a check.
    desktop->launch(platform::sim::ownApplication());
    const auto record = platform::sim::makePlatform(time, *desktop, temp.path());
    platform::ScopedPlatform installed(*record);
    // SystemDock keeps its activation state in statics that outlive a test, so it is cleared here
    // and again at the end.
    SystemDock::reset();
    const auto policy = [&] {
        return desktop->world()->application(platform::sim::simulatedProcessID)->policy;
    };

    SettingsWindow window;
    window.show(std::nullopt);
    EXPECT_TRUE(SystemDock::activation().settingsOpen);
    EXPECT_EQ(policy(), platform::ActivationPolicy::regular);
    window.close();
    EXPECT_FALSE(SystemDock::activation().settingsOpen);
    EXPECT_EQ(policy(), platform::ActivationPolicy::accessory);
    SystemDock::reset();
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
