/*
 * Checks that DockSettings::appIconPNG() returns the stored picture for an application tile with a
 * matching asset, and nullopt when a condition fails. The helpers build PNG assets whose id is the
 * hash of their bytes, and an item that points at one. The good asset is tried first, and each
 * refused case then breaks a single condition.
 */
#include "core/foundation/Base64.h"
#include "core/foundation/Sha256.h"
#include "core/settings/DockSettings.h"
#include "tests/core/geometry/TestImages.h"
#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {

using namespace testimages;

PreparedAppIconAsset assetOf(const Bytes &png) {
    return {Sha256::hex(Sha256::hash(png)), Base64::encode(png), png};
}

PreparedAppIconAsset iconAsset(Rgba colour, int side = 128) {
    return assetOf(encodeTestPng(TestPixels::filled(side, side, colour)));
}

DockItem appWithIcon(const std::optional<std::string> &assetID,
                     DockItemKind kind = DockItemKind::app) {
    DockItem item = DockItem::app("/Applications/Mail.app");
    item.kind = kind;
    item.iconAssetID = assetID;
    return item;
}

TEST(AppIconOperations, TilePngOnlyForAnApplicationWithASoundAsset) {
    const auto good = iconAsset({10, 20, 30, 255});
    const auto odd = iconAsset({10, 20, 30, 255}, 256);
    const auto other = iconAsset({200, 0, 0, 255});
    DockSettings s;
    // The entry for other holds the text of good, a valid picture whose SHA-256 doesn't match the
    // id it is stored under. The entry for odd is consistent but 256 pixels wide, where the
    // 128-pixel one is accepted.
    s.appIconAssets = {
        {good.id, good.encodedPNG}, {odd.id, odd.encodedPNG}, {other.id, good.encodedPNG}};

    EXPECT_EQ(s.appIconPNG(appWithIcon(good.id)), good.pngBytes);
    const struct {
        const char *name;
        DockItem item;
    } refused[] = {
        {"no custom icon", appWithIcon(std::nullopt)},
        {"a folder tile", appWithIcon(good.id, DockItemKind::folder)},
        {"no such asset", appWithIcon(std::string(64, '0'))},
        {"a picture of another size", appWithIcon(odd.id)},
        {"another picture's text", appWithIcon(other.id)},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.appIconPNG(c.item), std::nullopt);
    }
}

} // namespace
} // namespace moorlane
