#include "helperkit/DockBadges.h"

#include "foundation/Url.h"
#include "helperkit/WindowReadBudget.h"
#include "platform/desktop/AXClient.h"
#include "platform/desktop/SystemDockHost.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace moorlane {

namespace {

// The path with every symbolic link resolved; the path itself when it cannot be resolved.
std::string resolvedPath(const std::string &path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

} // namespace

std::optional<std::map<std::string, std::string>> DockBadges::read(platform::AXClient &ax,
                                                                   platform::SystemDockHost &host) {
    // The macOS Dock's process as the seam knows it: no process is looked up by its name.
    const auto pid = host.processID();
    if (!pid) {
        return std::nullopt;
    }
    using Elements = std::vector<platform::AXElement>;
    const auto lists = axAttribute<Elements>(ax, ax.application(*pid), "AXChildren");
    if (!lists || lists->empty()) {
        return std::nullopt;
    }
    const auto items = axAttribute<Elements>(ax, lists->front(), "AXChildren");
    if (!items) {
        return std::nullopt;
    }
    std::map<std::string, std::string> badges;
    for (const platform::AXElement &item : *items) {
        if (axAttribute<std::string>(ax, item, "AXSubrole") != "AXApplicationDockItem") {
            continue;
        }
        const auto label = axAttribute<std::string>(ax, item, "AXStatusLabel");
        if (!label || label->empty()) {
            continue;
        }
        const auto url = axAttribute<Url>(ax, item, "AXURL");
        if (!url || !url->isFileURL()) {
            continue;
        }
        const std::string path = standardizedPath(url->filePath(), "/");
        badges[path] = *label;
        badges[resolvedPath(path)] = *label;
    }
    return badges;
}

} // namespace moorlane
