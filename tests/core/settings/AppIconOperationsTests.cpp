/*
 * Exercises custom icons for application tiles: setting and clearing them, sharing one stored
 * picture between tiles, and dropping pictures that nothing names any more. An asset's ID is the
 * SHA-256 digest of its PNG, and the settings map that ID to the PNG's Base64 text, so equal
 * pictures share one entry. A change is addressed by a content context whose revision must match
 * the tab's, and an accepted change raises that revision. Refused changes are compared against a
 * copy of the whole document, which must come out equal.
 */
#include "foundation/Base64.h"
#include "foundation/Sha256.h"
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "core/settings/SettingsEncoding.h"
#include "tests/core/icons/TestImages.h"
#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace testimages;

// Builds a consistent asset: the ID is the hex digest of the raw PNG bytes, not of their Base64
// text. Tests that need a broken asset combine fields from two of these.
PreparedAppIconAsset assetOf(const Bytes &png) {
    return {Sha256::hex(Sha256::hash(png)), Base64::encode(png), png};
}

// A side of 128 is a size that the settings accept; tests pass 256 to get a well-formed asset that
// is refused for its picture alone.
PreparedAppIconAsset iconAsset(Rgba colour, int side = 128) {
    return assetOf(encodeTestPng(TestPixels::filled(side, side, colour)));
}

// Writes the kind and the asset ID straight into the item, without the checks of setAppIcon, so it
// can also build a folder tile with an icon.
DockItem appWithIcon(const std::optional<std::string> &assetID,
                     DockItemKind kind = DockItemKind::app) {
    DockItem item = DockItem::app("/Applications/Mail.app");
    item.kind = kind;
    item.iconAssetID = assetID;
    return item;
}

// Takes the tab's revision as it is at the time of the call, so the context goes stale as soon as
// that tab's content changes. An index past the last tab throws.
ContentContext contextOf(const DockSettings &s, const DockTabSet &set, std::size_t tabIndex,
                         ArrangementScope scope = ArrangementScope::current()) {
    const DockTab &tab = set.tabs.at(tabIndex);
    return ContentContext{StoreIdentity{s.documentID, StoreIdentity::unboundSource()},
                          scope,
                          set.id,
                          tab.id,
                          tab.contentRevision,
                          0};
}

// Returns the kind of the asset error, or no value if the call succeeds. Another type of exception
// passes through and fails the test, so a refusal for the wrong reason is not mistaken for the
// right one.
template <class F> std::optional<AppIconAssetError::Kind> assetFailure(F &&call) {
    try {
        call();
        return std::nullopt;
    } catch (const AppIconAssetError &error) {
        return error.kind();
    }
}

// The counterpart for errors about the tile instead of the picture.
template <class F> std::optional<AppIconAssignmentError::Kind> assignmentFailure(F &&call) {
    try {
        call();
        return std::nullopt;
    } catch (const AppIconAssignmentError &error) {
        return error.kind();
    }
}

// A shared set of two tabs: the first with an application, a folder and a group of two
// applications; the second with one application.
struct IconFixture {
    // These items serve to look up IDs. The settings hold copies, so an icon set on a tile shows
    // up in the settings and not here.
    DockItem mail = DockItem::app("/Applications/Mail.app");
    DockItem notes = DockItem::app("/Applications/Notes.app");
    DockItem maps = DockItem::app("/Applications/Maps.app");
    DockItem folder{
        .id = Uuid::random(), .kind = DockItemKind::folder, .path = "/Users/me/Documents"};
    DockItem other = DockItem::app("/Applications/Other.app");
    DockSettings settings;

    IconFixture() {
        settings.sharedTabs = testing::tabSet(
            {testing::tab("One", {mail, folder, DockItem::group("Work", {notes, maps})}),
             testing::tab("Two", {other})});
    }

    // Call this again for each change: every accepted one raises the revision, and a context kept
    // from before would be refused as stale.
    ContentContext first() const { return contextOf(settings, settings.sharedTabs, 0); }
    const DockLayout &firstLayout() const { return settings.sharedTabs.tabs[0].layout; }
    // The group is the third item of the first tab, so member 0 is the Notes application and
    // member 1 is Maps.
    const DockItem &member(std::size_t index) const {
        return firstLayout().items[2].groupMembers()[index];
    }
};

TEST(AppIconOperations, AssignsAndClearsIconsOnTilesAndGroupMembers) {
    IconFixture f;
    const auto red = iconAsset({255, 0, 0, 255});
    const auto blue = iconAsset({0, 0, 255, 255});

    f.settings.setAppIcon(red, f.mail.id, f.first());
    EXPECT_EQ(f.firstLayout().items[0].iconAssetID, red.id);
    EXPECT_EQ(f.settings.sharedTabs.tabs[0].contentRevision, 1u);
    // The stored value is the Base64 text, while appIconPNG gives back the decoded bytes.
    EXPECT_EQ(f.settings.appIconAssets, (AppIconAssets::AssetMap{{red.id, red.encodedPNG}}));
    EXPECT_EQ(f.settings.appIconPNG(f.firstLayout().items[0]), red.pngBytes);

    // The same picture on a group member is stored once; another picture on the other member.
    f.settings.setAppIcon(red, f.notes.id, f.first());
    f.settings.setAppIcon(blue, f.maps.id, f.first());
    EXPECT_EQ(f.member(0).iconAssetID, red.id);
    EXPECT_EQ(f.member(1).iconAssetID, blue.id);
    // Three assignments have left two entries, but the revision has still gone up three times,
    // once per change.
    EXPECT_EQ(f.settings.appIconAssets.size(), 2u);
    EXPECT_EQ(f.settings.sharedTabs.tabs[0].contentRevision, 3u);

    // Clearing the member keeps the red asset while the top-level tile still uses it.
    f.settings.setAppIcon(std::nullopt, f.notes.id, f.first());
    EXPECT_EQ(f.member(0).iconAssetID, std::nullopt);
    EXPECT_TRUE(f.settings.appIconAssets.contains(red.id));
    // This was the last tile naming the red picture, so its entry goes with it, and the blue one
    // stays for Maps.
    f.settings.setAppIcon(std::nullopt, f.mail.id, f.first());
    EXPECT_EQ(f.settings.appIconAssets, (AppIconAssets::AssetMap{{blue.id, blue.encodedPNG}}));

    // Giving a tile another picture drops the one nothing uses any more.
    f.settings.setAppIcon(red, f.maps.id, f.first());
    EXPECT_EQ(f.settings.appIconAssets, (AppIconAssets::AssetMap{{red.id, red.encodedPNG}}));
}

TEST(AppIconOperations, AnAssetUsedInAPresetStaysWhenItsLastTileIsCleared) {
    IconFixture f;
    const auto red = iconAsset({255, 0, 0, 255});
    f.settings.setAppIcon(red, f.mail.id, f.first());
    // Copied after the icon was set, so the captured preset content names the red asset and keeps
    // it in use once the tile is cleared.
    DockSettings stored = f.settings;
    f.settings.presets = {DockPreset{1, "One", {}, PresetContent::capturing(stored), {}}};

    f.settings.setAppIcon(std::nullopt, f.mail.id, f.first());
    EXPECT_EQ(f.firstLayout().items[0].iconAssetID, std::nullopt);
    EXPECT_EQ(f.settings.appIconAssets, (AppIconAssets::AssetMap{{red.id, red.encodedPNG}}));
}

TEST(AppIconOperations, RefusalsLeaveTheDocumentUnchanged) {
    const auto red = iconAsset({255, 0, 0, 255});
    const auto blue = iconAsset({0, 0, 255, 255});

    IconFixture f;
    const DockSettings before = f.settings;
    // The folder exists in the addressed tab but is not an application, which gives a different
    // error from an item that is not there.
    EXPECT_EQ(assignmentFailure([&] { f.settings.setAppIcon(red, f.folder.id, f.first()); }),
              AppIconAssignmentError::Kind::notAnApp);
    // This application is in the second tab. The search stays within the tab that the context
    // names, and clearing an icon follows the same rule.
    EXPECT_EQ(assignmentFailure([&] { f.settings.setAppIcon(red, f.other.id, f.first()); }),
              AppIconAssignmentError::Kind::missingItem);
    EXPECT_EQ(
        assignmentFailure([&] { f.settings.setAppIcon(std::nullopt, f.other.id, f.first()); }),
        AppIconAssignmentError::Kind::missingItem);
    EXPECT_EQ(f.settings, before);

    // A stale address is the layout update's refusal.
    ContentContext stale = f.first();
    // One ahead of the tab's revision is refused too: the context has to match the current
    // content.
    stale.contentRevision += 1;
    try {
        f.settings.setAppIcon(red, f.mail.id, stale);
        ADD_FAILURE() << "a stale context was accepted";
    } catch (const TabError &error) {
        EXPECT_EQ(error.kind(), TabError::Kind::staleContent);
    }

    // An asset that is not what prepare makes: its ID must be the digest of its PNG, and the PNG
    // a stored icon.
    const struct {
        const char *name;
        // Each asset fails one check. The first ID is well formed but belongs to another picture.
        // The path keeps the length of 64 characters, as 3 + 61, so it has to be caught by its
        // characters. The 256-pixel picture has the right digest and fails on its size.
        PreparedAppIconAsset asset;
        AppIconAssetError::Kind expected;
    } bad[] = {
        {"another picture's ID",
         {blue.id, red.encodedPNG, red.pngBytes},
         AppIconAssetError::Kind::hashMismatch},
        {"an ID that is a path",
         {"../" + red.id.substr(3), red.encodedPNG, red.pngBytes},
         AppIconAssetError::Kind::malformedID},
        {"a picture of 256 pixels", iconAsset({1, 1, 1, 255}, 256),
         AppIconAssetError::Kind::invalidImage},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(assetFailure([&] { f.settings.setAppIcon(c.asset, f.mail.id, f.first()); }),
                  c.expected);
    }
    EXPECT_EQ(f.settings, before);

    // One ID standing for another text, still used by a tile of another tab.
    f.settings.sharedTabs.tabs[1].layout.items[0].iconAssetID = red.id;
    f.settings.appIconAssets = {{red.id, blue.encodedPNG}};
    // A new copy is needed because the setup above edited the document directly.
    const DockSettings colliding = f.settings;
    EXPECT_EQ(assetFailure([&] { f.settings.setAppIcon(red, f.mail.id, f.first()); }),
              AppIconAssetError::Kind::collision);
    EXPECT_EQ(f.settings, colliding);
}

TEST(AppIconOperations, AnIconThatWouldMakeTheFileTooLargeIsRefused) {
    IconFixture f;
    // Noise hardly compresses, which makes the text longer than the 20000 bytes left free below.
    const auto noisy = assetOf(encodeTestPng(TestPixels::noise(128, 128, 3, true)));
    ASSERT_GT(noisy.encodedPNG.size(), 40000u);

    // Display names fill the document to just below the file limit less the asset's text.
    const std::string name(200, 'n');
    const auto size = [&] { return std::int64_t(SettingsEncoding::encode(f.settings).size()); };
    // Adding the number to 1000000 keeps it at seven digits, so the entries are equally long. The
    // second call starts at 100 so as not to overwrite the first hundred names.
    const auto addNames = [&](int from, std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i) {
            f.settings.knownDisplays["DISPLAY-" + std::to_string(1000000 + from + i)] = name;
        }
    };
    const std::int64_t base = size();
    addNames(0, 100);
    // Measured from a real encoding, so the fill follows the file format. The division rounds
    // down, and the 20000 bytes held back absorb the small error.
    const std::int64_t perEntry = (size() - base) / 100;
    addNames(100, (SettingsEncoding::maxFileSize - 20000 - size()) / perEntry);
    // Both conditions must hold for the test to mean anything: the document fits now, and would
    // not with the icon's text added.
    ASSERT_LE(size(), SettingsEncoding::maxFileSize);
    ASSERT_GT(size() + std::int64_t(noisy.encodedPNG.size()), SettingsEncoding::maxFileSize);

    const DockSettings before = f.settings;
    try {
        f.settings.setAppIcon(noisy, f.mail.id, f.first());
        ADD_FAILURE() << "the document grew past the file limit";
    } catch (const SettingsStoreError &error) {
        EXPECT_EQ(error.kind(), SettingsStoreError::Kind::tooLarge);
    }
    EXPECT_EQ(f.settings, before);
}

TEST(AppIconOperations, AnAssetNamedByAFolderTileIsKept) {
    IconFixture f;
    const auto red = iconAsset({255, 0, 0, 255});
    // Set directly, since setAppIcon refuses folders. Reclaiming goes by the IDs that items name,
    // whatever their kind, while appIconPNG gives no picture for a folder even though its asset is
    // kept.
    f.settings.sharedTabs.tabs[0].layout.items[1].iconAssetID = red.id;
    f.settings.appIconAssets = {{red.id, red.encodedPNG}, {std::string(64, 'a'), "AAAA"}};
    f.settings.reclaimAppIconAssets();
    EXPECT_EQ(f.settings.appIconAssets, (AppIconAssets::AssetMap{{red.id, red.encodedPNG}}));
    EXPECT_EQ(f.settings.appIconPNG(f.firstLayout().items[1]), std::nullopt);
}

TEST(AppIconOperations, TilePngOnlyForAnApplicationWithASoundAsset) {
    const auto good = iconAsset({10, 20, 30, 255});
    const auto odd = iconAsset({10, 20, 30, 255}, 256);
    const auto other = iconAsset({200, 0, 0, 255});
    DockSettings s;
    // Filled by hand to hold entries that setAppIcon would refuse: the second has the right digest
    // but the wrong size, the third has the first picture's text under another ID.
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
        // Reading answers a bad asset with no value instead of an exception, unlike assigning one.
        EXPECT_EQ(s.appIconPNG(c.item), std::nullopt);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
