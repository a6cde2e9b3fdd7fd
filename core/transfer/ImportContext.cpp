/*
 * Fills the gaps in the facts an import is given, so that its three questions can be called
 * without first testing whether a function is there.
 */
#include "core/transfer/ImportContext.h"

#include "foundation/Url.h"
#include "core/model/ApplicationFolders.h"

#include <algorithm>
#include <utility>

namespace moorlane {

ImportContext::ImportContext(std::vector<ExportedDisplay> displays, std::string homeDirectory,
                             std::optional<std::string> containerDirectory, bool sandboxed,
                             AppResolver resolveApp, PathTest isInApplicationFolders,
                             PathTest isInDownloads)
    : displays(std::move(displays)), homeDirectory(std::move(homeDirectory)),
      containerDirectory(std::move(containerDirectory)), sandboxed(sandboxed),
      resolveApp(resolveApp ? std::move(resolveApp)
                            : [](const auto &, const auto &) -> std::optional<ResolvedApp> {
          return std::nullopt;
      }),
      isInApplicationFolders(std::move(isInApplicationFolders)),
      isInDownloads(std::move(isInDownloads)) {
    // this-> is needed: the parameter of the same name hides the member and has been moved from.
    // The default keeps its own copy of the home folder, so it does not depend on this object's
    // address when the context is copied or moved.
    if (!this->isInApplicationFolders) {
        this->isInApplicationFolders = [home = this->homeDirectory](const std::string &path) {
            return ApplicationFolders::contains(path, home);
        };
    }
    if (!this->isInDownloads) {
        std::vector<std::string> folders = {
            appendingPathComponent(this->homeDirectory, "Downloads")};
        if (this->containerDirectory) {
            folders.push_back(appendingPathComponent(*this->containerDirectory, "Downloads"));
        }
        // Standardised first, so that ".." cannot lead out of a Downloads folder and still pass.
        this->isInDownloads = [folders = std::move(folders)](const std::string &path) {
            // "/home/ana/Downloads/../notes.txt" becomes "/home/ana/notes.txt" and fails the test,
            // although its text begins with the folder.
            const std::string resolved = standardizedPath(path, "/");
            return std::ranges::any_of(folders, [&](const std::string &folder) {
                return resolved == folder || isInsideFolder(resolved, folder);
            });
        };
    }
}

} // namespace moorlane
