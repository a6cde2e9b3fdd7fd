#include "Moorlane/support/HomeFolderPath.h"

#include "control/store/EnvironmentProbe.h"

namespace moorlane {

std::string homeAbbreviated(const std::string &path, const std::string &home) {
    // Only the home itself or a path below it: "/Users/annex" is not under "/Users/ann".
    if (!home.empty() &&
        (path == home || (path.size() > home.size() && path.compare(0, home.size(), home) == 0 &&
                          path[home.size()] == '/'))) {
        return "~" + path.substr(home.size());
    }
    return path;
}

std::string homeAbbreviated(const std::string &path) {
    return homeAbbreviated(path, EnvironmentProbe::shared().realHomeDirectory());
}

} // namespace moorlane
