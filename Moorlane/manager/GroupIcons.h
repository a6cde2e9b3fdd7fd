// A group tile's icon composed from its first four members (or its symbol), with a cache key
// that changes whenever the members or their icons change, so the cache keeps one image per
// group.
//
//     auto [image, key] = GroupIcons::icon(group, &customIcons);
//     auto bitmap = IconCache::shared().bitmap(*image, key, 64);
//
// Main thread only.
#pragma once

#include "Moorlane/manager/IconCache.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace moorlane {

struct DockItem;

namespace GroupIcons {

// A member's own application icon and the key it is known by.
struct CustomIcon {
    IconCache::ImageRef image;
    std::string key;
};
// Gives a member's custom application icon, or nothing.
using CustomIcons = std::function<std::optional<CustomIcon>(const DockItem &member)>;

// The composed image and its key ("group:<UUID>:" and the symbol or the members' icons).
// Without `appIcons` the members' workspace icons are used.
std::pair<IconCache::ImageRef, std::string> icon(const DockItem &group, const CustomIcons *appIcons,
                                                 IconCache &cache = IconCache::shared());

} // namespace GroupIcons

} // namespace moorlane
