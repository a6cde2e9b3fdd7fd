// A running application as the tile tests need one: a process identifier, an optional bundle
// path and identifier, a name and a launch date; everything else answers plainly.
#pragma once

#include "platform/desktop/Workspace.h"

#include <memory>
#include <optional>
#include <string>

namespace moorlane::tiletest {

// The getters read the public fields at the time of the call, so a test can change a field after
// handing the object over and the code under test sees the new value.
class FakeApp final : public platform::RunningApplication {
  public:
    std::int32_t processID = 0;
    std::optional<std::string> identifier{};
    std::optional<std::string> name{};
    std::optional<Path> bundle{};
    std::optional<double> launched{};
    platform::ActivationPolicy activation = platform::ActivationPolicy::regular;
    // Set by the test alone: hide() and unhide() below report success and leave it as it is.
    bool hidden = false;

    std::int32_t pid() const override { return processID; }
    std::optional<std::string> bundleID() const override { return identifier; }
    std::optional<std::string> localizedName() const override { return name; }
    std::optional<Path> bundlePath() const override { return bundle; }
    platform::ActivationPolicy policy() const override { return activation; }
    std::optional<double> launchDate() const override { return launched; }
    bool isActive() const override { return false; }
    bool isHidden() const override { return hidden; }
    bool isTerminated() const override { return false; }
    // This and the calls below claim success without changing any state, so the application is
    // still neither active nor terminated afterwards.
    bool activate() override { return true; }
    bool hide() override { return true; }
    bool unhide() override { return true; }
    bool terminate() override { return true; }
    bool forceTerminate() override { return true; }
};

// Makes a shared application. The bundle path, the identifier and the launch date stay absent
// unless given.
inline std::shared_ptr<FakeApp> app(std::int32_t pid, std::optional<std::string> bundle,
                                    std::optional<std::string> id = std::nullopt,
                                    std::optional<double> launched = std::nullopt) {
    auto made = std::make_shared<FakeApp>();
    made->processID = pid;
    // A path is made just when one was passed, so that an application without a bundle answers
    // with no path instead of an empty one.
    if (bundle) {
        made->bundle = Path(*bundle);
    }
    made->identifier = std::move(id);
    made->launched = launched;
    // The name follows from the process identifier, so pid 9 is called "App 9" and two
    // applications with different pids can be told apart.
    made->name = "App " + std::to_string(pid);
    return made;
}

} // namespace moorlane::tiletest
