#include "core/model/ApplicationFolders.h"

#include "foundation/Url.h"

namespace moorlane {

std::vector<std::string> ApplicationFolders::roots(std::string_view home) {
    return {"/Applications", appendingPathComponent(home, "Applications"), "/System/Applications",
            "/System/Library/CoreServices", "/System/Cryptexes/App/System/Applications"};
}

bool ApplicationFolders::contains(std::string_view path, std::string_view home) {
    // A relative path is read from the top folder, never from the working directory.
    const std::string resolved = standardizedPath(path, "/");
    for (const std::string &root : roots(home)) {
        if (isInsideFolder(resolved, root)) {
            return true;
        }
    }
    return false;
}

} // namespace moorlane
