// The facts of the importing machine that an import and its display matching consult: its
// displays, the user's home folder, the sandbox container, whether the process is sandboxed, and
// three questions about applications and paths, answered synchronously on the caller's thread.
//
//     ImportContext context(connectedDisplays, "/home/ana", std::nullopt, false,
//                           [&](const auto &path, const auto &bundleID) {
//                               return installedApps.find(path, bundleID);   // or nothing
//                           });
//     context.isInApplicationFolders("/Applications/Mail.app");   // the default test
//
// The import trusts the answers as given: no answer from resolveApp means that the application
// is not installed, and false from a folder test means that the path is not in such a folder.
#pragma once

#include "core/transfer/SettingsExport.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

// The installed application that an application tile stands for.
struct ResolvedApp {
    std::string path;
    std::optional<std::string> bundleID;
    std::string name;

    bool operator==(const ResolvedApp &) const = default;
};

struct ImportContext {
    // Given a tile's path and bundle identifier (either may be absent), the installed
    // application, or nothing when it is not installed.
    using AppResolver = std::function<std::optional<ResolvedApp>(
        const std::optional<std::string> &path, const std::optional<std::string> &bundleID)>;
    using PathTest = std::function<bool(const std::string &path)>;

    // A folder test that is not given (empty) is replaced by its default: for application
    // folders, ApplicationFolders::contains with this home folder; for Downloads, whether the
    // path, standardised, is the "Downloads" folder of the home or of the container, or lies
    // inside one. An empty resolveApp finds nothing.
    ImportContext(std::vector<ExportedDisplay> displays, std::string homeDirectory,
                  std::optional<std::string> containerDirectory, bool sandboxed,
                  AppResolver resolveApp, PathTest isInApplicationFolders = {},
                  PathTest isInDownloads = {});

    // This machine's displays, as display rows.
    std::vector<ExportedDisplay> displays;
    // The importing user's real home folder, also in the sandboxed build.
    std::string homeDirectory;
    // The application's sandbox container; absent when not sandboxed.
    std::optional<std::string> containerDirectory;
    bool sandboxed = false;
    AppResolver resolveApp;
    PathTest isInApplicationFolders;
    PathTest isInDownloads;
};

} // namespace moorlane
