// The tiles of a bar: the items' tiles in order, running applications after the last
// application tile by launch date, the one matching of an item to its running application,
// badges, the Trash, and the information, action and window tiles.
#include "Moorlane/tiles/TileBuilder.h"

#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/tiles/FakeApp.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using tiletest::app;

// A readable word per tile: the item's name, "pid:N" for a running tile, the slot for spacers.
std::vector<std::string> words(const std::vector<Tile> &tiles) {
    // The running test comes before the slot test, so a running tile yields its identity such as
    // "pid:10" and not a title such as "App 10". This lets the expected lists tell a running tile
    // from an item's tile.
    std::vector<std::string> out;
    for (const Tile &tile : tiles) {
        if (tile.source.kind == Tile::Source::Kind::running) {
            out.push_back(tile.identity());
        } else if (tile.slot != TileSlot::icon) {
            out.push_back(std::string(rawValue(tile.slot)));
        } else {
            out.push_back(tile.title);
        }
    }
    return out;
}

// Takes the item by value and returns the changed copy, so a temporary can be named inside an
// initializer and an item passed in by name stays as it was.
DockItem named(DockItem item, std::string name) {
    item.name = std::move(name);
    return item;
}

DockItem folder(std::string path) { return DockItem{.kind = DockItemKind::folder, .path = path}; }

// Neither this item nor the group's member has the path of the application running in the
// placement cases, so nothing there claims pid 10 and its position alone is tested.
const DockItem appA = named(DockItem::app("/Apps/A.app"), "A");
const DockItem group = DockItem::group("G", {DockItem::app("/Apps/M.app")});

TEST(TileBuilder, RunningTilesGoAfterTheLastApplicationTile) {
    // An action item with no action gives no tile at all. It must therefore add neither a word to
    // the expected list nor a place for the running tile to follow.
    const DockItem noAction = named(DockItem{.kind = DockItemKind::action}, "none");
    // Groups count as application tiles and spacers, separators and folders do not: with app,
    // spacer, group the running tile lands after the group. With no application tile to follow, it
    // goes to the very front, before the folder.
    const struct {
        const char *name;
        std::vector<DockItem> items;
        std::vector<std::string> expected;
    } cases[] = {
        {"app, group, spacer, folder",
         {appA, group, DockItem::spacer(SpacerSize::small), named(folder("/f"), "F")},
         {"A", "G", "pid:10", "smallSpacer", "F"}},
        {"app, spacer, group",
         {appA, DockItem::spacer(SpacerSize::large), group},
         {"A", "largeSpacer", "G", "pid:10"}},
        {"no application item",
         {named(folder("/f"), "F"), DockItem::separator()},
         {"pid:10", "F", "separator"}},
        {"empty list", {}, {"pid:10"}},
        {"an action item without an action",
         {noAction, appA, named(folder("/f"), "F")},
         {"A", "pid:10", "F"}},
    };
    const std::vector<Tile::App> running = {app(10, "/Apps/X.app")};
    for (const auto &c : cases) {
        const TileBuilder::Input input{
            .layout = DockLayout(c.items), .running = running, .showRunning = true};
        EXPECT_EQ(words(TileBuilder::tiles(input, {})), c.expected) << c.name;
        // The same input with running tiles switched off must lose exactly that one tile and
        // nothing else.
        TileBuilder::Input hidden = input;
        hidden.showRunning = false;
        // Checks the table itself: one "pid:10" in each row is what makes the size minus one
        // correct. For the empty list this is 1 - 1 = 0, so the unsigned subtraction does not
        // wrap.
        EXPECT_EQ(std::count(c.expected.begin(), c.expected.end(), "pid:10"), 1) << c.name;
        EXPECT_EQ(TileBuilder::tiles(hidden, {}).size(), c.expected.size() - 1) << c.name;
    }
}

TEST(TileBuilder, RunningTilesByLaunchDateAndAdmission) {
    // The dated applications are listed later launch first, so tiles left in input order would
    // fail. Sorting puts the undated pid 3 first, then pid 2 at 32400, then pid 1 at 36000.
    const std::vector<Tile::App> running = {app(1, "/Apps/Ten.app", std::nullopt, 36000),
                                            app(2, "/Apps/Nine.app", std::nullopt, 32400),
                                            app(3, "/Apps/Undated.app"),
                                            app(4, std::nullopt),
                                            app(5, "/Apps/Refused.app"),
                                            app(6, "/Apps/A.app")};
    TileBuilder::Input input{.layout = DockLayout({appA}), .running = running, .showRunning = true};
    std::vector<std::int32_t> offered;
    // Records each candidate before answering, so the test sees the refused pid 5 as well as those
    // let in. The pids arrive in the order of the running list, not by launch date, so admission
    // is asked before the sorting shows.
    input.includeRunningExtra = [&](const Tile::App &candidate) {
        offered.push_back(candidate->pid());
        return candidate->pid() != 5;
    };
    const std::vector<Tile> tiles = TileBuilder::tiles(input, {});
    // The item claimed pid 6; pid 4 has no bundle; pid 5 was refused.
    EXPECT_EQ(words(tiles), (std::vector<std::string>{"A", "pid:3", "pid:2", "pid:1"}));
    // Only those that passed the earlier tests are offered.
    EXPECT_EQ(offered, (std::vector<std::int32_t>{1, 2, 3, 5}));
    // Index 2 is pid 2, after the item's tile and the undated application. A running tile takes
    // its title, path and icon key from the application, as no item supplies them.
    const Tile &nine = tiles[2];
    EXPECT_EQ(nine.title, "App 2");
    EXPECT_EQ(nine.url, Path("/Apps/Nine.app"));
    EXPECT_EQ(nine.iconKey, "/Apps/Nine.app");
    EXPECT_EQ(nine.runningApp, running[1]);
    EXPECT_EQ(tiles[0].runningApp, running[5]);
}

TEST(TileBuilder, MatchingAnItemToItsRunningApplication) {
    TileServices services;
    // Plays the part of the bundles on disk. The callback captures the map by reference, so each
    // case can change what the item's bundle reports without building new services.
    std::map<std::string, std::string> identifiers = {{"/Apps/A.app", "com.a"}};
    services.bundleIdentifier = [&](const Path &path) -> std::optional<std::string> {
        const auto found = identifiers.find(path.native());
        return found == identifiers.end() ? std::nullopt : std::optional(found->second);
    };
    const DockItem item = named(DockItem::app("/Apps/A.app", "com.a"), "A");
    // One shares only the identifier with the item, the other only the path. In the first case the
    // identifier match stands first in the list, so taking the first hit of either kind would give
    // 20 and not 21.
    const auto elsewhere = app(20, "/Other/A.app", "com.a");
    const auto same = app(21, "/Apps/A.app", "com.other");
    const struct {
        const char *name;
        std::vector<Tile::App> running;
        std::optional<std::string> itemBundle;
        std::int32_t expected;
    } cases[] = {
        {"by path first", {elsewhere, same}, "com.a", 21},
        {"a copy of the same application elsewhere", {elsewhere}, "com.a", 20},
        {"the item's bundle carries another identifier", {elsewhere}, "com.b", 0},
        {"the item's bundle cannot be read", {elsewhere}, std::nullopt, 0},
    };
    for (const auto &c : cases) {
        // The identifier recorded in the item is not enough for a match at another path. The
        // bundle at the item's own path must still report it: with "com.b", or with nothing
        // readable, pid 20 is left unmatched.
        if (c.itemBundle) {
            identifiers["/Apps/A.app"] = *c.itemBundle;
        } else {
            identifiers.erase("/Apps/A.app");
        }
        const Tile::App matched =
            TileBuilder::runningApp(item, Path("/Apps/A.app"), c.running, services);
        // Zero stands for no match, which is unambiguous because the applications here have pids
        // 20 and 21.
        EXPECT_EQ(matched ? matched->pid() : 0, c.expected) << c.name;
        // An unmatched copy gets a running tile of its own.
        const TileBuilder::Input input{
            .layout = DockLayout({item}), .running = c.running, .showRunning = true};
        // One tile for the item plus one for each unclaimed application. The first case gives 1 +
        // 2 - 1 = 2, the third 1 + 1 - 0 = 2.
        EXPECT_EQ(TileBuilder::tiles(input, services).size(),
                  1 + c.running.size() - (c.expected != 0 ? 1 : 0))
            << c.name;
    }
    // With no path for the item there is no match, although one application has the item's usual
    // path and the other its recorded identifier.
    EXPECT_EQ(TileBuilder::runningApp(item, std::nullopt, {same, elsewhere}, services), nullptr);
    // With its identifier removed, the item has nothing to compare with "com.a", and the paths
    // differ, so the copy elsewhere stays unmatched.
    DockItem withoutID = item;
    withoutID.bundleID.reset();
    EXPECT_EQ(TileBuilder::runningApp(withoutID, Path("/Apps/A.app"), {elsewhere}, services),
              nullptr);
}

TEST(TileBuilder, TwoItemsOfOneApplicationAndGroupMembersClaimIt) {
    DockItem member = DockItem::app("/Apps/M.app");
    // The folder is in the group to show that a member which is not an application adds nothing to
    // the running members.
    const DockItem grouped = DockItem::group("G", {member, folder("/f")});
    const std::vector<Tile::App> running = {app(30, "/Apps/A.app", "com.a"),
                                            app(31, "/Apps/M.app", "com.m")};
    // Badges are keyed by bundle path, while a group tile hands them out by the member's id, so
    // the "5" for /Apps/M.app must come back under the first member's id.
    TileBuilder::Input input{
        .layout = DockLayout({appA, named(DockItem::app("/Apps/A.app"), "A2"), grouped}),
        .running = running,
        .showRunning = true,
        .badges = {{"/Apps/A.app", "2"}, {"/Apps/M.app", "5"}}};
    std::vector<Tile> tiles = TileBuilder::tiles(input, {});
    // Claiming is not exclusive: both items point at pid 30. No "pid:" word follows, because a
    // claim by an item or by a group member is enough to suppress the separate running tile.
    ASSERT_EQ(words(tiles), (std::vector<std::string>{"A", "A2", "G"}));
    EXPECT_EQ(tiles[0].runningApp, running[0]);
    EXPECT_EQ(tiles[1].runningApp, running[0]);
    EXPECT_EQ(tiles[0].badge, "2");
    const Tile &groupTile = tiles[2];
    ASSERT_EQ(groupTile.runningMembers.size(), 1u);
    EXPECT_EQ(groupTile.runningMembers[0], running[1]);
    EXPECT_EQ(groupTile.memberBadges,
              (std::map<Uuid, std::string>{{grouped.groupMembers()[0].id, "5"}}));
    // The group does not take over its member's state. A running member and its badge appear only
    // in the member fields, not as the group's own application or badge.
    EXPECT_EQ(groupTile.runningApp, nullptr);
    EXPECT_FALSE(groupTile.badge);

    // Disabled badges: neither on the item, the member nor a running tile.
    input.disabledBadgeBundleIDs = {"com.a", "com.m", "com.x"};
    // No item claims this application, so it becomes the fourth tile and brings a badged running
    // tile under the same check. Badges are switched off by bundle identifier although they are
    // stored by path.
    input.running.push_back(app(32, "/Apps/X.app", "com.x"));
    input.badges["/Apps/X.app"] = "1";
    tiles = TileBuilder::tiles(input, {});
    ASSERT_EQ(tiles.size(), 4u);
    for (const Tile &tile : tiles) {
        EXPECT_FALSE(tile.badge) << tile.title;
        EXPECT_TRUE(tile.memberBadges.empty()) << tile.title;
    }
}

TEST(TileBuilder, WhatEachKindOfItemGives) {
    SimulatedApplication simulated; // the text bundle
    TileServices services;
    // Echoes the kind it is asked for, so the test can tell which widget the builder chose for an
    // item that names none.
    services.widgetFace = [](DockWidget kind, const DockItem &) {
        return WidgetFace{.widget = kind, .value = "10:42", .spoken = "now"};
    };
    // The status depends on the target, so it reveals whether one was passed. No frontmost
    // application is supplied here, so the status stays empty.
    services.actionPresentation = [](const DockAction &, std::optional<std::int32_t> target) {
        return DockActionPresentation{
            .titleKey = "Volume Up",
            .symbolName = "speaker",
            .status =
                target ? std::optional<std::string>("to " + std::to_string(*target)) : std::nullopt,
            .available = false};
    };
    DockItem widget{.kind = DockItemKind::widget, .name = "mine"};
    DockItem link = DockItem::link(*Url::parse("https://www.Example.com/a"));
    DockItem action{.kind = DockItemKind::action, .action = DockAction(DockActionKind::volumeUp)};
    // The name "Bin" must not show: the tile is titled "Trash" whatever the item is called.
    DockItem trash = named(DockItem::trash(), "Bin");
    // Without a name the title comes from the last part of the path. A file keeps its whole name,
    // dots and extension included, while an application loses its ".app".
    DockItem namelessFile{.kind = DockItemKind::file, .path = "/docs/Report.final.pdf"};
    DockItem namelessApp = DockItem::app("/Apps/Atlas Maps.app");
    const TileBuilder::Input input{
        .layout = DockLayout({widget, link, action, trash, namelessFile, namelessApp,
                              DockItem::spacer(SpacerSize::flexible)}),
        .trashFull = true};
    const std::vector<Tile> tiles = TileBuilder::tiles(input, services);
    ASSERT_EQ(tiles.size(), 7u);
    // A widget without a kind shows the clock, titled by its kind, not its own name.
    EXPECT_EQ(tiles[0].title, "Clock");
    // The face's value is part of the key, so a clock moving on from 10:42 gets a different key.
    EXPECT_EQ(tiles[0].iconKey, "widget:clock:|10:42||");
    ASSERT_TRUE(tiles[0].widgetFace);
    EXPECT_EQ(tiles[0].widgetFace->spoken, "now");
    EXPECT_EQ(tiles[1].title, "example.com");
    EXPECT_EQ(tiles[1].iconKey, "link:example.com");
    EXPECT_FALSE(tiles[1].url);
    EXPECT_EQ(tiles[2].title, "Volume Up");
    // The fields are kind, argument, symbol, status and availability. Argument and status are
    // empty here, which leaves the two double colons; the eject action in the next test fills
    // both.
    EXPECT_EQ(tiles[2].iconKey, "action:volumeUp::speaker::false");
    EXPECT_EQ(tiles[3].title, "Trash");
    EXPECT_EQ(tiles[3].iconKey, "trash-full");
    EXPECT_EQ(tiles[4].title, "Report.final.pdf");
    EXPECT_EQ(tiles[4].iconKey, "/docs/Report.final.pdf");
    EXPECT_EQ(tiles[5].title, "Atlas Maps");
    EXPECT_EQ(tiles[6].iconKey, "spacer:flexible");
    for (const Tile &tile : tiles) {
        EXPECT_FALSE(tile.isMissing) << tile.title;
        EXPECT_TRUE(tile.isPinned()) << tile.title;
    }
}

TEST(TileBuilder, InformationAndActionTiles) {
    SimulatedApplication simulated; // the text bundle
    TileServices services;
    // Starts at -1 so that finding it empty afterwards proves the callback ran and was given no
    // target. Had it started empty, a call that never happened would pass too.
    std::optional<std::int32_t> askedFor = -1;
    services.frontmostPID = [] { return std::optional<std::int32_t>(); };
    services.actionPresentation = [&](const DockAction &, std::optional<std::int32_t> target) {
        askedFor = target;
        return DockActionPresentation{
            .titleKey = "Eject", .symbolName = "eject", .status = "No disk", .available = true};
    };
    std::string spoken;
    // Only the description matters here, so no image is returned. The tile is still made.
    services.actionImage = [&](const std::string &, bool, const std::string &description) {
        spoken = description;
        return nullptr;
    };
    // A name given to an action item wins over the presentation's title, so the tile reads "Out"
    // and not "Eject". The same name leads the spoken description, followed by the status.
    DockItem action{.kind = DockItemKind::action,
                    .name = "Out",
                    .action = DockAction(DockActionKind::ejectVolumes, "disk2")};
    const std::optional<Tile> tile = TileBuilder::informationTile(action, services);
    ASSERT_TRUE(tile);
    EXPECT_EQ(askedFor, std::nullopt);
    EXPECT_EQ(tile->title, "Out");
    EXPECT_EQ(tile->status, "No disk");
    EXPECT_EQ(spoken, "Out: No disk");
    EXPECT_EQ(tile->iconKey, "action:ejectVolumes:disk2:eject:No disk:true");

    // A null title means that no tile is expected. Being a widget is not enough: weather and shelf
    // give an information tile, the clock does not.
    const struct {
        const char *name;
        DockItem item;
        const char *title;
    } cases[] = {
        {"weather", DockItem::widgetItem(DockWidget::weather), "Weather"},
        {"shelf", DockItem::widgetItem(DockWidget::shelf), "Shelf"},
        {"clock", DockItem::widgetItem(DockWidget::clock), nullptr},
        {"action item without an action", DockItem{.kind = DockItemKind::action}, nullptr},
        {"folder", folder("/f"), nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<Tile> made = TileBuilder::informationTile(c.item, services);
        EXPECT_EQ(made.has_value(), c.title != nullptr) << c.name;
        // The expectation above does not stop the test, so both sides are checked before they are
        // dereferenced. These services have no widget face callback, and the tile must carry a
        // face even so.
        if (made && c.title) {
            EXPECT_EQ(made->title, c.title) << c.name;
            EXPECT_TRUE(made->widgetFace) << c.name;
        }
    }
}

TEST(TileBuilder, WindowTilesPerEntry) {
    SimulatedApplication simulated; // the text bundle
    const auto atlas = app(40, "/Apps/Atlas.app");
    const auto bare = app(41, std::nullopt);
    // The three entries cover a minimized window of an application with a bundle, a focused window
    // of one without, and a window whose application cannot be found.
    const std::vector<WindowViewEntry> entries = {
        {.id = "1", .pid = 40, .title = "Map", .isMinimized = true},
        {.id = "2", .pid = 41, .title = "Tool", .isFocused = true},
        {.id = "3", .pid = 99, .title = "Gone"}};
    // Looks up by the entry's id, not its pid. The third entry gets null and is dropped, which
    // leaves two tiles.
    const auto lookup = [&](const std::string &id) -> Tile::App {
        return id == "1" ? Tile::App(atlas) : id == "2" ? Tile::App(bare) : nullptr;
    };
    const std::vector<Tile> tiles = TileBuilder::windowTiles(entries, lookup, {});
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].identity(), "window:1");
    EXPECT_EQ(tiles[0].status, "minimized");
    EXPECT_EQ(tiles[0].iconKey, "/Apps/Atlas.app");
    // With no bundle path to use as a key, the icon key falls back to the pid.
    EXPECT_EQ(tiles[1].iconKey, "pid:41");
    EXPECT_FALSE(tiles[1].status);
    EXPECT_TRUE(tiles[1].signature().ends_with("|focused"));

    // When every lookup fails the result is not an empty list but a single placeholder. Its window
    // id is empty, hence the bare "window:" identity.
    const std::vector<Tile> none =
        TileBuilder::windowTiles(entries, [](const std::string &) { return nullptr; }, {});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].identity(), "window:");
    EXPECT_EQ(none[0].title, "No open windows");
    EXPECT_EQ(none[0].iconKey, "window-view-empty");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
