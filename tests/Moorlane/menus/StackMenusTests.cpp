// The context menus of the stack panel's entries: the items per role and per broken state, and
// what each action does with the values it kept: open, show in Finder after closing the panel,
// add to the dock, and remove a member from its group.
#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/menus/GroupMenu.h"
#include "Moorlane/menus/StackMenus.h"
#include "Moorlane/stackpanel/StackCell.h"
#include "Moorlane/stackpanel/StackPanelController.h"
#include "Moorlane/stacks/StackEditorRequest.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "platform/graphics/Image.h"
#include "tests/Moorlane/menus/MenuTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::menuLines;

class StackEntryMenus : public testing::ContextMenuFixture {
  protected:
    void SetUp() override {
        ContextMenuFixture::SetUp();
        stack = app.temp.folder("Stack");
        std::ofstream(stack / "Report.txt") << "x";
        panel = manager->stacks()->panel;
        StackMenus::install(manager);
    }
    DockItem add(DockItem item) {
        EXPECT_TRUE(manager->change(manager->shownContent(dock), dock,
                                    [&](DockLayout &layout) { layout.items.push_back(item); }));
        app.time.runUntilIdle();
        return item;
    }
    const DockItem *shown(const Uuid &id) {
        for (const Tile &tile : manager->tiles(dock)) {
            if (tile.source.item && tile.source.item->id == id) {
                items.push_back(*tile.source.item);
                return &items.back();
            }
        }
        return nullptr;
    }
    void open(const DockItem &item) {
        panel->open(item, dock, StackFocus::pointer, nullptr);
        app.time.runUntilIdle();
        ASSERT_EQ(manager->popovers().current(), panel);
    }
    std::shared_ptr<platform::Menu> menuOf(const StackCell &cell) { return panel->menu(cell); }
    std::size_t workspaceCalls(const std::string &name) {
        std::size_t n = 0;
        for (const auto &call : app.desktop->log().calls("workspace")) {
            n += call.name == name ? 1 : 0;
        }
        return n;
    }

    Path stack;
    std::shared_ptr<StackPanelController> panel;
    std::deque<DockItem> items;
};

TEST_F(StackEntryMenus, AFolderEntryOpensShowsInFinderAfterClosingOrJoinsTheDock) {
    DockItem folder{.id = Uuid::random(), .kind = DockItemKind::folder, .path = stack.native()};
    folder.stackStyle = StackStyle::grid;
    add(folder);
    open(folder);
    ASSERT_EQ(panel->cells().size(), 1u);
    const StackCell entry = panel->cells()[0];
    EXPECT_EQ(menuLines(*menuOf(entry)),
              (std::vector<std::string>{"Open", "Show in Finder", "Add to Dock"}));
    EXPECT_FALSE(menuOf(entry)->autoenablesItems);

    // A broken alias can still be shown, never added; the Finder entry has no menu.
    StackCell broken = entry;
    broken.isBroken = true;
    EXPECT_EQ(menuLines(*menuOf(broken)), (std::vector<std::string>{"Open", "Show in Finder"}));
    StackCell nowhere = entry;
    nowhere.url.reset();
    EXPECT_EQ(menuLines(*menuOf(nowhere)),
              (std::vector<std::string>{"Open", "Show in Finder (off)"}));
    EXPECT_EQ(menuOf({.role = StackCell::Role::finder(2), .title = "2 more in Finder"}), nullptr);

    // "Add to Dock" puts the entry's file at the end of the dock's list.
    const std::size_t tilesBefore = manager->tiles(dock).size();
    choose(menuOf(entry), {"Add to Dock"});
    EXPECT_EQ(manager->tiles(dock).size(), tilesBefore + 1);
    EXPECT_EQ(manager->tiles(dock).back().source.item->path, (stack / "Report.txt").native());

    // "Show in Finder" closes the panel before the viewer shows the file.
    open(folder);
    const auto menu = menuOf(panel->cells()[0]);
    const std::size_t reveals = workspaceCalls("revealInFileViewer");
    choose(menu, {"Show in Finder"});
    EXPECT_NE(manager->popovers().current(), panel);
    EXPECT_EQ(panel->lastDismissReason(), StackDismissReason::chosen);
    EXPECT_EQ(workspaceCalls("revealInFileViewer"), reveals + 1);
    // Chosen again with the panel closed, "Open" finds nothing to open.
    const std::size_t opens = workspaceCalls("open");
    choose(menu, {"Open"});
    EXPECT_EQ(workspaceCalls("open"), opens);
}

TEST_F(StackEntryMenus, AGroupMemberCanLeaveItsGroup) {
    DockItem file{
        .id = Uuid::random(), .kind = DockItemKind::file, .path = (stack / "Report.txt").native()};
    DockItem gone{
        .id = Uuid::random(), .kind = DockItemKind::file, .path = (stack / "Gone.txt").native()};
    app.desktop->launch({.pid = 301,
                         .bundleID = "com.example.mail",
                         .name = "Mail",
                         .bundlePath = "/opt/Mail.app"});
    const DockItem mail = DockItem::app("/opt/Mail.app", "com.example.mail", "Mail");
    const DockItem group = DockItem::group("Tools", {file, gone, mail});
    add(group);
    open(group);
    ASSERT_EQ(panel->cells().size(), 3u);
    // A running member offers its application's items in place of "Open".
    ASSERT_TRUE(panel->cells()[2].isRunning);
    const auto lines = menuLines(*menuOf(panel->cells()[2]));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Open"), 0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Quit"), lines.end());
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"-", "Show in Finder", "Remove from Group"}));
    EXPECT_EQ(menuLines(*menuOf(panel->cells()[0])),
              (std::vector<std::string>{"Open", "-", "Show in Finder", "Remove from Group"}));
    // A member that is gone can only leave.
    ASSERT_TRUE(panel->cells()[1].isBroken);
    EXPECT_EQ(
        menuLines(*menuOf(panel->cells()[1])),
        (std::vector<std::string>{"Open (off)", "-", "Show in Finder (off)", "Remove from Group"}));

    const auto leave = menuOf(panel->cells()[1]);
    choose(leave, {"Remove from Group"});
    const DockItem *now = shown(group.id);
    ASSERT_NE(now, nullptr);
    ASSERT_EQ(now->groupMembers().size(), 2u);
    EXPECT_EQ(now->groupMembers()[0].id, file.id);
    // A member no longer in the group leaves the list as it was.
    choose(leave, {"Remove from Group"});
    ASSERT_NE(shown(group.id), nullptr);
    EXPECT_EQ(shown(group.id)->groupMembers().size(), 2u);
}

TEST_F(StackEntryMenus, AGroupMenuListsItsMembersWithIconsAndOpensThem) {
    GroupMenu::install(manager);
    const Path report = stack / "Report.txt";
    std::ofstream(stack / "Gone.txt") << "x";
    DockItem file{.id = Uuid::random(), .kind = DockItemKind::file, .path = report.native()};
    DockItem gone{
        .id = Uuid::random(), .kind = DockItemKind::file, .path = (stack / "Gone.txt").native()};
    DockItem folder{.id = Uuid::random(), .kind = DockItemKind::folder, .path = stack.native()};
    const Path mailApp = app.temp
                             .write("Apps/Mail.app/Contents/Info.plist",
                                    "<plist version=\"1.0\"><dict><key>CFBundlePackageType</key>"
                                    "<string>APPL</string></dict></plist>")
                             .parent_path()
                             .parent_path();
    DockItem mail{.id = Uuid::random(), .path = mailApp.native()};
    DockItem group = DockItem::group(std::nullopt, {file, gone, folder, mail});
    group.stackStyle = StackStyle::menu;
    add(group);

    // Clicked, the menu-style group pops its menu up at the tile, and nothing else opens.
    const std::size_t shownBefore = menus().shown().size();
    const auto bar = manager->controller(dock)->barView().shared_from_this();
    // One list: two calls give two lists, whose iterators cannot be mixed.
    const std::vector<Tile> tiles = manager->tiles(dock);
    const Tile tile = *std::find_if(tiles.begin(), tiles.end(), [&](const Tile &each) {
        return each.source.item && each.source.item->id == group.id;
    });
    EXPECT_TRUE(manager->activate(tile, dock, bar, {{0, 0}, {48, 48}}, {},
                                  ActivationContext::Source::click));
    ASSERT_EQ(menus().shown().size(), shownBefore + 1);
    EXPECT_NE(manager->popovers().current(), panel);
    const auto menu = menus().shown().back().menu;
    EXPECT_EQ(menu->title, "Group");
    EXPECT_FALSE(menu->autoenablesItems);
    EXPECT_EQ(menuLines(*menu, true), (std::vector<std::string>{"Report.txt", "Gone.txt", "Stack ▸",
                                                                "Mail", "-", "Edit Group…"}));
    // Icons at menu size; none for the editor.
    for (std::size_t i : {0u, 1u, 2u, 3u}) {
        ASSERT_NE(menu->items[i]->image, nullptr) << i;
        EXPECT_EQ(menu->items[i]->image->size(), (Size{16, 16}));
    }
    EXPECT_EQ(menu->items[5]->image, nullptr);

    // A file opens; one deleted since the menu was made is reported with the beep instead.
    choose(menu, {"Report.txt"});
    EXPECT_EQ(app.openedURLs().back(), Url::fileURL(report.native()).absoluteString());
    std::remove((stack / "Gone.txt").c_str());
    const std::size_t opened = app.openedURLs().size();
    choose(menu, {"Gone.txt"});
    EXPECT_EQ(app.openedURLs().size(), opened);
    ASSERT_FALSE(noticeTexts().empty());
    EXPECT_EQ(noticeTexts().back(), "“Gone.txt” can’t be found. The file was moved, renamed or "
                                    "deleted, or its disk is not connected.");
    // A file chosen in the folder's submenu, listed when it opens, opens.
    const auto &sub = menu->items[2]->submenu;
    sub->delegate->menuNeedsUpdate(*sub);
    app.time.runUntilIdle();
    choose(menu, {"Stack", "Report.txt"});
    EXPECT_EQ(app.openedURLs().size(), opened + 1);
    // An application member opens as its own tile would.
    const auto mailRuns = [&] {
        const auto running = app.desktop->applications();
        return std::any_of(running.begin(), running.end(), [&](const auto &each) {
            return each->bundlePath() == mailApp && !each->isTerminated();
        });
    };
    EXPECT_FALSE(mailRuns());
    choose(menu, {"Mail"});
    EXPECT_TRUE(mailRuns());

    // "Edit Group…" hands the group and the dock's list to the settings window.
    choose(menu, {"Edit Group…"});
    EXPECT_EQ(settingsWindow, std::vector<Uuid>{dock});
    const auto request = StackEditorRequest::shared().take(dock);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->first, group.id);
    EXPECT_EQ(request->second, manager->shownContent(dock));
}

TEST_F(StackEntryMenus, AnEmptyGroupsMenuSaysSoAndAMemberWithoutLocationHasNoSubmenuNorIcon) {
    const auto empty =
        GroupMenu::menu(DockItem::group("Tools", std::vector<DockItem>{}), manager, dock);
    EXPECT_EQ(empty->title, "Tools");
    EXPECT_EQ(menuLines(*empty),
              (std::vector<std::string>{"This group is empty. Drag apps here. (off)", "-",
                                        "Edit Group…"}));
    const DockItem nowhere{.id = Uuid::random(), .kind = DockItemKind::folder, .name = "Nowhere"};
    const auto menu = GroupMenu::menu(DockItem::group("Tools", {nowhere}), manager, dock);
    ASSERT_EQ(menuLines(*menu, true), (std::vector<std::string>{"Nowhere", "-", "Edit Group…"}));
    EXPECT_EQ(menu->items[0]->image, nullptr);
    EXPECT_FALSE(menu->items[0]->handler);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
