// The application's side of the update road end to end, as the executable of a bundle of the
// test's own: it finds its bundle from its resolved executable, loads the plug-in beside it with
// the real loader and, when that succeeds, runs one check and prints what it read, one JSON line:
//
//     Moorlane.app/Contents/MacOS/moorlane [sandboxed] [key=B64 ca=FILE port=N]
//     {"loader":"mismatch"}
//     {"host":"updates.example","loader":"loaded","result":{"kind":"available",...}}
//
// The test variant of the plug-in takes the test server's key and route through its one more
// entry point, given after the load (the loader itself calls nothing but the C interface).
#include "Wendrel/module/WendrelTestEntry.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxMainLoop.h"
#include "platform/linux/LinuxPluginLoader.h"
#include "platform/system/BundleInfo.h"
#include "updates/UpdateReply.h"
#include "updates/UpdaterLoader.h"

#include <dlfcn.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace moorlane;

namespace {

std::optional<std::string> infoString(const std::optional<nlohmann::json> &info, const char *key) {
    if (!info) {
        return std::nullopt;
    }
    const auto found = info->find(key);
    return found != info->end() && found->is_string() ? std::optional(found->get<std::string>())
                                                      : std::nullopt;
}

nlohmann::json resultObject(const UpdateResult &result) {
    static const char *const kinds[] = {"available", "unsupported", "offline", "invalid",
                                        "upToDate"};
    nlohmann::json object = {{"kind", kinds[static_cast<int>(result.kind)]}};
    if (!result.reason.empty()) {
        object["reason"] = result.reason;
    }
    if (result.offer) {
        object["version"] = result.offer->version;
        object["build"] = result.offer->build;
        object["minimumSystemVersion"] = result.offer->minimumSystemVersion;
        object["download"] = result.offer->download.absoluteString();
        object["notes"] = result.offer->notes;
    }
    return object;
}

} // namespace

int main(int argc, char **argv) {
    bool sandboxed = false;
    std::string key;
    std::string ca;
    WendrelTestSettings settings{};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "sandboxed") {
            sandboxed = true;
        } else if (argument.starts_with("key=")) {
            key = argument.substr(4);
        } else if (argument.starts_with("ca=")) {
            ca = argument.substr(3);
        } else if (argument.starts_with("port=")) {
            settings.port = static_cast<uint16_t>(std::stoi(argument.substr(5)));
        }
    }
    const Path bundle =
        platform::BundleInfo::bundleOfExecutable(std::filesystem::read_symlink("/proc/self/exe"));
    platform::LinuxFiles files;
    platform::LinuxPluginLoader plugins;
    platform::LinuxMainLoop loop;
    const std::optional<nlohmann::json> info = platform::BundleInfo::read(files, bundle);
    const std::optional<std::int64_t> build =
        UpdaterLoader::buildNumber(infoString(info, "CFBundleVersion"));
    const Path framework = UpdaterLoader::frameworkURL(bundle);
    const auto loaded =
        UpdaterLoader::load(UpdaterEnvironment{plugins, files, loop, 14}, sandboxed, framework,
                            infoString(info, "CFBundleShortVersionString"), build);
    if (const auto *reason = std::get_if<UpdaterUnavailability>(&loaded)) {
        std::printf("%s\n", nlohmann::json({{"loader", rawValue(*reason)}}).dump().c_str());
        return 0;
    }
    const UpdaterHandle &handle = std::get<UpdaterHandle>(loaded);
    // The same file is already loaded: this finds it and loads nothing new.
    const Path library = framework / "Wendrel.so";
    if (void *test = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        const auto configure = reinterpret_cast<void (*)(const WendrelTestSettings *)>(
            dlsym(test, "wendrel_test_configure"));
        settings.publicKey = key.empty() ? nullptr : key.c_str();
        settings.caFile = ca.empty() ? nullptr : ca.c_str();
        settings.timeout = 5;
        if (configure != nullptr) {
            configure(&settings);
        }
        dlclose(test);
    }
    const std::string host = handle.host;
    const std::int64_t currentBuild = *build;
    handle.check(nlohmann::json({{"currentBuild", currentBuild}}).dump(), [&](std::string reply) {
        const nlohmann::json line = {
            {"loader", "loaded"},
            {"host", host},
            {"result", resultObject(UpdateReply::parse(reply, host, currentBuild))}};
        std::printf("%s\n", line.dump().c_str());
        loop.quit(0);
    });
    platform::Timer guard = loop.startRepeating(60, 0, [&] { loop.quit(1); });
    return loop.run();
}
