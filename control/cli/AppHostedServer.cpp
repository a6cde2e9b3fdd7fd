#include "control/cli/AppHostedServer.h"

#include "platform/Platform.h"
#include "platform/system/BundleInfo.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include <unistd.h>

namespace moorlane {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> runningExecutable() {
    std::error_code failure;
    const fs::path path = fs::read_symlink("/proc/self/exe", failure);
    if (failure || path.empty()) {
        return std::nullopt;
    }
    return path.native();
}

std::optional<std::string> bundleOf(const std::optional<std::string> &executable) {
    if (!executable) {
        return std::nullopt;
    }
    return platform::BundleInfo::bundleOfExecutable(*executable).native();
}

} // namespace

AppHostedServer::Delegate::Delegate(Log log, Open open, std::string bundle)
    : log_(std::move(log)), open_(std::move(open)), bundle_(std::move(bundle)) {}

bool AppHostedServer::Delegate::applicationShouldHandleReopen(bool) const {
    // A new instance, so that the server's own process is not the one brought forward.
    open_(bundle_, [log = log_](std::optional<std::string> failure) {
        if (failure) {
            log("the app was opened while this server runs; starting it failed: " + *failure);
        } else {
            log("the app was opened while this server runs; started a new instance of it");
        }
    });
    return false;
}

AppHostedServer::Host AppHostedServer::Host::system() {
    // The installed platform is asked only when the information is read.
    return forExecutable(runningExecutable(), []() -> platform::Files & {
        return *platform::Platform::current().files;
    });
}

AppHostedServer::Host AppHostedServer::Host::forExecutable(std::optional<std::string> path,
                                                           platform::Files &files) {
    return forExecutable(std::move(path), [&files]() -> platform::Files & { return files; });
}

AppHostedServer::Host
AppHostedServer::Host::forExecutable(std::optional<std::string> path,
                                     std::function<platform::Files &()> files) {
    Host host;
    host.executablePath = [path] { return path; };
    host.bundlePath = [path] { return bundleOf(path); };
    // Read as the application reads its own bundle's information.
    host.executableName = [path, files = std::move(files)]() -> std::optional<std::string> {
        const std::optional<std::string> bundle = bundleOf(path);
        if (!bundle) {
            return std::nullopt;
        }
        return platform::BundleInfo::declaredExecutable(files(), *bundle);
    };
    // Nothing on this system sends the application object a request to open the application.
    host.install = [](std::shared_ptr<const Delegate>) {};
    host.runMainLoop = [] {
        for (;;) {
            ::pause();
        }
    };
    host.exit = [](int status) { std::exit(status); };
    host.openNewInstance = [](const std::string &, Launched completion) {
        completion("this system cannot start a second instance of the app");
    };
    return host;
}

bool AppHostedServer::isMainExecutableOfAnApp() { return isMainExecutableOfAnApp(Host::system()); }

bool AppHostedServer::isMainExecutableOfAnApp(const Host &host) {
    const std::optional<std::string> bundle = host.bundlePath();
    if (!bundle || fs::path(*bundle).extension() != ".app") {
        return false;
    }
    const std::optional<std::string> name = host.executableName();
    if (!name) {
        return false;
    }
    const std::optional<std::string> path = host.executablePath();
    return path && isMainExecutable(*path, *name);
}

bool AppHostedServer::isMainExecutable(std::string_view path, std::string_view executableName) {
    std::error_code failure;
    // Resolves every link of the parts that exist; a path that cannot be resolved at all is
    // judged as written.
    fs::path resolved = fs::weakly_canonical(fs::path(path), failure);
    if (failure) {
        resolved = fs::path(path).lexically_normal();
    }
    return !executableName.empty() && resolved.filename() == fs::path(executableName) &&
           resolved.parent_path().filename() == "MacOS";
}

int AppHostedServer::run(const Log &log, std::function<int()> body) {
    return run(Host::system(), log, std::move(body));
}

int AppHostedServer::run(const Host &host, const Log &log, std::function<int()> body) {
    host.install(std::make_shared<const Delegate>(log, host.openNewInstance,
                                                  host.bundlePath().value_or(std::string())));
    // The whole transport and server run here, never touching the application object; the
    // process ends from this thread even while the main loop still runs.
    std::thread([body = std::move(body), exit = host.exit] { exit(body()); }).detach();
    host.runMainLoop();
    return 0;
}

} // namespace moorlane
