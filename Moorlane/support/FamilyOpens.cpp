/*
 * Decides whether a URL lies in an application bundle of the family and, if so, brings a running
 * instance forward instead of opening it. The URL is resolved to its enclosing bundle, the
 * bundle's identifier is tested, and the outcome goes through the replaceable functions of
 * services(). A family URL counts as handled even when no instance was found, so it never reaches
 * the workspace's open.
 */
#include "Moorlane/support/FamilyOpens.h"

#include "control/cli/DockControlMain.h"
#include "control/store/SystemEnvironment.h"
#include "foundation/Path.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Files.h"
#include "platform/system/Processes.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

namespace moorlane {

namespace {

// The extension is compared in lower case, so "Atlas.APP" counts too. The lambda takes an unsigned
// char because std::tolower is undefined for negative values other than EOF.
bool isAppExtension(const Path &path) {
    std::string extension = path.extension().native();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".app";
}

// An instance of the application, not a control call of the same executable.
bool isApplicationInstance(const platform::RunningApplication &application,
                           const platform::Processes &processes) {
    if (application.isTerminated() || !application.bundleID() ||
        !FamilyOpens::isFamily(*application.bundleID())) {
        return false;
    }
    const auto executable = processes.executable(application.pid());
    if (!executable || executable->filename() != SystemEnvironment::executableName) {
        return false;
    }
    // A control call runs the same executable, so the arguments tell the two apart. Only when they
    // cannot be read does the activation policy decide.
    if (const auto arguments = processes.arguments(application.pid())) {
        return DockControlMain::classify(*arguments).kind == DockControlMain::Invocation::Kind::app;
    }
    return application.policy() != platform::ActivationPolicy::prohibited;
}

} // namespace

FamilyOpens::Services FamilyOpens::Services::system() {
    return {
        .activateRunning =
            [] {
                platform::Platform &live = platform::Platform::current();
                if (!live.workspace || !live.processes) {
                    return false;
                }
                auto running = live.workspace->runningApplications();
                // The process's own ID is the key of the reordering below; the other applications
                // keep their order among themselves.
                const std::int32_t own = live.processes->currentProcessID();
                // This process first: a family open normally brings this application forward.
                std::stable_partition(running.begin(), running.end(),
                                      [own](const auto &app) { return app && app->pid() == own; });
                for (const auto &application : running) {
                    if (application && isApplicationInstance(*application, *live.processes)) {
                        application->activate();
                        return true;
                    }
                }
                return false;
            },
        .report = [](const std::string &) {},
        .open =
            [](const Url &url) {
                platform::Workspace *workspace = platform::Platform::current().workspace.get();
                return workspace != nullptr && workspace->open(url);
            },
    };
}

FamilyOpens::Services &FamilyOpens::services() {
    // Built on the first call and handed out by reference, so a function replaced by one caller
    // stays replaced for the whole process.
    static Services services = Services::system();
    return services;
}

bool FamilyOpens::isFamily(std::string_view bundleIdentifier) {
    if (bundleIdentifier == familyIdentifier) {
        return true;
    }
    // The identifier has 23 characters, so a variant needs at least 25: the dot and one more.
    // "com.halvardsen.Moorlane." is refused, and the length test also keeps the index below in
    // range.
    return bundleIdentifier.size() > familyIdentifier.size() + 1 &&
           bundleIdentifier.starts_with(familyIdentifier) &&
           bundleIdentifier[familyIdentifier.size()] == '.';
}

std::optional<std::string> FamilyOpens::familyBundleIdentifier(const Url &url) {
    if (!url.isFileURL()) {
        return std::nullopt;
    }
    platform::Platform &live = platform::Platform::current();
    if (!live.files || !live.workspace) {
        return std::nullopt;
    }
    // Links resolved; the file system here has no alias files.
    Path item = live.files->resolveLinks(Path(url.filePath()));
    // Climbs from the file to the nearest enclosing bundle: "/Applications/X.app/Contents/MacOS/x"
    // ends at "/Applications/X.app". For nested bundles the inner one decides. The root, or a path
    // that is its own parent, ends the search.
    while (!isAppExtension(item)) {
        if (!item.has_relative_path() || item.parent_path() == item) {
            return std::nullopt;
        }
        item = item.parent_path();
    }
    const auto facts = live.workspace->bundleFacts(item);
    if (!facts || !facts->bundleID || !isFamily(*facts->bundleID)) {
        return std::nullopt;
    }
    return facts->bundleID;
}

bool FamilyOpens::handleFamilyOpen(const Url &url) {
    if (!familyBundleIdentifier(url)) {
        return false;
    }
    Services &live = services();
    // The report is made when activateRunning is unset or returns false; a missing report function
    // is skipped.
    if (!(live.activateRunning && live.activateRunning()) && live.report) {
        live.report(std::string(refusalNotice));
    }
    return true;
}

bool FamilyOpens::openURL(const Url &url) {
    if (handleFamilyOpen(url)) {
        return true;
    }
    Services &live = services();
    return live.open && live.open(url);
}

} // namespace moorlane
