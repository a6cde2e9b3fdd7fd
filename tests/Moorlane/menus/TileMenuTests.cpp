// The tile's own block of the context menu: what it lists for each kind of tile, with its marks
// and enabled flags; what each entry does to the dock's list through the manager's guarded edit
// on the content captured when the menu was built (a menu that outlived a change is refused, a
// menu without content reports it); and what it hands to the stacks feature, the dialogs, the
// workspace, the pasteboard, the Trash and the bar.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/MenuHelpers.h"
#include "Moorlane/menus/DockMenus.h"
#include "Moorlane/menus/RunningAppEntries.h"
#include "Moorlane/menus/StackMenus.h"
#include "Moorlane/menus/TileMenuServices.h"
#include "Moorlane/stacks/StackEditorRequest.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/tiles/Tile.h"
#include "foundation/Url.h"
#include "platform/desktop/Workspace.h"
#include "platform/input/Pasteboard.h"
#include "platform/sim/DesktopWorkspace.h"
#include "platform/sim/SimulatedAudioSystem.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/sim/SimulatedTrash.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "tests/Moorlane/menus/MenuTesting.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::MenuItemState;
using testing::ManagerFixture;

// Compared whole against the recorded notices, so the space that ends the first literal counts.
// Expected once for an edit chosen from a menu whose captured content is no longer the dock's
// current one.
constexpr const char *staleText = "This tab changed in the meantime, so nothing was changed. Look "
                                  "at the tab again, then try once more.";
// Expected when the menu was built with no content at all, which is a different refusal from the
// stale one above.
constexpr const char *noTabText =
    "This dock shows no tab that could be changed, so nothing was changed.";

// The id is random on each call, so two calls with the same path give two different items. A test
// that looks the item up later has to keep the returned value and use that same value for both the
// list and the tile.
DockItem folderItem(std::string path) {
    return DockItem{.id = Uuid::random(), .kind = DockItemKind::folder, .path = std::move(path)};
}
DockItem fileItem(std::string path) {
    return DockItem{.id = Uuid::random(), .kind = DockItemKind::file, .path = std::move(path)};
}
// The address is stored as plain text and is not parsed here, which lets a test make a link out of
// "not an address".
DockItem linkItem(std::string url, std::optional<std::string> name) {
    return DockItem{.id = Uuid::random(),
                    .kind = DockItemKind::link,
                    .name = std::move(name),
                    .url = std::move(url)};
}
DockItem actionItem(DockActionKind kind) {
    return DockItem{.id = Uuid::random(), .kind = DockItemKind::action, .action = DockAction(kind)};
}
// The tile's url is separate from the item's path. Left out, it stands for a tile whose file was
// not found: the folder "/srv/gone" has a path, yet its opening entries are expected to be off.
Tile tileOf(const DockItem &item, std::string title, std::optional<Path> url = std::nullopt) {
    return Tile{.source = Tile::Source::ofItem(item), .title = std::move(title), .url = url};
}

// One line per item: "-" for a separator, "✓" before a marked title, " (off)" after a disabled
// one and " ▸" after a submenu holder.
std::vector<std::string> lines(const platform::Menu &menu) {
    return testing::menuLines(menu, true);
}

// The submenu at the path of titles; fails the test when there is none.
const platform::Menu &submenu(const platform::Menu &menu, const std::vector<std::string> &path) {
    // Walks down by pointer and copies nothing, so the returned reference lives only as long as
    // the root menu. Passing *build(...) straight in is fine while the result is used within the
    // same full expression.
    const platform::Menu *at = &menu;
    for (const std::string &title : path) {
        const auto item = at->item(title);
        // An entry that exists but opens no submenu counts as missing too.
        if (!item || !item->submenu) {
            ADD_FAILURE() << "no submenu " << title;
            return menu;
        }
        at = item->submenu.get();
    }
    return *at;
}

// What holds for every item of every block: action entries run a closure, the rest run nothing,
// and every submenu keeps the flags it was given.
void expectWellFormed(const platform::Menu &menu) {
    EXPECT_FALSE(menu.autoenablesItems) << menu.title;
    for (const auto &item : menu.items) {
        if (item->separator) {
            continue;
        }
        // No entry of a tile's block may claim a keyboard shortcut.
        EXPECT_TRUE(item->keyEquivalent.empty()) << item->title;
        if (item->submenu) {
            EXPECT_EQ(item->submenu->title, item->title);
            EXPECT_FALSE(item->handler) << item->title;
            // Recursion reaches nested submenus, so the flags and handlers are checked at all
            // depths and not just for the submenus a test spells out.
            expectWellFormed(*item->submenu);
        } else if (item->enabled) {
            EXPECT_TRUE(item->handler) << item->title;
        }
    }
}

// The tests share one rhythm: show() sets the list, build() makes a menu bound to the content of
// that moment, choose() runs an entry, and layout() and notices() tell what came of it. The order
// matters, since a menu built before show() is bound to the content shown earlier.
class TileMenu : public ManagerFixture {
  protected:
    void SetUp() override {
        // The services are shared state that outlives a single test, so they are reset both here
        // and in TearDown().
        TileMenuServices::current() = TileMenuServices::system();
        dock = startOnSharedTabs();
        // Later helpers rely on the dock showing a tab. Without one, here() would be empty and
        // menus would be built without content by accident.
        ASSERT_TRUE(manager->shownContent(dock));
        // Taken after the start has finished, so that notices() can leave out whatever the start
        // itself reported.
        startNotices = noticeTexts().size();
        manager->seams.beep = [this] { ++beeps; };
    }
    // Tests put lambdas into the services that capture their own local variables, and one test
    // switches to a sandboxed environment. Both must be undone before the next test, or it would
    // call into locals that are gone or see entries left out.
    void TearDown() override {
        TileMenuServices::current() = TileMenuServices::system();
        AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted());
    }

    // The shown tab holds exactly these items.
    void show(std::vector<DockItem> items) {
        // Read before the edit, because the edit has to find the shown tab by its id among all
        // shared tabs.
        const ContentContext shown = manager->contentContext(dock);
        // The assertion is fatal for this helper only. The calling test records the failure but
        // continues after show().
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            for (DockTab &tab : s.sharedTabs.tabs) {
                if (tab.id == shown.tabID) {
                    // The items are moved out on the match, so this relies on tab ids being
                    // unique: a second tab with the same id would receive an empty list.
                    tab.layout.items = std::move(items);
                    // The list is replaced directly in the settings here, so the revision has to
                    // be raised by hand together with it.
                    ++tab.contentRevision;
                }
            }
        }));
    }
    const DockLayout &layout() const { return manager->settings->layout(dock); }
    // The content as it is at the moment of the call, not the content some menu was built with.
    // Comparing the two shows whether a captured context is still current.
    std::optional<ContentContext> here() const { return manager->shownContent(dock); }
    // Null when the list does not hold the id. The pointer refers into the stored settings, so
    // fetch it again after an edit instead of keeping it.
    const DockItem *stored(const Uuid &id) const {
        const auto index = layout().index(id);
        return index ? &layout().items[*index] : nullptr;
    }

    // Binds the menu to what the dock shows right now, the normal case. The overload below lets a
    // test pass another context, or none.
    std::shared_ptr<platform::Menu> build(const Tile &tile) { return build(tile, here()); }
    std::shared_ptr<platform::Menu> build(const Tile &tile,
                                          const std::optional<ContentContext> &bound) {
        auto menu = std::make_shared<platform::Menu>();
        // Set by the caller because the block is appended to a menu that already exists. For the
        // root menu expectWellFormed() therefore sees this line's value, while for submenus it
        // checks what the menu code set.
        menu->autoenablesItems = false;
        DockMenus::addTileItems(*menu, manager, dock, tile, bound);
        return menu;
    }
    // Chooses the entry at the path of titles, as the menu would, and lets the main loop run.
    void choose(const platform::Menu &menu, const std::vector<std::string> &path) {
        // All titles but the last lead to the holder. For {"Options", "Keep in Dock"} that is the
        // Options submenu; for a single title the path is empty and submenu() returns the menu
        // itself. The path must hold at least one title, as end() - 1 is taken unchecked.
        const platform::Menu &holder =
            submenu(menu, std::vector<std::string>(path.begin(), path.end() - 1));
        const auto item = holder.item(path.back());
        ASSERT_TRUE(item) << path.back();
        // A closure could be called even on a disabled entry, which a user could never do, so the
        // flag is checked before the handler is run.
        ASSERT_TRUE(item->enabled) << path.back();
        ASSERT_TRUE(item->handler) << path.back();
        item->handler();
        // An entry may finish its work later on the main loop. Draining the loop here lets the
        // tests check results right after choose().
        app.time.runUntilIdle();
    }
    // An application bundle the workspace knows, at <temp>/Apps/<name>.app.
    Path installApp(const std::string &name) {
        // The file written is Notes.app/Contents/Info.plist for the name "Notes"; going up two
        // parents gives the path of Notes.app itself. The package type in the plist is what marks
        // the directory as an application.
        return app.temp
            .write("Apps/" + name + ".app/Contents/Info.plist",
                   R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundlePackageType</key><string>APPL</string></dict></plist>)")
            .parent_path()
            .parent_path();
    }

    // The notices since the start's own.
    std::vector<std::string> notices() const {
        // Relies on the start's notices staying at the front of the list, because they are dropped
        // by count and not by text.
        const std::vector<std::string> all = noticeTexts();
        return {all.begin() + static_cast<std::ptrdiff_t>(startNotices), all.end()};
    }

    Uuid dock;
    // Length of the notice list at the end of SetUp(); entries from this index on belong to the
    // test.
    std::size_t startNotices = 0;
    int beeps = 0;
};

// The tiles in the table are not part of the dock's list. Their blocks follow from the tile and
// its own item, and the stored list matters only for "Add to Group". That is also why "Keep in
// Dock" is marked for a tile made from an item, although the list holds no such item.
TEST_F(TileMenu, EachKindOfTileGetsItsBlockWithItsMarksAndEnabledFlags) {
    // Two groups in the displayed list, one without a name: "Add to Group" lists both.
    DockItem tools = DockItem::group("Tools", {fileItem("/srv/a.txt")});
    // Having no name, this group is expected under the fallback title "Group".
    DockItem unnamed = DockItem::group(std::nullopt, {fileItem("/srv/b.txt")});
    show({tools, unnamed});

    const DockItem atlas = DockItem::app("/opt/Atlas.app", "org.example.atlas");
    Tile missing = tileOf(atlas, "Atlas", "/opt/Atlas.app");
    // The url stays set, so it is this flag alone that turns "Open" and "Show in Finder" off.
    missing.isMissing = true;
    const auto mail = app.desktop->launch({.pid = 301,
                                           .bundleID = "com.example.mail",
                                           .name = "Mail",
                                           .bundlePath = "/opt/Mail.app"});
    // Three members, of which the menu lists two: plan.txt is a file, not an application, and gets
    // no line. Notes has no stored name, so its title comes from the file name Notes.app.
    DockItem bundle =
        DockItem::group("Work", {DockItem::app("/opt/Mail.app", "com.example.mail", "Mail"),
                                 DockItem::app("/opt/Notes.app"), fileItem("/srv/plan.txt")});
    bundle.groupClick = GroupClickMode::openAll;
    Tile bundleTile = tileOf(bundle, "Work");
    // Gives Mail its mark and enables "Quit All". Notes is absent here and stays unmarked.
    bundleTile.runningMembers = {mail};
    DockItem sortedByDate = folderItem("/srv/docs");
    sortedByDate.sortKey = StackSortKey::dateAdded;
    // Dates run newest first by nature, so ascending order is a reversal and "Reverse Order" is
    // expected with a mark.
    sortedByDate.sortAscending = true;
    sortedByDate.tileIcon = StackTileIcon::stack;
    // A running application whose tile is not drawn as running gets no running entries.
    const Tile running{
        .source = Tile::Source::ofRunning(mail), .title = "Mail", .url = Path("/opt/Mail.app")};

    const std::vector<std::string> appOptions{"✓Keep in Dock", "-", "Show in Finder"};
    // The block is compared in full, the submenus only where a row names them. An empty submenus
    // list means that their lines are not compared, not that there are none.
    struct Case {
        const char *name;
        Tile tile;
        std::vector<std::string> block;
        // Submenus by title, with their lines.
        std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> submenus;
    };
    // Where nothing can be acted on, just the disabled title line remains: a link whose text is no
    // URL, a widget tile without its widget, a separator, a spacer. The last two have an empty
    // title, which prints as " (off)".
    const Case cases[] = {
        {"an application item",
         tileOf(atlas, "Atlas", "/opt/Atlas.app"),
         {"Atlas (off)", "Options ▸", "-", "Open", "-", "New Group with “Atlas”", "Bundle with…",
          "Add to Group ▸"},
         {{{"Options"}, appOptions}, {{"Add to Group"}, {"Tools", "Group"}}}},
        {"a missing application",
         missing,
         {"Atlas (off)", "Options ▸", "-", "Open (off)", "-", "New Group with “Atlas”",
          "Bundle with…", "Add to Group ▸"},
         {{{"Options"}, {"✓Keep in Dock", "-", "Show in Finder (off)"}}}},
        {"an application kept by no item",
         running,
         {"Mail (off)", "Options ▸", "-", "Open"},
         {{{"Options"}, {"Keep in Dock", "-", "Show in Finder"}}}},
        {"a folder with no options set",
         tileOf(folderItem("/srv/docs"), "Docs", "/srv/docs"),
         {"Docs (off)", "Open in Finder", "Sort by ▸", "Display as ▸", "View content as ▸",
          "Color ▸", "Show in Finder", "Remove from Dock"},
         {{{"Sort by"},
           {"✓Name", "Date Added", "Date Modified", "Date Created", "Kind", "-", "Reverse Order"}},
          {{"Display as"}, {"✓Folder", "Stack"}},
          {{"View content as"}, {"✓Automatic", "Fan", "Grid", "List", "Menu"}}}},
        {"a folder sorted by date, oldest first, shown as a stack",
         tileOf(sortedByDate, "Docs", "/srv/docs"),
         {"Docs (off)", "Open in Finder", "Sort by ▸", "Display as ▸", "View content as ▸",
          "Color ▸", "Show in Finder", "Remove from Dock"},
         {{{"Sort by"},
           {"Name", "✓Date Added", "Date Modified", "Date Created", "Kind", "-", "✓Reverse Order"}},
          {{"Display as"}, {"Folder", "✓Stack"}}}},
        {"a folder without a file",
         tileOf(folderItem("/srv/gone"), "Gone"),
         {"Gone (off)", "Open in Finder (off)", "Sort by ▸", "Display as ▸", "View content as ▸",
          "Color ▸", "Show in Finder (off)", "Remove from Dock"},
         {}},
        {"a file",
         tileOf(fileItem("/srv/notes.txt"), "notes.txt", "/srv/notes.txt"),
         {"notes.txt (off)", "Open", "Show in Finder", "Remove from Dock"},
         {}},
        {"a group of files",
         tileOf(tools, "Tools"),
         {"Tools (off)", "Open All (off)", "Bundle: Click Opens All", "Quit All (off)",
          "View content as ▸", "Color ▸", "Edit Group…", "Ungroup", "Remove from Dock"},
         {}},
        {"a bundle with one running application",
         bundleTile,
         {"Work (off)", "Apps in this Bundle (off)", "✓Mail", "Notes", "-", "Open All",
          "✓Bundle: Click Opens All", "Quit All", "View content as ▸", "Color ▸", "Edit Group…",
          "Ungroup", "Remove from Dock"},
         {}},
        {"a link",
         tileOf(linkItem("https://example.org/wiki", "Wiki"), "Wiki"),
         {"Wiki (off)", "Open", "Copy Link", "Edit Link…", "Remove from Dock"},
         {}},
        {"a link whose address is no URL",
         tileOf(linkItem("not an address", "Bad"), "Bad"),
         {"Bad (off)"},
         {}},
        {"a date widget",
         tileOf(DockItem::widgetItem(DockWidget::date), "Date"),
         {"Date (off)", "Open", "Remove from Dock"},
         {}},
        {"a widget with nothing to open",
         tileOf(DockItem::widgetItem(DockWidget::cpu), "CPU Load"),
         {"CPU Load (off)", "Open (off)", "Remove from Dock"},
         {}},
        {"a widget tile without its widget",
         tileOf(DockItem{.id = Uuid::random(), .kind = DockItemKind::widget}, "Widget"),
         {"Widget (off)"},
         {}},
        // The simulated desktop has no sound device: the action's state says so.
        {"an action",
         tileOf(actionItem(DockActionKind::toggleMute), "Mute"),
         {"Mute (off)", "No audio output device (off)", "Run (off)", "Remove from Dock"},
         {}},
        {"the Trash",
         tileOf(DockItem::trash(), "Trash"),
         {"Trash (off)", "Open", "Empty Trash…", "Remove from Dock"},
         {}},
        {"a separator", tileOf(DockItem::separator(), ""), {" (off)"}, {}},
        {"a spacer", tileOf(DockItem::spacer(SpacerSize::large), ""), {" (off)"}, {}},
    };
    for (const Case &c : cases) {
        // Names the row in any failure below, since all rows share the same checks.
        SCOPED_TRACE(c.name);
        const auto menu = build(c.tile);
        EXPECT_EQ(lines(*menu), c.block);
        for (const auto &[path, expected] : c.submenus) {
            EXPECT_EQ(lines(submenu(*menu, path)), expected) << path.back();
        }
        // Also reaches the submenus that the row does not list.
        expectWellFormed(*menu);
    }
}

// Builds the menu of one running application three times: first unkept, then kept by an item, then
// unkept again with an empty list, to follow what "Keep in Dock" stores.
TEST_F(TileMenu, ARunningApplicationGetsItsRunningEntriesAroundItsOptions) {
    const auto mail = app.desktop->launch({.pid = 301,
                                           .bundleID = "com.example.mail",
                                           .name = "Mail",
                                           .bundlePath = "/opt/Mail.app"});
    const DockItem kept = DockItem::app("/opt/Mail.app", "com.example.mail");
    show({kept});
    Tile running{.source = Tile::Source::ofRunning(mail),
                 .title = "Mail",
                 .url = Path("/opt/Mail.app"),
                 .runningApp = mail};
    // Without the Accessibility permission: its window section explains it, its options follow,
    // then hiding and quitting in place of "Open", and no item part.
    const std::vector<std::string> windowSection{
        "Close All Windows (needs the Accessibility permission) (off)", "Grant…",
        "If Moorlane is already turned on under “Accessibility”: remove the entry there with “–”, "
        "then choose “Grant…” here. (off)",
        "Open System Settings", "-"};
    // Put together in menu order: the title, the five lines of the window section, then the
    // options and the entries for hiding and quitting.
    std::vector<std::string> expected{"Mail (off)"};
    expected.insert(expected.end(), windowSection.begin(), windowSection.end());
    for (const char *line :
         {"Options ▸", "-", "Show All Windows (needs the Accessibility permission) (off)", "Hide",
          "Quit", "Force Quit"}) {
        expected.emplace_back(line);
    }
    const auto menu = build(running);
    EXPECT_EQ(lines(*menu), expected);
    EXPECT_EQ(lines(submenu(*menu, {"Options"})),
              (std::vector<std::string>{"Keep in Dock", "-", "Show in Finder"}));

    // The same application kept by an item: "Keep in Dock" marked, and the item part follows.
    running.source = Tile::Source::ofItem(kept);
    const auto keptMenu = build(running);
    EXPECT_EQ(lines(submenu(*keptMenu, {"Options"})).front(), "✓Keep in Dock");
    EXPECT_EQ(lines(*keptMenu).back(), "Bundle with…");
    // Counted from the end, the item part takes three places: "Bundle with…" last, "New Group
    // with…" before it and a separator before that. "Force Quit" is therefore at size - 4. No "Add
    // to Group" follows, because the list holds no group. The comparison is on the same item
    // object, not on its title.
    EXPECT_EQ(keptMenu->item("Force Quit"), keptMenu->items.at(keptMenu->items.size() - 4));

    // Kept from the menu of the unkept tile: an item for its file.
    show({});
    running.source = Tile::Source::ofRunning(mail);
    choose(*build(running), {"Options", "Keep in Dock"});
    ASSERT_EQ(layout().items.size(), 1u);
    EXPECT_EQ(layout().items[0].path, "/opt/Mail.app");
}

TEST_F(TileMenu, WhatTheEnvironmentAndTheActionsStateLeaveOut) {
    // An action whose target is missing: its state text, not looked up, and "Run" disabled.
    TileMenuServices::current().actionPresentation = [](DockManager &, const DockAction &) {
        return DockActionPresentation{
            .titleKey = "Eject", .status = "No disk to eject", .available = false};
    };
    EXPECT_EQ(lines(*build(tileOf(actionItem(DockActionKind::ejectVolumes), "Eject"))),
              (std::vector<std::string>{"Eject (off)", "No disk to eject (off)", "Run (off)",
                                        "Remove from Dock"}));

    // Sandboxed: no Trash to empty and no applications to quit.
    RuntimeFacts sandboxed;
    sandboxed.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    AppEnvironment::setCurrent(RuntimeEnvironment(sandboxed));
    // The manager has a published environment of its own next to the current one, so both are
    // given the sandboxed facts before a menu is built.
    manager->publishedEnvironment.set(AppEnvironment::current());
    EXPECT_EQ(lines(*build(tileOf(DockItem::trash(), "Trash"))),
              (std::vector<std::string>{"Trash (off)", "Open", "Remove from Dock"}));
    const auto group = build(tileOf(DockItem::group("G", {fileItem("/srv/a")}), "G"));
    // Left out altogether, whereas the unrestricted environment lists it for a group of files as
    // "Quit All (off)".
    EXPECT_FALSE(group->item("Quit All"));

    // No group in the displayed list: no "Add to Group".
    show({});
    const auto atlas = build(tileOf(DockItem::app("/opt/Atlas.app"), "Atlas", "/opt/Atlas.app"));
    EXPECT_EQ(lines(*atlas).back(), "Bundle with…");
}

// Each row starts from a fresh list of its item and one bystander, and its menu is built after
// that, so the captured content is current and the guarded edit has to go through.
TEST_F(TileMenu, EachEditChangesTheListThroughTheGuardedEdit) {
    struct Case {
        const char *name;
        DockItem item;
        std::vector<std::string> path;
        // Checks the list after the entry ran.
        std::function<void(const DockLayout &, const DockItem &)> expect;
    };
    DockItem reversed = folderItem("/srv/docs");
    reversed.sortKey = StackSortKey::dateModified;
    reversed.sortAscending = true;
    DockItem bundle = DockItem::group("B", {DockItem::app("/opt/Mail.app")});
    bundle.groupClick = GroupClickMode::openAll;
    // Looks at both levels, as an item could have left the top of the list and still sit inside a
    // group.
    const auto gone = [](const DockLayout &after, const DockItem &item) {
        EXPECT_FALSE(after.index(item.id));
        EXPECT_FALSE(after.groupContaining(item.id));
    };
    // Returns a reference, so it cannot stop the test on a failed lookup. value_or(0) falls back
    // to the first item in that case. The expected two are the changed item and the bystander,
    // which means the edit neither added nor removed anything.
    const auto only = [](const DockLayout &after, const DockItem &item) -> const DockItem & {
        EXPECT_EQ(after.items.size(), 2u);
        const auto index = after.index(item.id);
        EXPECT_TRUE(index);
        return after.items.at(index.value_or(0));
    };
    const Case cases[] = {
        {"Remove from Dock", fileItem("/srv/a.txt"), {"Remove from Dock"}, gone},
        {"Keep in Dock of a kept application",
         DockItem::app("/opt/Atlas.app"),
         {"Options", "Keep in Dock"},
         gone},
        {"a sort key: the natural direction again",
         reversed,
         {"Sort by", "Kind"},
         [&](const DockLayout &after, const DockItem &item) {
             const DockItem &changed = only(after, item);
             EXPECT_EQ(changed.sortKey, StackSortKey::kind);
             // Kind sorts upward by nature, like Name, so ascending is its unreversed direction.
             EXPECT_TRUE(changed.effectiveSortAscending());
         }},
        {"Reverse Order of a reversed folder",
         reversed,
         {"Sort by", "Reverse Order"},
         [&](const DockLayout &after, const DockItem &item) {
             // The folder was by date and ascending, which is the reversed direction; reversing
             // again leads back to newest first.
             EXPECT_FALSE(only(after, item).effectiveSortAscending());
         }},
        {"Display as Stack",
         folderItem("/srv/docs"),
         {"Display as", "Stack"},
         [&](const DockLayout &after, const DockItem &item) {
             EXPECT_EQ(only(after, item).effectiveTileIcon(), StackTileIcon::stack);
         }},
        {"a colour",
         folderItem("/srv/docs"),
         {"Color", "Teal"},
         [&](const DockLayout &after, const DockItem &item) {
             EXPECT_EQ(only(after, item).tint, StackTint::teal);
         }},
        {"a style of a group",
         DockItem::group("G", {fileItem("/srv/a")}),
         {"View content as", "Grid"},
         [&](const DockLayout &after, const DockItem &item) {
             EXPECT_EQ(only(after, item).stackStyle, StackStyle::grid);
         }},
        {"a group becomes a bundle",
         DockItem::group("G", {fileItem("/srv/a")}),
         {"Bundle: Click Opens All"},
         [&](const DockLayout &after, const DockItem &item) {
             // The same entry works as a switch: here it turns the group into a bundle, and the
             // next row turns a bundle back.
             EXPECT_TRUE(only(after, item).isBundle());
         }},
        {"a bundle becomes a group",
         bundle,
         {"Bundle: Click Opens All"},
         [&](const DockLayout &after, const DockItem &item) {
             EXPECT_FALSE(only(after, item).isBundle());
         }},
        {"Ungroup",
         DockItem::group("G", {fileItem("/srv/a"), fileItem("/srv/b")}),
         {"Ungroup"},
         [](const DockLayout &after, const DockItem &item) {
             EXPECT_FALSE(after.index(item.id));
             // The two members take the place of the group, in their order and ahead of last.txt:
             // one item goes, two come, so 2 becomes 3.
             ASSERT_EQ(after.items.size(), 3u);
             EXPECT_EQ(after.items[0].path, "/srv/a");
             EXPECT_EQ(after.items[1].path, "/srv/b");
         }},
        {"New Group with the application, in its place",
         DockItem::app("/opt/Atlas.app"),
         {"New Group with “Atlas”"},
         [](const DockLayout &after, const DockItem &item) {
             // Still two items, since the new group replaces the application at index 0 and does
             // not go to the end of the list.
             ASSERT_EQ(after.items.size(), 2u);
             EXPECT_EQ(after.items[0].kind, DockItemKind::group);
             ASSERT_EQ(after.items[0].groupMembers().size(), 1u);
             EXPECT_EQ(after.items[0].groupMembers()[0].path, item.path);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DockItem last = fileItem("/srv/last.txt");
        show({c.item, last});
        // All rows share this title and url, and only "New Group with “Atlas”" depends on the
        // title. The url matches no item's path, so the group row also shows that the member's
        // path comes from the item and not from the tile.
        const auto menu = build(tileOf(c.item, "Atlas", "/srv/x"));
        choose(*menu, c.path);
        c.expect(layout(), c.item);
        EXPECT_TRUE(stored(last.id));
        // A refused edit would leave a notice. Notices add up over the rows, so one refusal also
        // fails the rows after it.
        EXPECT_EQ(notices(), std::vector<std::string>{});
    }
}

// Covers both ways to miss the guard, a captured content that is out of date and no captured
// content at all, and sets them apart by their notices.
TEST_F(TileMenu, AMenuThatOutlivedAChangeOrHasNoContentChangesNothing) {
    const DockItem file = fileItem("/srv/a.txt");
    DockItem folder = folderItem("/srv/docs");
    show({file, folder});
    const auto fileMenu = build(tileOf(file, "a.txt", "/srv/a.txt"));
    const auto folderMenu = build(tileOf(folder, "docs", "/srv/docs"));

    // The list changes elsewhere: both menus are refused at the dock, and nothing changes.
    ASSERT_TRUE(manager->insert({fileItem("/srv/new.txt")}, here(), 0, dock));
    // A full copy taken after the insert, so the comparison below covers all settings and not just
    // the two items.
    const DockSettings changed = manager->settings.value();
    choose(*fileMenu, {"Remove from Dock"});
    choose(*folderMenu, {"Color", "Red"});
    EXPECT_EQ(manager->settings.value(), changed);
    EXPECT_EQ(notices(), (std::vector<std::string>{staleText, staleText}));

    // Built without content: every edit says so, while opening and copying still work.
    const DockItem link = linkItem("https://example.org/", "Example");
    // Replaces the list again, dropping the folder and the inserted file, so that the second half
    // starts from known items.
    show({file, link});
    const auto unbound = build(tileOf(file, "a.txt", "/srv/a.txt"), std::nullopt);
    const auto unboundLink = build(tileOf(link, "Example"), std::nullopt);
    choose(*unbound, {"Remove from Dock"});
    choose(*unboundLink, {"Edit Link…"}); // cancelled: asks nothing of the list
    // Prepares the answer to the next dialog: the first button accepts, and the field texts are
    // the address and an empty name.
    app.desktop->queueAlert({.answer = {.response = platform::Alert::firstButton,
                                        .fieldTexts = {"https://example.org/new", ""}}});
    // The dialog is still shown and answered. The missing content is reported only when the answer
    // would be stored.
    choose(*unboundLink, {"Edit Link…"});
    choose(*unboundLink, {"Copy Link"});
    EXPECT_TRUE(stored(file.id));
    EXPECT_EQ(stored(link.id)->url, "https://example.org/");
    // Four notices from seven choices: two stale edits, then the removal and the confirmed link
    // edit without content. The cancelled edit and the copying add none.
    EXPECT_EQ(notices(), (std::vector<std::string>{staleText, staleText, noTabText, noTabText}));
    EXPECT_EQ(app.record->pasteboards->general().urls(false),
              std::vector<Url>{*Url::parse("https://example.org/")});
}

TEST_F(TileMenu, AFolderMenuShowsTheDirectionItsLastChoiceLeft) {
    const DockItem folder = folderItem("/srv/docs");
    show({folder});
    // Reads the stored item anew on each call. A tile made from the local folder would keep
    // showing the options from before the choice.
    const auto current = [&] { return tileOf(*stored(folder.id), "docs", "/srv/docs"); };
    choose(*build(current()), {"Sort by", "Reverse Order"});
    // The folder had no sort options, so this reverses the default order by name.
    EXPECT_EQ(lines(submenu(*build(current()), {"Sort by"})).back(), "✓Reverse Order");
    // Another key clears the reversal.
    choose(*build(current()), {"Sort by", "Date Created"});
    EXPECT_EQ(lines(submenu(*build(current()), {"Sort by"})),
              (std::vector<std::string>{"Name", "Date Added", "Date Modified", "✓Date Created",
                                        "Kind", "-", "Reverse Order"}));
    // The reversal is gone from the stored item as well, not just from the mark in the menu.
    EXPECT_FALSE(stored(folder.id)->sortAscending);
}

// The one menu serves three choices. That works because the first two change nothing, so its
// captured content is still current when the third one edits the list.
TEST_F(TileMenu, BundlingKeepsTheChosenApplicationsAndACancelChangesNothing) {
    const DockItem atlas = DockItem::app("/opt/Atlas.app", "org.example.atlas", "Atlas");
    show({atlas});
    const Path notes = installApp("Notes");
    const Path mail = installApp("Mail");
    const auto menu = build(tileOf(atlas, "Atlas", "/opt/Atlas.app"));

    const DockSettings before = manager->settings.value();
    choose(*menu, {"Bundle with…"}); // nothing chosen: cancelled
    // The chosen file is no application, so the answer is as good as empty and no group may be
    // made.
    app.desktop->queuePanel(std::vector<Path>{app.temp.path() / "plan.txt"});
    choose(*menu, {"Bundle with…"}); // no application among the chosen
    EXPECT_EQ(manager->settings.value(), before);

    // A mixed choice: the two applications are kept and plan.txt is dropped without giving up the
    // whole edit.
    app.desktop->queuePanel(std::vector<Path>{notes, app.temp.path() / "plan.txt", mail});
    choose(*menu, {"Bundle with…"});
    ASSERT_EQ(layout().items.size(), 1u);
    const DockItem &made = layout().items[0];
    // Bundling sets the click mode at once; a plain group would need the separate "Bundle: Click
    // Opens All".
    EXPECT_TRUE(made.isBundle());
    std::vector<std::string> members;
    for (const DockItem &member : made.groupMembers()) {
        members.push_back(member.path.value_or(""));
    }
    // The tile's own application comes first, then the chosen ones in the order of the choice.
    // Sorted by name, Mail would stand before Notes.
    EXPECT_EQ(members, (std::vector<std::string>{"/opt/Atlas.app", notes.native(), mail.native()}));

    const auto panels = app.desktop->log().calls("dialogs");
    ASSERT_FALSE(panels.empty());
    EXPECT_EQ(panels.back().name, "chooseFiles");
    EXPECT_EQ(panels.back().arguments, (std::vector<std::string>{"Choose Apps to Bundle", "/Applications"}));
}

TEST_F(TileMenu, EditingALinkStoresTheAnswerAndOpeningUsesTheWorkspace) {
    const DockItem link = linkItem("https://example.org/old", "Old");
    show({link});
    const auto menu = build(tileOf(link, "Old"));
    choose(*menu, {"Edit Link…"}); // declined
    EXPECT_EQ(stored(link.id)->url, "https://example.org/old");

    app.desktop->queueAlert({.answer = {.response = platform::Alert::firstButton,
                                        .fieldTexts = {"example.org/new", "  "}}});
    choose(*menu, {"Edit Link…"});
    EXPECT_EQ(stored(link.id)->url, "https://example.org/new");
    EXPECT_FALSE(stored(link.id)->name);

    // The menu keeps the address it was built with.
    choose(*menu, {"Open"});
    // The list holds the new address by now, so this menu is out of date, but opening is not an
    // edit and does not go through the guard.
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"https://example.org/old"});
}

// Runs in two halves. First the entries act through the installed stacks feature and the results
// are read from the list; then the services are replaced by recorders to check the exact
// arguments.
TEST_F(TileMenu, StackOperationsReceiveTheCapturedItemDockAndContent) {
    const DockItem atlas = DockItem::app("/opt/Atlas.app", "org.example.atlas");
    const DockItem tools = DockItem::group("Tools", {DockItem::app("/opt/Mail.app")});
    show({atlas, tools});
    Tile toolsTile = tileOf(tools, "Tools");
    // Installed before the first entry is chosen, so that the entries below reach the stacks
    // feature.
    StackMenus::install(manager);
    const auto mail = app.desktop->launch({.pid = 302, .bundlePath = "/opt/Mail.app"});
    toolsTile.runningMembers = {mail};

    // The group's entries act through the stacks feature: the tile joins the group, there is
    // nothing to open, and the running member quits.
    choose(*build(tileOf(atlas, "Atlas", "/opt/Atlas.app")), {"Add to Group", "Tools"});
    const DockLayout &list = manager->settings->layout(*here());
    // The application moved and was not copied: two items became one, and the group now has it as
    // its second member.
    ASSERT_EQ(list.items.size(), 1u);
    ASSERT_EQ(list.items[0].groupMembers().size(), 2u);
    EXPECT_EQ(list.items[0].groupMembers()[1].path, "/opt/Atlas.app");
    // Built after the list changed, so it is bound to the new content although the tile still
    // describes the group before Atlas joined.
    const auto standIns = build(toolsTile);
    choose(*standIns, {"Open All"});
    // "Open All" must leave the running member alone; "Quit All" below is what ends it.
    EXPECT_FALSE(mail->isTerminated());
    choose(*standIns, {"Quit All"});
    EXPECT_TRUE(mail->isTerminated());
    EXPECT_EQ(beeps, 0);
    // "Edit Group…" hands the group to the settings window of the dock.
    std::vector<Uuid> settingsWindow;
    manager->settingsWindowPresenter = [&](const Uuid &id) { settingsWindow.push_back(id); };
    choose(*standIns, {"Edit Group…"});
    // The request is filed under the dock's id, with the group's id first and the captured content
    // second, so the settings window can tell which list the group belongs to.
    const auto request = StackEditorRequest::shared().take(dock);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->first, tools.id);
    EXPECT_EQ(request->second, manager->shownContent(dock));
    EXPECT_EQ(settingsWindow, std::vector<Uuid>{dock});

    // The recorders add a word such as " at", " copy", " elsewhere" or " stale" when an argument
    // differs from what is expected. The bare lines compared below therefore also prove that no
    // index was given, nothing was copied, and the dock and content were right.
    std::vector<std::string> calls;
    std::optional<DragPayload> moved;
    std::optional<ContentContext> movedIn;
    // A reference to the shared services, so the assignments below take effect at once for menus
    // built later. TearDown() puts the system's own back.
    TileMenuServices &services = TileMenuServices::current();
    services.addToGroup = [&](DockManager &, const DragPayload &payload, const Uuid &groupID,
                              const Uuid &dockID, std::optional<std::int64_t> index,
                              const std::optional<ContentContext> &context, bool copy) {
        moved = payload;
        movedIn = context;
        calls.push_back("add to " + groupID.text() + (index ? " at" : "") + (copy ? " copy" : "") +
                        (dockID == dock ? "" : " elsewhere"));
        return true;
    };
    services.editGroup = [&](DockManager &, const Uuid &groupID, const Uuid &dockID,
                             const std::optional<ContentContext> &context) {
        calls.push_back("edit " + groupID.text() + (dockID == dock ? "" : " elsewhere") +
                        (context == here() ? "" : " stale"));
    };
    services.openAll = [&](DockManager &, const DockItem &group, const Uuid &) {
        calls.push_back("open all " + group.name.value_or(""));
    };
    services.quitAll = [&](DockManager &, const DockItem &group) {
        calls.push_back("quit all " + group.name.value_or(""));
    };
    // "Quit All" has to be offered and enabled here, as choose() fails on an entry that is missing
    // or off.
    services.canQuitApps = [](DockManager &) { return true; };

    // Atlas sits inside the group by now, yet its menu can still be built from the old item. The
    // recorder merely notes the call, so the list is not changed a second time.
    choose(*build(tileOf(atlas, "Atlas", "/opt/Atlas.app")), {"Add to Group", "Tools"});
    const auto groupMenu = build(toolsTile);
    choose(*groupMenu, {"Edit Group…"});
    choose(*groupMenu, {"Open All"});
    choose(*groupMenu, {"Quit All"});

    EXPECT_EQ(calls,
              (std::vector<std::string>{"add to " + tools.id.text(), "edit " + tools.id.text(),
                                        "open all Tools", "quit all Tools"}));
    ASSERT_TRUE(moved);
    // The payload has the same form as that of a dragged tile: its dock, item, file and the
    // content it was taken from. The same content is also passed on its own as the context.
    EXPECT_EQ(*moved,
              (DragPayload{
                  .dockID = dock, .itemID = atlas.id, .path = "/opt/Atlas.app", .source = here()}));
    EXPECT_EQ(movedIn, here());
}

TEST_F(TileMenu, OpeningEntriesReachTheWorkspaceTheTrashAndTheBar) {
    // A folder opens in the file viewer; the Trash asks before emptying (declined by default).
    const DockItem folder = folderItem("/srv/docs");
    const DockItem trash = DockItem::trash();
    const DockItem date = DockItem::widgetItem(DockWidget::date);
    const DockItem lock = actionItem(DockActionKind::toggleMute);
    show({folder, trash, date, lock});
    // The tiles are read back from the bar further down, so the bar needs time to take over the
    // new list first.
    app.time.advance(1); // the bar shows the new tiles

    choose(*build(tileOf(folder, "docs", "/srv/docs")), {"Open in Finder"});
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"file:///srv/docs"});

    // No answer is queued, so the question counts as declined, and the Trash is not asked to empty
    // itself.
    choose(*build(tileOf(trash, "Trash")), {"Empty Trash…"});
    const auto asked = app.desktop->log().calls("dialogs");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().name, "runModal");
    EXPECT_EQ(asked.back().arguments.at(0),
              "Are you sure you want to permanently erase the items in the Trash?");
    // Confirmed, and emptying fails: the reason is told at this dock, with the beep.
    static_cast<platform::sim::SimulatedTrash &>(*app.record->trash).failEmpty(EIO);
    // The second button is the one that goes ahead here, unlike the link dialog, where the first
    // button accepts.
    app.desktop->queueAlert({.answer = {.response = platform::Alert::firstButton + 1}});
    // Compared as a difference, so beeps from earlier steps do not count.
    const int beepsBefore = beeps;
    choose(*build(tileOf(trash, "Trash")), {"Empty Trash…"});
    ASSERT_EQ(notices().size(), 1u);
    // Searched for and not compared whole, as the reason for the failure may follow this sentence.
    EXPECT_NE(notices()[0].find("The Trash could not be emptied."), std::string::npos);
    EXPECT_EQ(manager->noticeLog->back().text, notices()[0]);
    EXPECT_EQ(beeps, beepsBefore + 1);

    // "Open" of a widget and "Run" of an action activate the tile through the bar; the action
    // can run on a sound device with a mute control.
    auto &audio = static_cast<platform::sim::SimulatedAudioSystem &>(*app.record->audio);
    // addDevice() hands back the new device, and its id makes it the default output. Without such
    // a device the mute action is unavailable and "Run" is off, as in the table of the first test,
    // so choose() would fail.
    audio.setDefaultOutput(
        audio.addDevice({.uid = "spk", .name = "Speakers", .outputs = 1, .mutes = {{0, 0}}}).id);
    std::vector<Uuid> presented;
    std::vector<DockActionKind> ran;
    manager->informationPresenter = [&](const DockItem &item, const ActivationContext &) {
        presented.push_back(item.id);
    };
    manager->actionExecutor = [&](const DockAction &action, std::optional<std::int32_t>) {
        ran.push_back(action.kind);
    };
    // Takes the tile from the bar by item id, because these two entries activate the tile through
    // the bar and so need the one it really shows. Tiles without an item are passed over. If none
    // matches, the failure is recorded and an empty tile returned.
    const auto tileInBar = [&](const Uuid &id) {
        for (const Tile &tile : manager->controller(dock)->barView().tiles) {
            if (tile.source.itemID() && *tile.source.itemID() == id) {
                return tile;
            }
        }
        ADD_FAILURE() << "no tile in the bar";
        return Tile{};
    };
    choose(*build(tileInBar(date.id)), {"Open"});
    choose(*build(tileInBar(lock.id)), {"Run"});
    // One entry in each list: neither choice ran twice, and neither ended up at the other's
    // handler.
    EXPECT_EQ(presented, std::vector<Uuid>{date.id});
    EXPECT_EQ(ran, std::vector<DockActionKind>{DockActionKind::toggleMute});
}

// Both applications exist on disk through installApp(), so their entries are enabled and the
// launches can be read from the workspace's log.
TEST_F(TileMenu, OpenAndABundlesMemberLaunchTheirApplication) {
    const Path notes = installApp("Notes");
    const Path atlas = installApp("Atlas");
    DockItem bundle = DockItem::group("B", {DockItem::app(notes.native())});
    bundle.groupClick = GroupClickMode::openAll;
    const DockItem atlasItem = DockItem::app(atlas.native());
    show({bundle, atlasItem});
    // Choosing a member by its title starts that one application, even though a click on the tile
    // itself is set to open all.
    choose(*build(tileOf(bundle, "B")), {"Notes"});
    choose(*build(tileOf(atlasItem, "Atlas", atlas)), {"Open"});
    std::vector<std::string> opened;
    for (const auto &call : app.desktop->log().calls("workspace")) {
        // The workspace's log may hold other calls as well; only launches are compared, by their
        // first argument and in order.
        if (call.name == "openApplication") {
            opened.push_back(call.arguments.at(0));
        }
    }
    EXPECT_EQ(opened, (std::vector<std::string>{notes.native(), atlas.native()}));
}

TEST_F(TileMenu, TheAccessibilitySettingsOpenThroughTheSecondAddressWhenTheFirstIsRefused) {
    const std::string first =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    const std::string second =
        "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?"
        "Privacy_Accessibility";
    DockMenus::openAccessibilitySettings();
    // The first address was accepted, so the second must not be tried.
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{first});

    // Replaces the workspace with one that refuses exactly the first address and accepts any
    // other, which forces the fallback.
    app.record->workspace = std::make_unique<platform::sim::DesktopWorkspace>(
        app.desktop, nullptr, std::vector<Path>{},
        [&](const Url &url) { return url.absoluteString() != first; });
    DockMenus::openAccessibilitySettings();
    // The record goes on from the earlier call and includes refused attempts: one accepted opening
    // before, then the refused first address, then the second.
    EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{first, first, second}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
