// The application's update checker wiring: where its values live (the user defaults, memory only
// in test runs), how its notices reach the user (the manager's short notice, by no dock and
// without a sound) and where its log lines go (the manager's log).
//
//     UpdateChecker checker(MoorlaneUpdates::preferences(), moorlaneUpdateTexts, {});
//     checker.notify = MoorlaneUpdates::notices(manager);
//     checker.log = MoorlaneUpdates::logLines(manager);
//     MoorlaneUpdates::start(checker, sandboxed, didOnboard);
//
// Main thread.
#pragma once

#include "Moorlane/updates/MoorlaneUpdateTexts.h"
#include "updates/UpdateChecker.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace moorlane {

class DockManager;

namespace MoorlaneUpdates {

std::unique_ptr<UpdatePreferences> preferences();
std::function<void(std::string)> notices(const std::shared_ptr<DockManager> &manager);
std::function<void(const std::string &)> logLines(const std::shared_ptr<DockManager> &manager);

// The host of the scripted stand-in; .test is a name no network resolves.
inline constexpr const char *scriptedHost = "updates.moorlane.test";

// A stand-in for the update plug-in, so that a development run on the simulated desktop can show
// the update rows and their alerts: every check finds the scripted version and build, with its
// download on scriptedHost; with `installer` it also offers an installer whose runs end
// cancelled. Answers reach their completions on `mainLoop`, as the plug-in's do.
UpdaterHandle scriptedHandle(const std::string &version, std::int64_t build, bool installer,
                             platform::MainLoop &mainLoop);

// The development stand-in for the plug-in, which main installs over the simulated desktop (the
// desktop's description names it, or it gives none); empty elsewhere.
std::function<std::optional<UpdaterHandle>()> &developmentPlugIn();

// Starts the checker over the loaded plug-in; a build whose Info names no update host (a
// development build) takes the development stand-in instead while it gives one.
void start(UpdateChecker &checker, bool sandboxed, bool didOnboard);

} // namespace MoorlaneUpdates

} // namespace moorlane
