/*
 * Checks what a settings export carries from one machine to another. Settings pass through
 * portable, which strips bookmarks and per-machine values, and make adds the display rows,
 * rewrites paths that go through the app's container and leaves out unused icon assets. The tests
 * compare whole settings or whole path lists with an expected value built by hand, so a value
 * changed by mistake fails as surely as one that was missed. Two helpers walk the items to collect
 * paths and count bookmarks.
 */
#include "core/icons/AppIconAssets.h"
#include "core/transfer/SettingsExport.h"

#include "tests/core/icons/TestImages.h"
#include "tests/core/transfer/TransferDocuments.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane::testing;

// Every path and bookmark of the settings, in walk order.
std::vector<std::string> pathsOf(const DockSettings &settings) {
    // The mapping serves as a plain walk: each item is returned as it came and the mapped settings
    // are thrown away. An item without a path adds an empty text, so positions in the list still
    // match the items.
    std::vector<std::string> paths;
    (void)settings.compactMapAllItems([&](DockItem item) {
        // Has to come before the return below, which moves the item away.
        paths.push_back(item.path.value_or(""));
        return std::optional<DockItem>(std::move(item));
    });
    return paths;
}

// Walks the same items as pathsOf and counts those that have a bookmark.
std::size_t bookmarksIn(const DockSettings &settings) {
    std::size_t count = 0;
    (void)settings.compactMapAllItems([&](DockItem item) {
        count += item.bookmark ? 1 : 0;
        return std::optional<DockItem>(std::move(item));
    });
    return count;
}

TEST(PortableExport, PortableSettingsLoseBookmarksAndPerMachineValuesOnly) {
    DockSettings settings = setupWithDocks();
    // A group whose member list is missing, not merely empty. The portable settings must hold an
    // empty list in its place.
    DockItem memberless = DockItem::group("Empty", {});
    memberless.members.reset();
    settings.sharedTabs.tabs[0].layout.items.push_back(memberless);
    // Makes sure there is something to strip; with no bookmarks in the setup the zero below would
    // prove nothing.
    ASSERT_EQ(bookmarksIn(settings), 9u); // the list twice, and the target

    const DockSettings portable = SettingsExport::portable(settings);
    EXPECT_EQ(bookmarksIn(portable), 0u);
    EXPECT_EQ(portable.sharedTabs.tabs[0].layout.items.back().members, std::vector<DockItem>{});

    // What remains is the input with exactly those values changed.
    DockSettings expected = settings;
    expected = expected.compactMapAllItems([](DockItem item) {
        item.bookmark.reset();
        return std::optional<DockItem>(std::move(item));
    });
    // Supplies the default display arrangements, so the test does not spell them out.
    const DockSettings fresh;
    expected.hideSystemDock = true;
    expected.pinSystemDock = false;
    expected.pinSystemDockDisplayUUID.reset();
    expected.systemDockEdgeChoice.reset();
    expected.assistantAccess = true;
    expected.didInitialImport = false;
    expected.didOnboard = false;
    expected.offerLoginAtFirstSetup = false;
    expected.knownDisplays.clear();
    expected.displayIdentities.clear();
    expected.displayArrangements = fresh.displayArrangements;
    // Comparing the whole settings covers both directions: a per-machine value that portable
    // leaves in, and any other value that it changes.
    EXPECT_EQ(portable, expected);
}

TEST(PortableExport, AMadeExportDescribesItself) {
    const SettingsExport made =
        SettingsExport::make(setupWithDocks(), {}, "/Users/a/", std::nullopt, {}, "1.4", "direct");
    EXPECT_EQ(made.homeDirectory, "/Users/a/"); // as passed; only the reader cleans it
    EXPECT_EQ(made.appVersion, "1.4");
    EXPECT_EQ(made.variant, "direct");
    EXPECT_EQ(made.sourceSchema, 5);
    EXPECT_EQ(made.droppedItems, 0);
    EXPECT_TRUE(made.readIssues.empty());
    EXPECT_FALSE(made.isBareSettingsFile);
    // make has already applied portable, and applying it a second time must change nothing.
    EXPECT_EQ(made.settings, SettingsExport::portable(made.settings));
}

TEST(PortableExport, DisplayRows) {
    std::vector<ExportedDisplay> many;
    // 70 connected displays against a limit of 64 rows: the first 64 stay, in the order given, and
    // no remembered display finds room.
    for (int i = 0; i < 70; ++i) {
        many.push_back(screen("C-" + std::to_string(i), "Screen", i * 100.0));
    }
    const SettingsExport full =
        SettingsExport::make(setupWithDocks(), many, "/Users/a", std::nullopt, {}, "", "");
    EXPECT_EQ(full.displays, std::vector<ExportedDisplay>(many.begin(), many.begin() + 64));

    // Displays the settings only remember follow the connected ones, by UUID, with their
    // remembered names; a connected one is not repeated.
    DockSettings settings = setupWithDocks();
    // DISPLAY-0 is known only from the window placement, and DISPLAY-A loses its remembered name
    // on the next line. Both are still listed, with an empty name, because the settings go on
    // referring to them.
    settings.windowPlacementDisplayUUID = "DISPLAY-0";
    settings.knownDisplays.erase("DISPLAY-A");
    const SettingsExport made = SettingsExport::make(settings, {screen("DISPLAY-B", "Side")},
                                                     "/Users/a", std::nullopt, {}, "", "");
    EXPECT_EQ(made.displays,
              (std::vector<ExportedDisplay>{
                  screen("DISPLAY-B", "Side"), {"DISPLAY-0", ""}, {"DISPLAY-A", ""}}));
}

TEST(PortableExport, PathsThroughTheContainerLeadToTheHomeFolder) {
    const std::string container = "/Users/u/Library/Containers/app/Data";
    // Only the first, fifth and sixth paths lead through the container into a listed folder.
    // Library is not listed, the container itself names no folder in it, and the one ending in X
    // merely starts with the same text.
    const std::vector<std::string> given = {
        container + "/Desktop/a.txt",  container + "/Library/b.txt",  container,
        "/Users/u/Documents/c.txt",    container + "//Desktop/d.txt", container + "/Desktop",
        container + "X/Desktop/e.txt",
    };
    DockSettings settings;
    settings.docks = {edgeDock("D", DockEdge::bottom)};
    for (const std::string &path : given) {
        settings.sharedTabs.tabs[0].layout.items.push_back(itemOf(DockItemKind::file, path));
    }
    // Copied before the preset is added, so the preset captures the same tab without containing
    // itself.
    DockSettings stored = settings;
    settings.presets = {DockPreset{1,
                                   "",
                                   {},
                                   PresetContent::capturing(stored),
                                   {itemOf(DockItemKind::file, container + "/Desktop/f")}}};

    // Home and container both end in a slash here, and the rewritten paths must not gain one from
    // it. Only the container's part is replaced: the doubled slash before Desktop in the fifth
    // path is kept.
    const SettingsExport made =
        SettingsExport::make(settings, {}, "/Users/u/", container + "/", {"Desktop"}, "", "");
    const std::vector<std::string> rewritten = {
        "/Users/u/Desktop/a.txt",      container + "/Library/b.txt", container,
        "/Users/u/Documents/c.txt",    "/Users/u//Desktop/d.txt",    "/Users/u/Desktop",
        container + "X/Desktop/e.txt",
    };
    // The walk meets the shared tab first, then the preset's copy of it, then the preset's target,
    // and the expected list follows that order.
    std::vector<std::string> expected = rewritten;
    expected.insert(expected.end(), rewritten.begin(), rewritten.end()); // the preset's tab
    expected.push_back("/Users/u/Desktop/f");                            // its target
    EXPECT_EQ(pathsOf(made.settings), expected);

    // Without a container, or with a home or container that is refused, nothing moves.
    for (const auto &[home, folder] :
         std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"/Users/u", std::nullopt}, {"/Users", container}, {"/Users/u", "relative/Data"}}) {
        // Desktop is listed in these calls too, so it is the home or container alone that stops
        // the rewriting.
        const SettingsExport same =
            SettingsExport::make(settings, {}, home, folder, {"Desktop"}, "", "");
        EXPECT_EQ(pathsOf(same.settings), pathsOf(settings)) << home;
    }
}

TEST(PortableExport, OnlyTheIconAssetsATileUsesTravel) {
    const PreparedAppIconAsset used = AppIconAssets::prepare(
        testimages::encodeTestPng(testimages::TestPixels::filled(128, 128, {10, 20, 30, 255})));
    // Another colour gives a second asset that no tile refers to.
    const PreparedAppIconAsset unused = AppIconAssets::prepare(
        testimages::encodeTestPng(testimages::TestPixels::filled(128, 128, {200, 20, 30, 255})));
    DockSettings settings = setupWithDocks();
    settings.sharedTabs.tabs[0].layout.items[0].iconAssetID = used.id;
    // Both assets are stored although only the first is named by a tile, so make has one to leave
    // out.
    settings.appIconAssets = {{used.id, used.encodedPNG}, {unused.id, unused.encodedPNG}};

    const SettingsExport made =
        SettingsExport::make(settings, {}, "/Users/a", std::nullopt, {}, "", "");
    EXPECT_EQ(made.settings.appIconAssets, (AppIconAssets::AssetMap{{used.id, used.encodedPNG}}));
    // The asset must also survive encoding and decoding, where its PNG bytes travel inside a text
    // document.
    const SettingsExport back = SettingsExport::decode(made.encoded());
    EXPECT_EQ(back.settings.appIconAssets, made.settings.appIconAssets);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
