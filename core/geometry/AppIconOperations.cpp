// The settings document's custom app icons: assigning one to a tile and reading a tile's PNG.

#include "core/foundation/Base64.h"
#include "core/geometry/AppIconAssets.h"
#include "core/settings/DockSettings.h"

namespace moorlane {

std::optional<Bytes> DockSettings::appIconPNG(const DockItem &item) const {
    if (item.kind != DockItemKind::app || !item.iconAssetID) {
        return std::nullopt;
    }
    const auto found = appIconAssets.find(*item.iconAssetID);
    if (found == appIconAssets.end()) {
        return std::nullopt;
    }
    // The document is read leniently (budgets only), so the one asset gets the full check of
    // outside data before its bytes go to the drawing code.
    try {
        AppIconAssets::validateImport({*found}, {found->first});
    } catch (const AppIconAssetError &) {
        return std::nullopt;
    }
    return Base64::decode(found->second);
}

} // namespace moorlane
