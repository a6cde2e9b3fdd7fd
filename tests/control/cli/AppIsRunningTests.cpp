// Whether the application runs, told from the real process table: processes of the
// application's executable started by the test, their argument lists classified by the command
// line's own rules.
#include "control/cli/DockControlMain.h"
#include "control/store/ApplicationLookup.h"
#include "control/store/EnvironmentProbe.h"
#include "control/store/SystemDockWindow.h"
#include "control/store/SystemEnvironment.h"
#include "tests/control/store/SimulatedMachine.h"
#include "tests/platform/ChildProcess.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

bool isControlCall(const std::vector<std::string> &arguments) {
    return DockControlMain::classify(arguments).kind == DockControlMain::Invocation::Kind::control;
}

// The real process table, seen only through the processes the test started (other tests and
// the machine may run instances of their own meanwhile), with the argument lists of chosen
// processes unreadable.
class TestProcesses final : public platform::Processes {
  public:
    std::set<std::int32_t> started;
    std::set<std::int32_t> unreadable;

    bool isAlive(std::int32_t pid) const override { return real_.isAlive(pid); }
    std::vector<std::int32_t> processIDs() const override {
        std::vector<std::int32_t> seen;
        for (const std::int32_t pid : real_.processIDs()) {
            if (started.count(pid) != 0 || pid == real_.currentProcessID()) {
                seen.push_back(pid);
            }
        }
        return seen;
    }
    std::optional<std::vector<std::string>> arguments(std::int32_t pid) const override {
        if (unreadable.count(pid) != 0) {
            return std::nullopt;
        }
        return real_.arguments(pid);
    }
    std::optional<Path> executable(std::int32_t pid) const override {
        return real_.executable(pid);
    }
    std::optional<std::uint32_t> ownerUserID(std::int32_t pid) const override {
        return real_.ownerUserID(pid);
    }
    std::int32_t currentProcessID() const override { return real_.currentProcessID(); }
    std::uint32_t currentRealUserID() const override { return real_.currentRealUserID(); }

  private:
    platform::LinuxProcesses real_;
};

// Processes of the application's executable started by the test: copies of the shell named
// "moorlane", waiting on their input.
class AppIsRunningTest : public ::testing::Test {
  protected:
    AppIsRunningTest() {
        auto processes = std::make_unique<TestProcesses>();
        processes_ = processes.get();
        machine.platform().processes = std::move(processes);
        // The control call's shell reads its commands from a file named like a command word.
        machine.temp().write("work/state", "read line\n");
    }

    std::unique_ptr<platform::ChildProcess> start(std::vector<std::string> arguments,
                                                  std::optional<uid_t> user = std::nullopt,
                                                  const std::string &name = "moorlane") {
        const Path program = platform::copyOfShell(machine.temp().folder("bin"), name);
        auto child = std::make_unique<platform::ChildProcess>(
            platform::ChildProcess::Options{.program = program,
                                            .arguments = std::move(arguments),
                                            .workingFolder = machine.temp() / "work",
                                            .user = user});
        processes_->started.insert(child->pid());
        return child;
    }

    void makeUnreadable(std::int32_t pid) { processes_->unreadable.insert(pid); }

    SimulatedMachine machine;
    TestProcesses *processes_ = nullptr;
    SystemDockWindow finder{machine.platform()};
    EnvironmentProbe probe{EnvironmentProbe::Services::over(machine.platform())};
    ApplicationLookup lookup{*machine.platform().files, *machine.platform().paths,
                             *machine.platform().clock};
    SystemEnvironment environment{machine.platform(), finder, probe, lookup, isControlCall};
};

TEST_F(AppIsRunningTest, AControlCallIsNotTheApplicationButAnApplicationRunIs) {
    const auto control = start({"moorlane", "state"});
    const auto helper =
        start({"moorlane-helper", "-c", "read line"}, std::nullopt, "moorlane-helper");
    EXPECT_EQ(environment.appIsRunning(), false);
    // Started by the system with a launch argument: the application.
    const auto app = start({"moorlane", "-c", "read line"});
    EXPECT_EQ(environment.appIsRunning(), true);
    app->end();
    EXPECT_EQ(environment.appIsRunning(), false);
}

TEST_F(AppIsRunningTest, AnUnreadableArgumentListMakesTheAnswerUnknown) {
    const auto control = start({"moorlane", "state"});
    makeUnreadable(control->pid());
    EXPECT_EQ(environment.appIsRunning(), std::nullopt);
    // A readable application run decides anyway.
    const auto app = start({"moorlane", "-c", "read line"});
    EXPECT_EQ(environment.appIsRunning(), true);
}

TEST_F(AppIsRunningTest, AnEndedProcessIsNoInstance) {
    const auto app = start({"moorlane", "-c", "read line"});
    app->endWithoutReaping();
    EXPECT_EQ(environment.appIsRunning(), false);
}

TEST_F(AppIsRunningTest, AnotherUsersInstanceDoesNotCount) {
    if (getuid() != 0) {
        GTEST_SKIP() << "only root can start a process as another user";
    }
    // The other user must reach the copy of the shell and the working folder.
    ASSERT_EQ(chmod(machine.temp().path().c_str(), 0755), 0);
    const auto other = start({"moorlane", "-c", "read line"}, 65534);
    EXPECT_EQ(environment.appIsRunning(), false);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
