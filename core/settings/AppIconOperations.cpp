// The settings document's custom app icons: assigning one to a tile and reading a tile's PNG.

#include "foundation/Base64.h"
#include "core/icons/AppIconAssets.h"
#include "core/settings/DockSettings.h"
#include "core/settings/SettingsEncoding.h"

namespace moorlane {

namespace {

// The tile with the ID among the layout's items and their group members, in that order.
DockItem *findTile(DockLayout &layout, const Uuid &itemID) {
    for (DockItem &item : layout.items) {
        if (item.id == itemID) {
            return &item;
        }
        if (item.members) {
            for (DockItem &member : *item.members) {
                if (member.id == itemID) {
                    return &member;
                }
            }
        }
    }
    return nullptr;
}

} // namespace

void DockSettings::setAppIcon(const std::optional<PreparedAppIconAsset> &asset, const Uuid &itemID,
                              const ContentContext &context) {
    if (asset) {
        // The asset's ID becomes a key of the document and a tile's reference: it must be the
        // digest of a stored icon, or the tile would name a picture that can never be shown.
        AppIconAssets::validateImport({{asset->id, asset->encodedPNG}}, {});
    }
    DockSettings changed = *this;
    changed.updateLayout(context, [&](DockLayout &layout) {
        DockItem *tile = findTile(layout, itemID);
        if (tile == nullptr) {
            throw AppIconAssignmentError(AppIconAssignmentError::Kind::missingItem);
        }
        if (tile->kind != DockItemKind::app) {
            throw AppIconAssignmentError(AppIconAssignmentError::Kind::notAnApp);
        }
        tile->iconAssetID = asset ? std::optional(asset->id) : std::nullopt;
    });
    changed.reclaimAppIconAssets();
    if (asset) {
        changed.appIconAssets = AppIconAssets::inserting(*asset, changed.appIconAssets);
    }
    (void)SettingsEncoding::encodedSize(changed);
    *this = std::move(changed);
}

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
