// The keystroke controller on the simulated desktop: which targets are refused before anything
// is posted, the re-check at the moment of posting, the key codes and flags that go out, and the
// helper route of the sandbox.
#include "Moorlane/actions/DockActionError.h"
#include "Moorlane/actions/PIDBoundDockKeyboard.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/actions/ThrownText.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Runs the keystroke controller against a scripted desktop where application 301 is in front and
// Accessibility is granted. The permission lives in two places: the fixture's facts, which the
// controller reads through a callback, and the simulated world behind the posting step. Tests
// change one without the other to show which check refused. Accepted keys are read back from the
// desktop's log, refusals as the text of the thrown error.
constexpr const char *selectTarget = "Select the target application before using this action";

platform::sim::DesktopWorld editingWorld() {
    auto world = platform::sim::DesktopWorld::standard();
    world.applications.push_back({.pid = 301, .bundleID = "com.example.editor", .name = "Editor"});
    // Running but with accessory policy, so it is a target that exists and must still be refused.
    world.applications.push_back({.pid = 302,
                                  .bundleID = "com.example.palette",
                                  .name = "Palette",
                                  .policy = platform::ActivationPolicy::accessory});
    world.input.activeApplication = 301;
    world.accessibilityTrusted = true;
    return world;
}

class PIDBoundDockKeyboardTest : public ::testing::Test {
  protected:
    // Without this the controller would refuse 301 for the missing permission, whatever the world
    // says.
    PIDBoundDockKeyboardTest() { facts.accessibilityTrusted = true; }

    // The callback rebuilds the environment from `facts` when it is called, so a test may change
    // them after the controller exists.
    PIDBoundDockKeyboard keyboard() {
        return PIDBoundDockKeyboard(std::make_unique<NativeDockKeyboardEnvironment>(),
                                    [this] { return RuntimeEnvironment(facts); });
    }
    // The keys posted, as "pid key modifier-bits down|up".
    std::vector<std::string> posted() const {
        std::vector<std::string> out;
        for (const auto &call : app.desktop->log().calls("monitors")) {
            // Other calls logged under the same name group are skipped, so the result holds key
            // events alone, in the order they were posted.
            if (call.name == "postKey") {
                out.push_back(call.arguments.at(0) + " " + call.arguments.at(1) + " " +
                              call.arguments.at(2) + " " + call.arguments.at(3));
            }
        }
        return out;
    }
    void bringToFront(std::int32_t pid) {
        app.desktop->change(
            [pid](platform::sim::DesktopWorld &w) { w.input.activeApplication = pid; });
    }

    SimulatedApplication app{editingWorld()};
    RuntimeFacts facts;
};

TEST_F(PIDBoundDockKeyboardTest, TheEditingKeysGoToTheFrontApplication) {
    PIDBoundDockKeyboard keys = keyboard();
    // The four sends are compared below as one list, so their order counts. Undo and redo share
    // key 6 and differ by the Shift bit.
    for (const auto kind : {DockActionKind::copy, DockActionKind::paste, DockActionKind::undo,
                            DockActionKind::redo}) {
        EXPECT_EQ(testing::thrownText([&] { keys.send(kind, 301); }), std::nullopt);
    }
    // Command is 1 << 20 (1048576), with Shift 1 << 17 more (1179648); each key down, then up.
    EXPECT_EQ(posted(), (std::vector<std::string>{"301 8 1048576 down", "301 8 1048576 up",
                                                  "301 9 1048576 down", "301 9 1048576 up",
                                                  "301 6 1048576 down", "301 6 1048576 up",
                                                  "301 6 1179648 down", "301 6 1179648 up"}));
    EXPECT_EQ(keys.unavailableReason(301), std::nullopt);
    // The target is a good one here, so the refusal comes from the kind of action and has a text
    // of its own.
    EXPECT_EQ(testing::thrownText([&] { keys.send(DockActionKind::volumeUp, 301); }),
              "Unsupported keyboard action");
}

TEST_F(PIDBoundDockKeyboardTest, ImproperTargetsAreRefusedWithNothingPosted) {
    PIDBoundDockKeyboard keys = keyboard();
    const std::int32_t self = static_cast<std::int32_t>(::getpid());
    // 0 and -1 name no process, self is the test program, 302 is an accessory, 999 is not added by
    // editingWorld(), and 201 is not the application in front.
    for (const std::int32_t pid : {0, -1, self, 302, 999, 201}) {
        EXPECT_EQ(keys.unavailableReason(pid), selectTarget) << pid;
        EXPECT_EQ(testing::thrownText([&] { keys.send(DockActionKind::copy, pid); }), selectTarget)
            << pid;
    }
    EXPECT_EQ(keys.unavailableReason(std::nullopt), selectTarget);
    EXPECT_TRUE(posted().empty());

    // The same controller is asked again. 301 is still a proper target, so the answer now names
    // the permission and not the target.
    facts.accessibilityTrusted = false;
    EXPECT_EQ(keys.unavailableReason(301),
              "Enable Accessibility for Moorlane in System Settings to send keyboard commands");
}

TEST_F(PIDBoundDockKeyboardTest, AFrontThatMovedBeforeThePostIsRefusedByTheRecheck) {
    // What send() checked at the click no longer holds when the events go out.
    bringToFront(201);
    // Used directly, without the controller, so the refusal can come from nowhere but the check
    // inside post().
    NativeDockKeyboardEnvironment environment;
    // Key 8 with 0x100000, which is 1 << 20: the same event that copy sends.
    EXPECT_EQ(testing::thrownText([&] { environment.post(8, 0x100000, 301); }), selectTarget);
    EXPECT_TRUE(posted().empty());

    // With 301 in front again, the permission taken from the world is the one thing left to
    // refuse. The fixture's facts still say trusted.
    bringToFront(301);
    app.desktop->change([](platform::sim::DesktopWorld &w) { w.accessibilityTrusted = false; });
    EXPECT_EQ(testing::thrownText([&] { environment.post(8, 0x100000, 301); }),
              "Enable Accessibility for Moorlane in System Settings to send keyboard commands");
    EXPECT_TRUE(posted().empty());
}

TEST_F(PIDBoundDockKeyboardTest, TheHelperTakesTheKeystrokeInTheSandboxAndAFailureBeeps) {
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    // The sandbox alone does not open this route in the test: the helper is also listed as able to
    // take key commands.
    facts.helperOperations = {HelperOperation::keyCommand};
    PIDBoundDockKeyboard keys = keyboard();
    // No error is thrown, because the failure is not known until after send() has returned.
    EXPECT_EQ(testing::thrownText([&] { keys.send(DockActionKind::paste, 301); }), std::nullopt);
    // The link is not connected here: its failed reply comes on the main loop and only beeps.
    app.time.runUntilIdle();
    // A failed helper request does not fall back to posting the key from this process.
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(app.desktop->log().calls("dialogs").size(), 1u);
    EXPECT_EQ(app.desktop->log().calls("dialogs").at(0).name, "beep");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
