// Opening, revealing and hiding applications through the seam, over the simulated desktop, with
// its call log as the evidence of what was asked.
#include "Moorlane/support/AppActivationServices.h"

#include "platform/desktop/Workspace.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::ActivationPolicy;
using platform::sim::DesktopWorld;
using platform::sim::simulatedProcessID;

// Asks AppActivationServices to open, reveal and hide over a desktop of six applications, then
// reads back what the desktop logged. hidden() takes the process ids of the hide calls from that
// log in call order, and busyDesktop() supplies applications that hiding must pass over for
// different reasons. The record from system() reaches the workspace, whereas a record filled with
// lambdas only notes what it was asked.
std::vector<std::string> hidden(platform::sim::Desktop &desktop) {
    std::vector<std::string> pids;
    for (const auto &call : desktop.log().calls()) {
        // front() is undefined on an empty vector, so the arguments are checked first.
        if (call.name == "hide" && !call.arguments.empty()) {
            pids.push_back(call.arguments.front());
        }
    }
    return pids;
}

DesktopWorld busyDesktop() {
    DesktopWorld world = DesktopWorld::standard();
    world.systemDock.reset();
    // With 20 kept, only 21 and 24 may be hidden: the first entry is this process, 22 is an
    // accessory and 23 is prohibited. The order matters too, since one test cuts the list down to
    // its first two entries.
    world.applications = {
        {.pid = simulatedProcessID, .bundleID = "com.halvardsen.Moorlane", .resident = true},
        {.pid = 20, .bundleID = "org.example.kept"},
        {.pid = 21, .bundleID = "org.example.editor"},
        {.pid = 22, .bundleID = "org.example.menu", .policy = ActivationPolicy::accessory},
        {.pid = 23, .bundleID = "org.example.agent", .policy = ActivationPolicy::prohibited},
        {.pid = 24, .bundleID = "org.example.mail"},
    };
    return world;
}

TEST(AppActivationServices, HideOthersHidesOnlyOtherRegularRunningApplications) {
    SimulatedApplication app(busyDesktop());
    // Fetched before the quit, so that the handle of an ended application can be put back into the
    // list by hand.
    const auto terminated = app.desktop->application(24);
    ASSERT_TRUE(app.desktop->quit(24));
    auto running = app.desktop->applications();
    running.push_back(terminated); // still listed after it quit

    AppActivationServices::hideOtherApplications(app.desktop->application(20), running,
                                                 simulatedProcessID);
    // 24 is regular but has ended, so 21 alone is left to hide.
    EXPECT_EQ(hidden(*app.desktop), (std::vector<std::string>{"21"}));
    EXPECT_TRUE(app.desktop->application(21)->isHidden());
    EXPECT_FALSE(app.desktop->application(20)->isHidden());
}

TEST(AppActivationServices, HideOthersWithOnlyThisAndTheKeptApplicationHidesNothing) {
    DesktopWorld world = busyDesktop();
    // Keeps this process and 20, the two that hiding must always spare.
    world.applications.resize(2);
    SimulatedApplication app(world);
    AppActivationServices::system().hideOthers(app.desktop->application(20));
    EXPECT_TRUE(hidden(*app.desktop).empty());
    // An empty list is accepted and hides nothing either.
    AppActivationServices::hideOtherApplications(app.desktop->application(20), {},
                                                 simulatedProcessID);
    EXPECT_TRUE(hidden(*app.desktop).empty());
}

TEST(AppActivationServices, SystemRecordReachesTheWorkspace) {
    SimulatedApplication app(busyDesktop());
    const AppActivationServices services = AppActivationServices::system();

    services.reveal("/home/user/Documents/Plan.txt");
    services.hideOthers(app.desktop->application(20));
    // Here 24 is still running, so it is hidden after 21.
    EXPECT_EQ(hidden(*app.desktop), (std::vector<std::string>{"21", "24"}));

    bool opened = false;
    std::optional<std::string> failure;
    services.open("/Applications/Missing.app", {.activates = true},
                  [&](auto application, std::optional<std::string> error) {
                      opened = application != nullptr;
                      failure = std::move(error);
                  });
    // The callback writes to locals by reference, so it has to run before this test returns.
    app.time.runUntilIdle();
    EXPECT_FALSE(opened);
    // opened starts out false and would pass even if no answer came; the error text proves that
    // the callback ran.
    EXPECT_TRUE(failure.has_value());

    std::vector<std::string> names;
    for (const auto &call : app.desktop->log().calls("workspace")) {
        names.push_back(call.name);
        if (call.name == "revealInFileViewer") {
            EXPECT_EQ(call.arguments, (std::vector<std::string>{"/home/user/Documents/Plan.txt"}));
        }
    }
    // The two hide calls are those for 21 and 24, and the failed opening is logged as well.
    EXPECT_EQ(names,
              (std::vector<std::string>{"revealInFileViewer", "hide", "hide", "openApplication"}));
}

TEST(AppActivationServices, ARecordingSubstituteLaunchesNothing) {
    SimulatedApplication app(busyDesktop());
    std::vector<std::string> asked;
    const AppActivationServices recording{
        .open =
            [&](const Path &bundle, const platform::OpenConfiguration &configuration,
                AppActivationServices::Opened) {
                asked.push_back("open " + bundle.native() +
                                (configuration.activates ? " activating" : ""));
            },
        .reveal = [&](const Path &file) { asked.push_back("reveal " + file.native()); },
        .hideOthers =
            [&](const AppActivationServices::Application &kept) {
                asked.push_back("hideOthers " + std::to_string(kept->pid()));
            },
    };
    // The completion may be null because the recording function ignores it.
    recording.open("/Applications/Atlas.app", {.activates = true}, nullptr);
    recording.reveal("/tmp/a");
    recording.hideOthers(app.desktop->application(20));
    EXPECT_EQ(asked, (std::vector<std::string>{"open /Applications/Atlas.app activating",
                                               "reveal /tmp/a", "hideOthers 20"}));
    // The applications exist on the desktop, so an empty workspace log shows that the calls went
    // to the lambdas alone.
    EXPECT_TRUE(app.desktop->log().calls("workspace").empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
