/*
 * Tries the sources of a picture in a fixed order and returns at the first that applies, so a
 * later one is consulted only when those before it gave nothing.
 */
#include "Moorlane/manager/ItemArtwork.h"

#include "Moorlane/manager/ManagerAppIconsHost.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/tiles/LinkArtwork.h"
#include "core/model/DockItem.h"

namespace moorlane::ItemArtwork {

IconCache::ImageRef image(const DockItem &item, const DockSettings *appIcons, IconCache &cache) {
    if (appIcons) {
        // Only the image is passed on; the key is dropped here.
        if (auto custom = cachedCustomIcon(item, *appIcons)) {
            return std::move(custom->image);
        }
    }
    if (const std::optional<Url> link = item.linkURL()) {
        return LinkArtwork::image(*link);
    }
    if (const std::optional<Path> location = ItemFactory::resolvedURL(item)) {
        return cache.icon(*location);
    }
    return nullptr;
}

} // namespace moorlane::ItemArtwork
