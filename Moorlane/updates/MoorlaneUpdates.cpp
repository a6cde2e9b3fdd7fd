/*
 * Connects an update checker to the rest of the application through small callables. The
 * preferences, the notice hook and the log hook are given to the checker first; start() then
 * decides what it runs on. That is a handle from the function kept in developmentPlugIn(), such as
 * scriptedHandle() makes, or else whatever the checker's own start finds.
 */
#include "Moorlane/updates/MoorlaneUpdates.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/MachineState.h"
#include "platform/Platform.h"
#include "platform/system/AppBundle.h"
#include "updates/UpdaterLoader.h"

#include <nlohmann/json.hpp>

namespace moorlane::MoorlaneUpdates {

std::unique_ptr<UpdatePreferences> preferences() {
    return std::make_unique<StandardUpdatePreferences>([] { return MachineState::persists(); });
}

std::function<void(std::string)> notices(const std::shared_ptr<DockManager> &manager) {
    // The weak pointer keeps the hook from holding the manager alive; once the manager is gone, a
    // notice is dropped.
    return [weak = std::weak_ptr<DockManager>(manager)](const std::string &text) {
        if (const auto alive = weak.lock()) {
            alive->report(text, std::nullopt, false);
        }
    };
}

std::function<void(const std::string &)> logLines(const std::shared_ptr<DockManager> &manager) {
    return [weak = std::weak_ptr<DockManager>(manager)](const std::string &line) {
        if (const auto alive = weak.lock()) {
            alive->log(line);
        }
    };
}

UpdaterHandle scriptedHandle(const std::string &version, std::int64_t build, bool installer,
                             platform::MainLoop &mainLoop) {
    // Built once and copied into the check, so repeated checks answer alike: version "2.0" and
    // build 200 give "version":"2.0" and "build":200.
    const std::string reply = nlohmann::json{
        {"outcome", "available"},
        {"version", version},
        {"build", build},
        {"minimumSystemVersion", "13.0"},
        {"download", "https://updates.moorlane.test/Moorlane.dmg"}, // on scriptedHost
        {"notes", ""}}.dump();
    UpdaterHandle handle;
    handle.host = scriptedHost;
    // The loop is held by reference and must outlive the handle and its copies.
    handle.check = [&mainLoop, reply](const std::string &, UpdateTextHandler done) {
        UpdaterLoader::relay(mainLoop, std::move(done))(reply);
    };
    if (installer) {
        handle.install = [] {};
        handle.configureAutomatic = [](bool) {};
        handle.configureChecks = [](bool) {};
        handle.installWithCompletion = [&mainLoop](UpdateTextHandler done) {
            UpdaterLoader::relay(mainLoop, std::move(done))(R"({"outcome":"cancelled"})");
        };
    }
    return handle;
}

std::function<std::optional<UpdaterHandle>()> &developmentPlugIn() {
    // Returning a reference to the static lets an assignment through the call set the function for
    // later calls.
    static std::function<std::optional<UpdaterHandle>()> plugIn;
    return plugIn;
}

void start(UpdateChecker &checker, bool sandboxed, bool didOnboard) {
    platform::Platform &platform = platform::Platform::current();
    // A value that is not a string counts as absent, as does every key when there is no bundle.
    const auto info = [&platform](const char *key) -> std::optional<std::string> {
        const auto value = platform.bundle ? platform.bundle->info(key) : std::nullopt;
        return value && value->is_string() ? std::optional(value->get<std::string>())
                                           : std::nullopt;
    };
    // A build configured with an update host only ever talks to its plug-in.
    if (!info("MoorlaneUpdateHost") && developmentPlugIn()) {
        // The first call gets the stored function, the second runs it; the test above keeps an
        // empty one from being called, which would throw. Without a handle, control falls through
        // to the plain start.
        if (auto handle = developmentPlugIn()()) {
            checker.start(std::move(*handle), info("CFBundleShortVersionString").value_or(""),
                          UpdateChecker::plainBuild(info("CFBundleVersion")), didOnboard);
            return;
        }
    }
    checker.start(sandboxed, didOnboard);
}

} // namespace moorlane::MoorlaneUpdates
