// The picture of one item's tile wherever it shows apart from the bar's own tiles: a group's
// members in its panel, its menu and its composed icon, and the settings window's tile list and
// preview. The same rules as the bar's, so an item looks the same everywhere.
//
//     auto picture = ItemArtwork::image(member, &manager->settings.value());
//
// An application's custom icon comes first (with settings given), then a web link's generated
// tile (a rounded square in the link's colour with its letter and a globe badge), else the icon
// of the item's file; nothing for an item without any. Main thread only.
#pragma once

#include "Moorlane/manager/IconCache.h"

namespace moorlane {

class DockSettings;
struct DockItem;

namespace ItemArtwork {

IconCache::ImageRef image(const DockItem &item, const DockSettings *appIcons,
                          IconCache &cache = IconCache::shared());

} // namespace ItemArtwork

} // namespace moorlane
