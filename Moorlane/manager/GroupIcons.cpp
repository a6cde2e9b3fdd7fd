/*
 * Settles the cache key first and asks the cache for the image second, so the members' artwork is
 * fetched only when that key is new. Custom icons are looked up once, before both steps, so the
 * key and the drawing rest on the same answers. A group's symbol takes the place of its members in
 * both.
 */
#include "Moorlane/manager/GroupIcons.h"

#include "Moorlane/support/ItemFactory.h"
#include "core/model/DockItem.h"

#include <algorithm>
#include <vector>

namespace moorlane::GroupIcons {

std::pair<IconCache::ImageRef, std::string> icon(const DockItem &group, const CustomIcons *appIcons,
                                                 IconCache &cache) {
    const std::vector<DockItem> &all = group.groupMembers();
    const std::vector<DockItem> members(
        all.begin(),
        all.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(all.size(), 4)));
    std::vector<std::optional<CustomIcon>> custom;
    for (const DockItem &member : members) {
        custom.push_back(appIcons && *appIcons ? (*appIcons)(member) : std::nullopt);
    }

    // The closing colon ends the id, so dropping by this prefix clears the group's earlier images
    // and bitmaps.
    const std::string prefix = "group:" + group.id.text() + ":";
    std::string key = prefix;
    if (group.symbol) {
        key += "symbol:" + *group.symbol;
    } else {
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i > 0) {
                key += '|';
            }
            // Members at /a and /b, the second with custom key k, give "/a|k" after the prefix.
            key += custom[i] ? custom[i]->key : members[i].path.value_or("");
        }
    }

    IconCache::ImageRef image = cache.composed(key, prefix, [&]() -> IconCache::ImageRef {
        if (group.symbol) {
            return TileIconComposer::groupIcon({}, group.symbol);
        }
        std::vector<IconCache::ImageRef> images;
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (custom[i]) {
                images.push_back(custom[i]->image);
            } else if (const std::optional<Path> location = ItemFactory::resolvedURL(members[i])) {
                // A member without a location adds no image, so later members move up one cell.
                images.push_back(cache.icon(*location));
            }
        }
        return TileIconComposer::groupIcon(images, std::nullopt);
    });
    return {std::move(image), std::move(key)};
}

} // namespace moorlane::GroupIcons
