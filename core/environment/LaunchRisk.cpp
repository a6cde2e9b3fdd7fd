/*
 * Takes the extension as a view into the caller's path, lower-cases a copy and looks it up in a
 * fixed set, without touching the file system.
 */
#include "core/environment/LaunchRisk.h"

#include <cctype>

namespace moorlane {

const std::set<std::string, std::less<>> &LaunchRisk::runningExtensions() {
    static const std::set<std::string, std::less<>> extensions{
        "command",  "tool", "sh",      "workflow", "app",
        "terminal", "jar",  "desktop", "appimage", "run"};
    return extensions;
}

std::string_view LaunchRisk::pathExtension(std::string_view path) {
    // "/Applications/Foo.app/" must still yield "app"; a lone "/" is kept and gives an empty name.
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return {};
    }
    return name.substr(dot + 1);
}

bool LaunchRisk::runsWhenOpened(std::string_view path) {
    std::string lowered(pathExtension(path));
    for (char &c : lowered) {
        // std::tolower is undefined for negative values other than EOF, which non-ASCII bytes
        // become where char is signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return !lowered.empty() && runningExtensions().contains(lowered);
}

} // namespace moorlane
