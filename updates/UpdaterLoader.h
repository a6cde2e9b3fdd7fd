// Finding, checking, loading and binding the update plug-in inside the application's own bundle.
//
//     auto loaded = UpdaterLoader::load(environment, false,
//                                       UpdaterLoader::frameworkURL(bundle.bundlePath()),
//                                       "1.2", 412);
//     if (auto *handle = std::get_if<UpdaterHandle>(&loaded))
//         handle->check(request, [](std::string reply) { ... });   // on the main loop
//
// The plug-in is checked before any of its code runs: every folder from the bundle down to the
// library and the library itself must be owned by the user or root, not writable by group or
// others, and no symbolic link. Every method is asked for before it is called, at every call.
// On success the handle is the only owner of the one plug-in instance, and its code stays loaded
// while the handle (or a reply on its way) lives. Main thread only; replies from the plug-in,
// from any thread, reach their completions on the main loop in the common modes.
#pragma once

#include "foundation/Path.h"
#include "foundation/RawEnum.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace moorlane {

namespace platform {
class Files;
class MainLoop;
class PluginLoader;
} // namespace platform

// Why the plug-in cannot be used.
enum class UpdaterUnavailability {
    sandbox,       // the application runs sandboxed
    stripped,      // never given by the loader
    missing,       // no folder at the plug-in's place
    refused,       // failed a trust check, its code does not load, or no NSObject principal class
    mismatch,      // another interface version, or another short version than the application's
    ownBuild,      // the application's own build is not a plain number
    notConfigured, // describe is missing or declares no configured plug-in with a plain host
};

template <> struct RawEnumTable<UpdaterUnavailability> {
    static constexpr RawEnumEntry<UpdaterUnavailability> entries[] = {
        MOORLANE_RAW_CASE(UpdaterUnavailability, sandbox),
        MOORLANE_RAW_CASE(UpdaterUnavailability, stripped),
        MOORLANE_RAW_CASE(UpdaterUnavailability, missing),
        MOORLANE_RAW_CASE(UpdaterUnavailability, refused),
        MOORLANE_RAW_CASE(UpdaterUnavailability, mismatch),
        MOORLANE_RAW_CASE(UpdaterUnavailability, ownBuild),
        MOORLANE_RAW_CASE(UpdaterUnavailability, notConfigured)};
};

using UpdateTextHandler = std::function<void(std::string text)>;

// The operations the plug-in offers; an empty operation is one it does not offer.
struct UpdaterHandle {
    std::string host;                                                  // passes isPlainHost
    std::function<void(std::string request, UpdateTextHandler)> check; // always
    std::function<void()> install;                                     // with configureAutomatic
    std::function<void(bool)> configureAutomatic;
    std::function<void(bool)> configureChecks;
    bool installerOnly = false;
    std::function<void(UpdateTextHandler)> installWithCompletion;
    std::function<void(UpdateTextHandler)> observePending;
};

struct UpdaterEnvironment {
    platform::PluginLoader &plugins;
    platform::Files &files;
    platform::MainLoop &mainLoop;
    // Handed to the plug-in as the system version (minor and patch 0).
    int systemMajorVersion = 0;
    // One line of the application's log: each refusal writes one naming the check and the file.
    std::function<void(const std::string &)> log = {};
};

namespace UpdaterLoader {

inline constexpr std::int64_t abiVersion = 1;
inline constexpr const char *frameworkPath = "Contents/Frameworks/Wendrel.framework";

// The application's own "CFBundleVersion" as a build number: 1 to 9 ASCII digits, else none.
std::optional<std::int64_t> buildNumber(const std::optional<std::string> &bundleVersion);

// <bundle>/Contents/Frameworks/Wendrel.framework, for the bundle of the resolved executable.
Path frameworkURL(const Path &bundle);

std::variant<UpdaterHandle, UpdaterUnavailability>
load(const UpdaterEnvironment &environment, bool sandboxed, const Path &frameworkURL,
     const std::optional<std::string> &appVersion, std::optional<std::int64_t> currentBuild);

// The completion, called on the main loop in the common modes with the text given on any thread.
UpdateTextHandler relay(platform::MainLoop &mainLoop, UpdateTextHandler completion);

} // namespace UpdaterLoader

} // namespace moorlane
