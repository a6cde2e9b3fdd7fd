// The dock manager as the custom app icons see it (AppIconsHost), held weakly: a menu or a
// preparation still under way may outlive the manager, and then changes nothing.
//
//     std::make_shared<AppIconsFeature>(&appIconsHost);
#pragma once

#include "Moorlane/appicons/AppIconsFeature.h"

#include <memory>

namespace moorlane {

class DockManager;

std::shared_ptr<AppIconsHost> appIconsHost(const std::shared_ptr<DockManager> &manager);

// The item's custom icon, with the icon cache's bitmaps of assets that are gone dropped.
std::optional<TileServices::KeyedImage> cachedCustomIcon(const DockItem &item,
                                                         const DockSettings &settings);

} // namespace moorlane
