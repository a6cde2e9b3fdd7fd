// Test support: a whole platform record on virtual time over a live simulated desktop, rooted in
// the test's own temporary folder and installed for the fixture's life, so that the application's
// code runs against the simulation and never touches the user's folders.
//
//     SimulatedApplication app(world);
//     app.desktop->log().calls("workspace");
#pragma once

#include "Moorlane/keyboard/HotKeyRegistry.h"
#include "control/store/EnvironmentProbe.h"
#include "platform/Platform.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopWorld.h"
#include "platform/sim/SimulatedPlatform.h"
#include "platform/sim/VirtualTime.h"
#include "tests/platform/TemporaryFolder.h"

#include <memory>
#include <string>
#include <vector>

namespace moorlane {

struct SimulatedApplication {
    explicit SimulatedApplication(
        platform::sim::DesktopWorld world = platform::sim::DesktopWorld::standard())
        : desktop(platform::sim::Desktop::live(std::move(world), time.mainLoop(), time.clock())),
          record(platform::sim::makePlatform(time, *desktop, temp.path())), installed(*record) {}
    // What a test's manager learnt of Finder automation is not the next test's.
    ~SimulatedApplication() { EnvironmentProbe::shared().forgetAutomationFinder(); }

    // The addresses handed to the workspace to open, in order.
    std::vector<std::string> openedURLs() const {
        std::vector<std::string> urls;
        for (const auto &call : desktop->log().calls("workspace")) {
            if (call.name == "open") {
                urls.push_back(call.arguments.at(0));
            }
        }
        return urls;
    }

    // The macOS Dock's preferences out of reach, as for a sandboxed process that has not been
    // given its file: a first launch then shows the shared default list, mirrored by no dock.
    void withoutSystemDockPreferences() {
        desktop->change([](platform::sim::DesktopWorld &world) {
            if (world.systemDock) {
                world.systemDock->preferences.reset();
            }
        });
    }

    platform::TemporaryFolder temp;
    platform::sim::VirtualTime time;
    std::shared_ptr<platform::sim::Desktop> desktop;
    std::unique_ptr<platform::Platform> record;
    platform::ScopedPlatform installed;
    // The application's hot keys over the record's centre, as main() installs them.
    HotKeyRegistry hotKeys{*record->hotKeys};
    HotKey::ScopedRegistry hotKeysInstalled{hotKeys};
};

} // namespace moorlane
