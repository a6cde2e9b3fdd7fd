/*
 * Tests an item's standardised path as a prefix match against the home Trash, then by whole
 * components for a volume's Trash at any depth.
 */
#include "platform/files/Trash.h"

#include "foundation/Url.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {

namespace {

// The views point into the caller's characters, which must outlive them; "/a//b" gives "a" and
// "b".
std::vector<std::string_view> componentsOf(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) {
            parts.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

} // namespace

bool trashHolds(const Path &path, const Path &homeTrash, std::uint32_t uid) {
    const std::string item = absoluteStandardizedPath(path.native());
    const std::string files = absoluteStandardizedPath(homeTrash.native()) + "/files/";
    // The slash ending `files` keeps out a sibling such as "files2", the strict size the folder
    // itself.
    if (item.size() > files.size() && item.compare(0, files.size(), files) == 0) {
        return true;
    }
    // A volume's Trash, anywhere above the item: something must lie inside its "files".
    const std::string user = std::to_string(uid);
    const std::string ownTrash = ".Trash-" + user;
    const std::vector<std::string_view> parts = componentsOf(item);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // For uid 1000, "/mnt/.Trash-1000/files/a" matches at i = 1, as 3 < 4; without "a" it does
        // not.
        if (parts[i] == ownTrash && i + 2 < parts.size() && parts[i + 1] == "files") {
            return true;
        }
        if (parts[i] == ".Trash" && i + 3 < parts.size() && parts[i + 1] == user &&
            parts[i + 2] == "files") {
            return true;
        }
    }
    return false;
}

} // namespace moorlane::platform
