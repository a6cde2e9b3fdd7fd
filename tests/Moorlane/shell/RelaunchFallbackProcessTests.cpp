// The built relaunch fallback as the quitting instance leaves it behind: "moorlane
// relaunch-fallback <pid>" over a temporary home whose simulated macOS Dock this system hid,
// with the instance lock held by a new instance, by the quitting one, or by nobody. Its one-second
// checks are shortened through the test build's own setting; every other wait is bounded.
#include "Moorlane/shell/InstanceGuard.h"
#include "foundation/PropertyList.h"
#include "foundation/RawValue.h"
#include "platform/linux/LinuxFiles.h"
#include "tests/control/cli/RadozovCommand.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class RelaunchFallbackProcess : public testing::RadozovCommand {
  protected:
    void SetUp() override {
        RadozovCommand::SetUp();
        program = testing::builtBeside("moorlane");
        // The standard desktop with its macOS Dock running, hidden by this system, the user's
        // own values saved beside the application's defaults.
        temp.write("home/.config/Moorlane/simulated-desktop.json", R"({"systemDock": {}})");
        const RawValue hidden = RawValue::Dictionary{
            {"autohide", true}, {"autohide-delay", 1000.0}, {"orientation", "left"}};
        const Bytes bytes = PropertyList::write(hidden, PropertyList::Format::xml);
        temp.write(domainFile, std::string(bytes.begin(), bytes.end()), 0600);
        temp.write("home/.config/Moorlane/defaults.json",
                   R"({"savedSystemDockAutohide": false, "savedSystemDockAutohideDelay": 0.5})",
                   0600);
    }

    Path lockFile() const { return home() / ".config/Moorlane/instance.lock"; }
    RawValue domain() const {
        const std::string text = testing::contentsOf(temp / domainFile);
        return PropertyList::read(
            std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
    }
    // Holds the instance lock in this process, its record naming `pid`.
    void holdLock(std::int32_t pid) {
        InstanceGuard::Owner owner;
        owner.pid = pid;
        owner.bundleIdentifier = "com.halvardsen.Moorlane";
        owner.startedAt = 1;
        auto taken = InstanceGuard::acquire(lockFile(), owner, files);
        ASSERT_TRUE(taken && *taken) << (taken ? "held elsewhere" : taken.error().text);
        lease = *taken;
    }
    struct Timed {
        testing::Outcome outcome;
        double seconds = 0;
    };
    Timed fallback(std::int32_t quitting) const {
        const auto start = std::chrono::steady_clock::now();
        testing::Outcome outcome = run({"relaunch-fallback", std::to_string(quitting)},
                                       {{"MOORLANE_TEST_FALLBACK_CHECK_SECONDS", checkSeconds}});
        return {std::move(outcome),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    }

    static constexpr const char *domainFile = "home/.config/Moorlane/simulated-desktop/Library/"
                                              "Preferences/com.apple.dock.plist";
    static constexpr const char *checkSeconds = "0.01";
    static constexpr const char *restoredLine =
        "Relaunch: no new instance after 45 s; macOS Dock restored";
    platform::LinuxFiles files;
    std::shared_ptr<InstanceGuard::Lease> lease;
};

TEST_F(RelaunchFallbackProcess, ANewInstanceHoldingTheLockEndsItUntouched) {
    holdLock(getpid());
    const std::string before = testing::contentsOf(temp / domainFile);
    const Timed ended = fallback(getpid() + 1);
    EXPECT_EQ(ended.outcome.status, 0) << ended.outcome.err;
    EXPECT_EQ(ended.outcome.err.find(restoredLine), std::string::npos) << ended.outcome.err;
    EXPECT_EQ(testing::contentsOf(temp / domainFile), before);
}

TEST_F(RelaunchFallbackProcess, AfterFortyFiveChecksWithoutANewInstanceItRestores) {
    const auto restoredAfterAllChecks = [this](const Timed &ended) {
        EXPECT_EQ(ended.outcome.status, 0) << ended.outcome.err;
        EXPECT_NE(ended.outcome.err.find(restoredLine), std::string::npos) << ended.outcome.err;
        // 45 checks of 0.01 s each at the least.
        EXPECT_GE(ended.seconds, 0.45);
        const RawValue now = domain();
        ASSERT_NE(now.find("autohide"), nullptr);
        EXPECT_EQ(*now.find("autohide"), RawValue(false));
        ASSERT_NE(now.find("autohide-delay"), nullptr);
        EXPECT_EQ(*now.find("autohide-delay"), RawValue(0.5));
        const std::string defaults = testing::contentsOf(home() / ".config/Moorlane/defaults.json");
        EXPECT_EQ(defaults.find("savedSystemDockAutohide"), std::string::npos) << defaults;
    };
    // The quitting instance still holding the lock all along.
    holdLock(getpid());
    restoredAfterAllChecks(fallback(getpid()));

    // Nobody holding it: the same, from a hide made anew.
    lease.reset();
    SetUp();
    restoredAfterAllChecks(fallback(getpid()));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
