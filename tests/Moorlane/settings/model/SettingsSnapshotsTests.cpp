// The snapshots the settings pages draw: the version text's three forms, the message log with
// the current notice, the launch date and the clearing moment, the item rows and map tiles of a
// dock's tiles, and the map's placement matched tile by tile, repeated identities included.
#include "Moorlane/settings/model/SettingsSnapshots.h"
#include "Moorlane/tiles/Tile.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(SettingsSnapshots, TheVersionTextHasThreeForms) {
    using Text = std::optional<std::string>;
    struct Case {
        Text shortVersion;
        Text build;
        const char *text;
    };
    for (const Case &c : {Case{"2.1", "340", "2.1 (340)"}, Case{"2.1", "2.1", "2.1"},
                          Case{"2.1", std::nullopt, "2.1"}, Case{std::nullopt, "340", "\u2013"}}) {
        EXPECT_EQ(settingsVersionText(c.shortVersion, c.build), c.text);
    }
}

TEST(SettingsSnapshots, TheLogListsTheCurrentNoticeOnceAndForgetsWhatWasCleared) {
    const std::vector<LoggedNotice> log = {{10, "Nothing to open"}, {20, "Moved"}};
    // A current notice that is logged already keeps the log's date; another goes first, dated
    // with the launch.
    const auto same = settingsNotices(log, std::string("Moved"), 1.0, std::nullopt);
    ASSERT_EQ(same.size(), 2U);
    EXPECT_EQ(same[1], (SettingsNotice{1, 20.0, "Moved"}));
    const auto fresh = settingsNotices(log, std::string("Full"), 1.0, std::nullopt);
    ASSERT_EQ(fresh.size(), 3U);
    EXPECT_EQ(fresh[0], (SettingsNotice{0, 1.0, "Full"}));
    EXPECT_EQ(fresh[2].id, 2);
    EXPECT_EQ(settingsNotices(log, std::string(), 1.0, std::nullopt).size(), 2U);

    // Cleared at 20: the entry dated exactly then goes, so does an undated current notice; a
    // later one is entry 0.
    const auto later =
        settingsNotices({{10, "a"}, {20, "b"}, {30, "c"}}, std::string("Full"), std::nullopt, 20.0);
    ASSERT_EQ(later.size(), 1U);
    EXPECT_EQ(later[0], (SettingsNotice{0, 30.0, "c"}));
}

Tile itemTile(const std::string &title) {
    Tile tile{.source = Tile::Source::ofItem(DockItem::app("/Applications/" + title + ".app")),
              .title = title};
    return tile;
}

TEST(SettingsSnapshots, RowsAreItemsWhileTheMapShowsEveryTile) {
    std::vector<Tile> tiles = {itemTile("Atlas"), Tile{.source = Tile::Source::ofRunning(nullptr)},
                               Tile{.source = Tile::Source::tabSelection()}, itemTile("Mail")};
    tiles[3].runningMembers.push_back(nullptr);
    const std::vector<DockEntry> rows = settingsEntries(tiles);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].title, "Atlas");
    EXPECT_EQ(rows[0].id, tiles[0].source.item->id);
    EXPECT_FALSE(rows[0].isRunning);
    EXPECT_TRUE(rows[1].isRunning);

    const std::vector<MapDockEntry> map = previewSnapshot(tiles);
    ASSERT_EQ(map.size(), 4U);
    EXPECT_EQ(map[1].identity, "pid:0");
    EXPECT_FALSE(map[1].isPinned);
    EXPECT_EQ(map[2].identity, "tab-selection");
    EXPECT_TRUE(map[3].isPinned);
    EXPECT_EQ(map[3].identity, tiles[3].source.item->id.text());

    // Icons compare by object: two equal-looking pictures differ.
    const auto drawn = [] { return platform::Image::drawn({16, 16}, [](auto &, auto) {}); };
    DockEntry a{.title = "Atlas", .icon = drawn()};
    DockEntry b = a;
    EXPECT_EQ(a, b);
    b.icon = drawn();
    EXPECT_NE(a, b);
}

TEST(SettingsSnapshots, DrawnTilesOfOneIdentityTakeItsEntriesInTurn) {
    const auto entries = [](std::vector<std::string> identities) {
        std::vector<MapDockEntry> list;
        for (std::string &identity : identities) {
            list.push_back(MapDockEntry{.identity = std::move(identity)});
        }
        return list;
    };
    const DockPlacement placement{.keptIndices = {0, 1, 2},
                                  .metrics = DockMetrics(64, 4, 0.1, 0.3, 1, std::nullopt, false)};
    const auto list = entries({"A", "pid:0", "pid:0", "window:"});
    const auto mapped = placementOfDrawnTiles(list, {"pid:0", "A", "window:", "pid:0"}, placement);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->keptIndices, (std::vector<std::int64_t>{1, 0, 3, 2}));

    // A drawn tile the list lacks, or an identity drawn a different number of times: none.
    EXPECT_FALSE(placementOfDrawnTiles(list, {"A", "pid:0", "pid:0", "window:", "B"}, placement));
    EXPECT_FALSE(
        placementOfDrawnTiles(list, {"A", "pid:0", "pid:0", "pid:0", "window:"}, placement));
    EXPECT_FALSE(placementOfDrawnTiles(list, {"A", "pid:0", "window:"}, placement));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
