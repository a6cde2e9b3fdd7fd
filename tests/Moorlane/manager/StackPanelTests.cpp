// The stack panel in the running manager: a click on a folder or group tile reaches the stacks
// feature, which opens, toggles and closes the one panel next to the tile; what the panel shows
// of its folder, and what a rebuild of its dock does to it.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/kit/BarInteraction.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/stackpanel/StackContentView.h"
#include "Moorlane/stackpanel/StackEntriesView.h"
#include "Moorlane/stackpanel/StackPanelController.h"
#include "Moorlane/stacks/FolderLister.h"
#include "Moorlane/stacks/StackEditorRequest.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "core/layout/StackPanelGeometry.h"
#include "core/settings/SettingsEncoding.h"
#include "platform/input/Menus.h"
#include "platform/sim/AssistiveClient.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;

class StackPanel : public ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        folder = app.temp.folder("Stack");
        stacks = manager->stacks();
        ASSERT_TRUE(stacks && stacks->panel);
        panel = stacks->panel;
    }
    void TearDown() override { QuilletAccessibility::setReduceMotion({}); }
    void touch(const std::string &name) { std::ofstream(folder / name) << "x"; }
    DockItem add(DockItem item) {
        EXPECT_TRUE(manager->change(manager->shownContent(dock), dock,
                                    [&](DockLayout &layout) { layout.items.push_back(item); }));
        app.time.runUntilIdle();
        return item;
    }
    DockItem addFolder(std::optional<StackStyle> style) {
        DockItem item{.id = Uuid::random(), .kind = DockItemKind::folder, .path = folder.native()};
        item.stackStyle = style;
        return add(item);
    }
    void edit(const Uuid &id, const std::function<void(DockItem &)> &change) {
        ASSERT_TRUE(manager->change(manager->shownContent(dock), dock, [&](DockLayout &layout) {
            for (DockItem &each : layout.items) {
                if (each.id == id) {
                    change(each);
                }
            }
        }));
        app.time.runUntilIdle();
    }
    Tile tileOf(const DockItem &item) {
        for (const Tile &tile : manager->tiles(dock)) {
            if (tile.source.item && tile.source.item->id == item.id) {
                return tile;
            }
        }
        ADD_FAILURE() << "no tile";
        return {};
    }
    // The manager answers false for folder tiles, whoever handled them; a group's answer is the
    // stacks feature's.
    bool click(const DockItem &item,
               ActivationContext::Source source = ActivationContext::Source::click) {
        return manager->activate(tileOf(item), dock, nullptr, {{0, 0}, {48, 48}}, {}, source);
    }
    // A press on the bar, as the bar reports it to its observers before it activates.
    void pressOn(const std::optional<DockItem> &item) {
        BarInteraction press{.dockID = dock};
        if (item) {
            press.tile = tileOf(*item);
        }
        stacks->barObserver()->mouseDown(press);
    }
    bool shown() const { return manager->popovers().current() == panel; }
    // Every folder listing times out until the returned guard goes.
    static std::shared_ptr<void> listingsTimeOut() {
        const FolderLister::Reader reads = FolderLister::shared().reader;
        FolderLister::shared().reader = [](const FolderLister::Request &,
                                           const std::function<bool()> &) {
            return FolderListing{.kind = FolderListing::Kind::timedOut};
        };
        return {nullptr, [reads](void *) { FolderLister::shared().reader = reads; }};
    }
    std::vector<std::string> holds() {
        std::vector<std::string> reasons;
        for (const auto &[token, reason] : manager->controller(dock)->extraHolds) {
            reasons.push_back(reason);
        }
        return reasons;
    }

    Uuid dock;
    Path folder;
    std::shared_ptr<StacksFeature> stacks;
    std::shared_ptr<StackPanelController> panel;
};

TEST_F(StackPanel, AClickOpensTheFolderBesideItsTileAndHoldsTheDock) {
    touch("a.txt");
    touch("b.txt");
    const DockItem item = addFolder(StackStyle::grid);
    click(item);
    // An explicit style shows at once, still loading; the listing's answer fills it in place.
    EXPECT_TRUE(shown());
    EXPECT_EQ(panel->openItemID(), item.id);
    EXPECT_EQ(holds(), std::vector<std::string>{"stack"});
    EXPECT_TRUE(manager->controller(dock)->barView().popoverOpen);
    app.time.runUntilIdle();
    EXPECT_EQ(panel->state(), StackContentState::entries());
    ASSERT_EQ(panel->cells().size(), 2u);
    EXPECT_EQ(panel->cells()[0].title, "a.txt");
    EXPECT_EQ(panel->cells()[1].url, folder / "b.txt");
    EXPECT_EQ(panel->presentation().mode.kind, StackLayoutMode::Kind::grid);
    EXPECT_EQ(panel->presentations(), 1);
    // The entries view draws them and holds the keys.
    EXPECT_EQ(panel->entries().cells(), panel->cells());
    EXPECT_EQ(panel->panel().window().firstResponder(),
              static_cast<platform::View *>(&panel->entries()));

    // Above the tile of the bottom dock, 7 points taller toward it for the arrow.
    const Rect frame = panel->panel().window().frame();
    const auto g = panel->geometry();
    ASSERT_TRUE(g);
    const Size content = panel->presentation().contentSize();
    EXPECT_EQ(frame.height(), content.height + StackPanelController::arrowDepth);
    EXPECT_EQ(frame.minY() + StackPanelController::arrowDepth, g->anchor.maxY() + 8);
    EXPECT_TRUE(panel->panel().window().hasShadow());

    panel->close(StackDismissReason::escape);
    EXPECT_FALSE(shown());
    EXPECT_EQ(panel->lastDismissReason(), StackDismissReason::escape);
    EXPECT_TRUE(holds().empty());
    EXPECT_FALSE(manager->controller(dock)->barView().popoverOpen);
    EXPECT_FALSE(panel->item());
    EXPECT_TRUE(panel->entries().cells().empty());
}

TEST_F(StackPanel, AnAutomaticFolderWaitsForItsFirstListing) {
    touch("a.txt");
    const DockItem item = addFolder(std::nullopt);
    click(item);
    EXPECT_TRUE(panel->isWaiting());
    EXPECT_FALSE(panel->openItemID());
    EXPECT_FALSE(shown());
    // The listing answers before the wait runs out: shown once, as a fan of its one entry.
    app.time.runUntilIdle();
    EXPECT_TRUE(shown());
    EXPECT_FALSE(panel->isWaiting());
    EXPECT_EQ(panel->presentations(), 1);
    EXPECT_EQ(panel->style(), StackStyle::fan);
    EXPECT_FALSE(panel->panel().window().hasShadow());
    ASSERT_EQ(panel->cells().size(), 2u);
    EXPECT_EQ(panel->cells()[1].role, StackCell::Role::finder(0));
    EXPECT_EQ(panel->cells()[1].title, "Open in Finder");

    // Toggled while only waiting: closed before it ever shows.
    panel->close(StackDismissReason::chosen);
    const std::shared_ptr<void> restore = listingsTimeOut();
    const DockItem other = add({.id = Uuid::random(),
                                .kind = DockItemKind::folder,
                                .path = app.temp.folder("Other").native()});
    click(other);
    ASSERT_TRUE(panel->isWaiting());
    click(other);
    EXPECT_FALSE(panel->isWaiting());
    EXPECT_EQ(panel->lastDismissReason(), StackDismissReason::toggled);
    app.time.advance(1);
    EXPECT_FALSE(shown());
}

// A fan has no panel to show a loading state in: it opens once, on its listing's answer, also
// when its style is set or its count known; a listing that times out still opens it.
TEST_F(StackPanel, AFanOpensOnItsListingsAnswerNeverAsALoadingPanel) {
    touch("a.txt");
    const DockItem item = addFolder(StackStyle::fan);
    for (int round = 0; round < 2; ++round) {
        click(item);
        EXPECT_FALSE(shown()) << "round " << round;
        EXPECT_TRUE(panel->isWaiting()) << "round " << round;
        app.time.runUntilIdle();
        EXPECT_TRUE(shown()) << "round " << round;
        EXPECT_EQ(panel->state(), StackContentState::entries());
        EXPECT_EQ(panel->style(), StackStyle::fan);
        EXPECT_EQ(panel->presentations(), round + 1);
        panel->close(StackDismissReason::chosen);
        app.time.advance(1);
    }

    const std::shared_ptr<void> restore = listingsTimeOut();
    const DockItem slow = add({.id = Uuid::random(),
                               .kind = DockItemKind::folder,
                               .path = app.temp.folder("Slow").native(),
                               .stackStyle = StackStyle::fan});
    click(slow);
    EXPECT_FALSE(shown());
    app.time.runUntilIdle();
    EXPECT_TRUE(shown());
    EXPECT_EQ(panel->state(), StackContentState::notResponding());
}

TEST_F(StackPanel, ASecondClickOnTheTileClosesThePanelAndIsSwallowed) {
    const DockItem item = addFolder(StackStyle::list);
    click(item);
    ASSERT_TRUE(shown());

    pressOn(item);
    EXPECT_FALSE(shown());
    EXPECT_EQ(panel->lastDismissReason(), StackDismissReason::toggled);
    EXPECT_EQ(stacks->suppressedToggle(), item.id);
    // Swallowed: the feature answers handled and nothing opens.
    EXPECT_TRUE(manager->containerActivator(tileOf(item), dock, {.dockID = dock}));
    EXPECT_FALSE(shown());
    EXPECT_FALSE(stacks->suppressedToggle());

    pressOn(item);
    click(item);
    EXPECT_TRUE(shown());

    // A press on another tile closes it as a click outside; that click goes on as usual.
    const DockItem other = add({.id = Uuid::random(),
                                .kind = DockItemKind::folder,
                                .path = app.temp.folder("Other").native(),
                                .stackStyle = StackStyle::grid});
    ASSERT_TRUE(shown());
    pressOn(other);
    EXPECT_EQ(panel->lastDismissReason(), StackDismissReason::clickedOutside);
    EXPECT_FALSE(stacks->suppressedToggle());
    click(other);
    EXPECT_EQ(panel->openItemID(), other.id);
}

TEST_F(StackPanel, APanelClosedByAClickOutsideReopensFromItsTileOnlyAfterATenthOfASecond) {
    const DockItem item = addFolder(StackStyle::grid);
    for (const double later : {0.05, 0.1}) {
        SCOPED_TRACE(later);
        click(item);
        ASSERT_TRUE(shown());
        manager->popovers().dismiss(PopoverDismissReason::clickOutside);
        EXPECT_EQ(panel->lastDismissReason(), StackDismissReason::clickedOutside);
        ASSERT_TRUE(stacks->lastClosed());
        EXPECT_EQ(stacks->lastClosed()->item, item.id);
        app.time.advance(later);
        pressOn(item);
        EXPECT_FALSE(stacks->lastClosed());
        click(item);
        EXPECT_EQ(shown(), later >= StacksFeature::reopenDelay);
        panel->close(StackDismissReason::chosen);
    }
    // Closed for any other reason: nothing is recorded.
    click(item);
    manager->popovers().dismiss(PopoverDismissReason::escape);
    EXPECT_FALSE(stacks->lastClosed());
}

TEST_F(StackPanel, TheActivationTable) {
    DockItem menuFolder{.id = Uuid::random(),
                        .kind = DockItemKind::folder,
                        .path = folder.native(),
                        .stackStyle = StackStyle::menu};
    menuFolder = add(menuFolder);
    std::vector<Path> menus;
    manager->folderMenuPresenter = [&](const Path &shown, const ActivationContext &) {
        menus.push_back(shown);
    };
    const DockItem group = add(DockItem::group("Tools", std::vector<DockItem>{}));
    const DockItem plain = addFolder(StackStyle::grid);
    std::vector<std::string> offered;
    using Source = ActivationContext::Source;

    // Dropped onto a group or a menu folder: handled, nothing happens.
    EXPECT_TRUE(click(group, Source::drop));
    click(menuFolder, Source::drop);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(menus.empty());
    // A menu folder clicked shows its menu; a group opens its panel, empty.
    click(menuFolder);
    EXPECT_EQ(menus, std::vector<Path>{folder});
    EXPECT_TRUE(click(group));
    EXPECT_TRUE(shown());
    EXPECT_EQ(panel->state(), StackContentState::emptyGroup());
    // Spring loading opens with drag focus, never key, and leaves the same folder alone.
    click(plain, Source::drop);
    EXPECT_EQ(panel->openItemID(), plain.id);
    EXPECT_EQ(panel->focus(), StackFocus::drag);
    EXPECT_FALSE(panel->panel().window().isKey());
    const int presented = panel->presentations();
    click(plain, Source::drop);
    EXPECT_EQ(panel->presentations(), presented);
    // A drag that begins on a bar keeps a panel opened for a drag, closes one opened by a click.
    stacks->barObserver()->dragBegan(dock);
    EXPECT_TRUE(shown());
    panel->close(StackDismissReason::chosen);
    click(plain);
    stacks->barObserver()->dragBegan(Uuid::random());
    EXPECT_EQ(panel->lastDismissReason(), StackDismissReason::dragEnded);

    // The interceptor takes the action before anything happens.
    manager->actionInterceptor = [&](const std::string &action) {
        offered.push_back(action);
        return true;
    };
    click(plain);
    EXPECT_FALSE(shown());
    EXPECT_EQ(offered, std::vector<std::string>{"activate:folder:" + tileOf(plain).title});
}

TEST_F(StackPanel, AnEmptyFolderShowsItsStateAndSaysSo) {
    const DockItem item = addFolder(StackStyle::grid);
    click(item);
    app.time.runUntilIdle();
    EXPECT_TRUE(shown());
    EXPECT_EQ(panel->state(), StackContentState::emptyFolder());
    EXPECT_TRUE(panel->cells().empty());
    EXPECT_EQ(panel->presentation().stateText(), "No items");
    EXPECT_EQ(manager->lastAnnouncement(), "No items");
}

TEST_F(StackPanel, SubFoldersAreSteppedIntoAsGridsAndLeftAgain) {
    std::filesystem::create_directory(folder / "Sub");
    std::ofstream(folder / "Sub" / "inner.txt") << "x";
    touch("z.txt");
    const DockItem item = addFolder(StackStyle::fan);
    click(item);
    app.time.runUntilIdle();
    ASSERT_TRUE(shown());
    EXPECT_FALSE(panel->goBack()); // at the root
    const auto sub = std::find_if(panel->cells().begin(), panel->cells().end(),
                                  [](const StackCell &cell) { return cell.title == "Sub"; });
    ASSERT_NE(sub, panel->cells().end());
    ASSERT_TRUE(sub->isFolder);
    // A fan opens a folder entry in Finder; a grid steps into it.
    edit(item.id, [](DockItem &each) { each.stackStyle = StackStyle::grid; });
    ASSERT_TRUE(shown());
    panel->activate(*sub);
    EXPECT_TRUE(shown());
    EXPECT_EQ(panel->path(), (std::vector<Path>{folder, folder / "Sub"}));
    EXPECT_EQ(panel->state(), StackContentState::loading());
    app.time.runUntilIdle();
    ASSERT_EQ(panel->cells().size(), 1u);
    EXPECT_EQ(panel->cells()[0].title, "inner.txt");
    EXPECT_EQ(panel->title(), "Sub");
    EXPECT_TRUE(panel->presentation().canGoBack);
    EXPECT_EQ(panel->style(), StackStyle::grid);

    EXPECT_TRUE(panel->goBack());
    app.time.runUntilIdle();
    EXPECT_EQ(panel->path(), std::vector<Path>{folder});
    EXPECT_EQ(panel->cells().size(), 2u);
    EXPECT_FALSE(panel->presentation().canGoBack);
}

// What the pointer highlights is what its click activates, wherever on a grid's cell it lands:
// the parts of the panel shown only in other states (the loading spinner first) must not lie
// over the entries and take their clicks.
TEST_F(StackPanel, AClickAnywhereOnAFoldersGridCellStepsIntoThatFolder) {
    // A full grid: whatever lies over the content area lies over a cell.
    const std::vector<std::string> names{"A", "B", "C", "D", "E", "F", "G", "H"};
    for (const std::string &name : names) {
        std::filesystem::create_directory(folder / name);
    }
    const DockItem item = addFolder(StackStyle::grid);
    platform::sim::Input input{*app.record, *app.desktop};
    // Opened by a click as a person opens it: loading first, then the listing fills it in.
    click(item);
    EXPECT_EQ(panel->state(), StackContentState::loading());
    app.time.runUntilIdle();
    app.time.advance(StackPanelController::fadeIn + 0.05);
    ASSERT_TRUE(shown());
    ASSERT_EQ(panel->cells().size(), names.size());
    StackEntriesView &view = panel->entries();
    ASSERT_EQ(view.mode().kind, StackLayoutMode::Kind::grid);
    ASSERT_GT(view.mode().columns, 1);
    const platform::Window &window = panel->panel().window();

    // Every point of every cell (the frames tile the grid, half-open) goes to this window and
    // to the entries view, whose hit test names that cell, as the highlight's does.
    platform::View &content = *window.contentView();
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(names.size()); ++i) {
        const Rect cell = view.frameOf(i);
        ASSERT_TRUE(view.visibleRect().contains(cell.origin)) << i;
        for (double x = cell.minX() + 0.5; x < cell.maxX(); ++x) {
            for (double y = cell.minY() + 0.5; y < cell.maxY(); ++y) {
                const Point inWindow = view.convertToView(Point{x, y}, nullptr);
                const Point screen = window.convertToScreen(inWindow);
                ASSERT_EQ(app.record->windows->windowAt(screen).get(), &window)
                    << "cell " << i << " at " << x << "," << y;
                ASSERT_EQ(content.hitTest(inWindow), &view)
                    << "cell " << i << " at " << x << "," << y;
                ASSERT_EQ(view.index(Point{x, y}), i) << x << "," << y;
            }
        }
    }
    // And a person's clicks at its corners, the middles of its sides and its middle highlight
    // the cell and step into its folder.
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(names.size()); ++i) {
        const Rect cell = view.frameOf(i);
        ASSERT_TRUE(panel->cells()[static_cast<std::size_t>(i)].url);
        const Path expected = *panel->cells()[static_cast<std::size_t>(i)].url;
        for (const double x : {cell.minX() + 0.5, cell.midX(), cell.maxX() - 0.5}) {
            for (const double y : {cell.minY() + 0.5, cell.midY(), cell.maxY() - 0.5}) {
                input.moveTo(window.convertToScreen(view.convertToView(Point{x, y}, nullptr)));
                ASSERT_EQ(view.highlighted, i) << "cell " << i << " at " << x << "," << y;
                input.click();
                ASSERT_EQ(panel->path().size(), 2u) << "cell " << i << " at " << x << "," << y;
                EXPECT_EQ(panel->path().back(), expected);
                ASSERT_TRUE(panel->goBack());
                app.time.runUntilIdle();
                ASSERT_EQ(panel->cells().size(), names.size());
            }
        }
    }
}

TEST_F(StackPanel, AFanEndsWithTheCellThatCountsWhatItCannotHold) {
    for (int i = 0; i < 20; ++i) {
        touch("f" + std::to_string(100 + i));
    }
    const DockItem item = addFolder(StackStyle::fan);
    click(item);
    app.time.runUntilIdle();
    ASSERT_TRUE(shown());
    const auto g = panel->geometry();
    ASSERT_TRUE(g);
    const std::int64_t capacity = StackPanelGeometry::fanCapacity(g->anchor, g->edge, g->visible);
    ASSERT_GE(capacity, 3);
    ASSERT_LT(capacity, 20);
    ASSERT_EQ(static_cast<std::int64_t>(panel->cells().size()), capacity);
    const StackCell &finder = panel->cells().back();
    EXPECT_EQ(finder.role, StackCell::Role::finder(20 - (capacity - 1)));
    EXPECT_EQ(finder.title, std::to_string(20 - (capacity - 1)) + " more in Finder");
    EXPECT_EQ(finder.url, folder);
    // One row per cell, in the panel's own coordinates.
    const StackLayoutMode &mode = panel->presentation().mode;
    ASSERT_EQ(mode.kind, StackLayoutMode::Kind::fan);
    EXPECT_EQ(static_cast<std::int64_t>(mode.rows.size()), capacity);
    const Rect frame = panel->panel().window().frame();
    for (const Rect &row : mode.rows) {
        EXPECT_GE(row.minX(), 0);
        EXPECT_LE(row.maxY(), frame.height());
    }
    // The last cell closes the panel and opens the folder.
    std::vector<std::string> offered;
    manager->actionInterceptor = [&](const std::string &action) {
        offered.push_back(action);
        return true;
    };
    panel->activate(finder);
    EXPECT_FALSE(shown());
    EXPECT_EQ(panel->lastDismissReason(), StackDismissReason::chosen);
    EXPECT_EQ(offered, std::vector<std::string>{"open-in-finder:Stack"});
}

TEST_F(StackPanel, AGroupShowsItsMembersAndStepsIntoItsFolders) {
    std::ofstream(folder / "note.txt") << "x";
    DockItem app1 = DockItem::app("/Applications/Gone.app");
    DockItem file{
        .id = Uuid::random(), .kind = DockItemKind::file, .path = (folder / "note.txt").native()};
    DockItem lost{.id = Uuid::random(),
                  .kind = DockItemKind::file,
                  .path = (folder / "lost.txt").native(),
                  .name = "Lost"};
    DockItem sub{.id = Uuid::random(), .kind = DockItemKind::folder, .path = folder.native()};
    const DockItem group =
        add(DockItem::group("Work", std::vector<DockItem>{app1, file, lost, sub}));
    EXPECT_TRUE(click(group));
    ASSERT_TRUE(shown());
    EXPECT_EQ(panel->title(), "Work");
    const std::vector<StackCell> &cells = panel->cells();
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].title, "Gone");
    EXPECT_TRUE(cells[0].isApplication);
    EXPECT_TRUE(cells[0].isBroken); // not running and its bundle is gone
    EXPECT_EQ(cells[1].title, "note.txt");
    EXPECT_FALSE(cells[1].isBroken);
    EXPECT_TRUE(cells[2].isBroken);
    EXPECT_TRUE(cells[3].isFolder);
    EXPECT_EQ(cells[3].role, StackCell::Role::member(panel->item()->groupMembers()[3].id));

    panel->activate(cells[3]);
    app.time.runUntilIdle();
    EXPECT_EQ(panel->path(), std::vector<Path>{folder});
    EXPECT_EQ(panel->title(), "Stack");
    EXPECT_TRUE(panel->presentation().canGoBack);
    EXPECT_EQ(panel->style(), StackStyle::grid);
    EXPECT_TRUE(panel->goBack());
    EXPECT_EQ(panel->cells().size(), 4u);
    EXPECT_FALSE(panel->goBack());

    // A member file that is gone: the panel closes and says so at the dock.
    panel->activate(panel->cells()[2]);
    EXPECT_FALSE(shown());
    EXPECT_EQ(noticeTexts().back(), "“Lost” can’t be found. The file was moved, renamed or "
                                    "deleted, or its disk is not connected.");
}

TEST_F(StackPanel, ARebuildKeepsUpdatesOrClosesThePanel) {
    touch("a.txt");
    const DockItem item = addFolder(StackStyle::grid);
    click(item);
    app.time.runUntilIdle();
    ASSERT_TRUE(shown());
    // Another style of the same folder: rebuilt in place.
    edit(item.id, [](DockItem &each) { each.stackStyle = StackStyle::list; });
    EXPECT_TRUE(shown());
    EXPECT_EQ(panel->style(), StackStyle::list);
    EXPECT_EQ(panel->presentation().mode.kind, StackLayoutMode::Kind::list);
    // Shown as a menu from now on: closed.
    edit(item.id, [](DockItem &each) { each.stackStyle = StackStyle::menu; });
    EXPECT_FALSE(shown());
    EXPECT_EQ(panel->lastDismissReason(), StackDismissReason::dockChanged);

    edit(item.id, [](DockItem &each) { each.stackStyle = StackStyle::grid; });
    click(item);
    ASSERT_TRUE(manager->change(manager->shownContent(dock), dock, [&](DockLayout &layout) {
        std::erase_if(layout.items, [&](const DockItem &each) { return each.id == item.id; });
    }));
    app.time.runUntilIdle();
    EXPECT_FALSE(shown());
    EXPECT_EQ(panel->lastDismissReason(), StackDismissReason::dockChanged);
}

// Another program's document (the control command's, an assistant's over MCP) rebuilds the bar
// as an edit here does: the panel stays while its item is still in the bar, and closes when the
// item went or the tab's content was put back rather than edited.
TEST_F(StackPanel, AnOutsideChangeKeepsThePanelWhileItsItemIsStillInTheBar) {
    touch("a.txt");
    const DockItem other = add(DockItem::group("Tools", {}));
    const DockItem item = addFolder(StackStyle::grid);
    // The current document with a change to the shown tab, as the control command writes it:
    // the tab's revision raised unless the change puts an older content back.
    const auto outside = [&](const std::function<void(DockSettings &, DockTab &)> &change,
                             bool raisesRevision) {
        DockSettings next = manager->settings.value();
        const auto context = manager->shownContent(dock);
        EXPECT_TRUE(context);
        for (DockTab &tab : next.sharedTabs.tabs) {
            if (context && tab.id == context->tabID) {
                change(next, tab);
                if (raisesRevision) {
                    ++tab.contentRevision;
                }
            }
        }
        const Bytes bytes = SettingsEncoding::encode(next);
        writeFile(std::string(bytes.begin(), bytes.end()));
        app.time.advance(0.2);
        app.time.runUntilIdle();
    };
    const auto removing = [](const Uuid &id) {
        return [id](DockSettings &, DockTab &tab) {
            std::erase_if(tab.layout.items, [&](const DockItem &each) { return each.id == id; });
        };
    };
    struct Case {
        const char *name;
        std::function<void(DockSettings &, DockTab &)> change;
        bool raisesRevision;
        bool staysOpen;
    };
    const std::vector<Case> cases{
        {"a setting that changes nothing on the bar",
         [](DockSettings &s, DockTab &) { s.scrollOnIcon = IconScrollAction::cycleWindows; }, false,
         true},
        {"the bar's icon size", [](DockSettings &s, DockTab &) { s.iconSize += 4; }, false, true},
        {"another item removed", removing(other.id), true, true},
        {"the tab put back at its revision",
         [](DockSettings &, DockTab &tab) {
             tab.layout.items.push_back(DockItem::group("Put back", {}));
         },
         false, false},
        {"its item removed", removing(item.id), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!shown()) {
            ASSERT_TRUE(tileOf(item).source.item);
            click(item);
            app.time.runUntilIdle();
        }
        ASSERT_TRUE(shown());
        const auto before = manager->settings.value();
        outside(c.change, c.raisesRevision);
        ASSERT_FALSE(manager->settings.value() == before);
        EXPECT_EQ(shown(), c.staysOpen);
        if (c.staysOpen) {
            EXPECT_EQ(panel->openItemID(), item.id);
            EXPECT_EQ(panel->cells().size(), 1u);
            // Its entries still act: the context it holds is the bar's current one.
            EXPECT_EQ(panel->contentContext(), manager->shownContent(dock));
        } else {
            EXPECT_EQ(panel->lastDismissReason(), StackDismissReason::dockChanged);
        }
    }
}

TEST_F(StackPanel, ReducedMotionShowsAtFullOpacityAndTheFadeTakesAnEighthOfASecond) {
    const DockItem item = addFolder(StackStyle::grid);
    QuilletAccessibility::setReduceMotion([] { return true; });
    click(item);
    EXPECT_EQ(panel->panel().window().alpha(), 1);
    panel->close(StackDismissReason::chosen);
    QuilletAccessibility::setReduceMotion({});
    click(item);
    EXPECT_LT(panel->panel().window().alpha(), 1);
    app.time.advance(StackPanelController::fadeIn + 0.05);
    EXPECT_EQ(panel->panel().window().alpha(), 1);
}

// The state's button on screen takes a click; the header's action closes the panel and opens
// the folder shown.
TEST_F(StackPanel, TheStateAndItsButtonShowOnScreenAndTheButtonsAct) {
    const DockItem item = addFolder(StackStyle::grid);
    click(item);
    app.time.runUntilIdle();
    StackContentView &content = panel->content();
    EXPECT_EQ(panel->panel().window().contentView().get(), static_cast<platform::View *>(&content));
    EXPECT_EQ(content.stateLabel().text, "No items");
    EXPECT_FALSE(content.stateLabel().hidden);
    EXPECT_EQ(content.stateButton().title, "Open in Finder");
    EXPECT_EQ(content.titleLabel().text, "Stack");
    EXPECT_EQ(content.frame().size, panel->panel().window().frame().size);

    app.time.advance(StackPanelController::fadeIn + 0.05);
    platform::sim::Input input{*app.record, *app.desktop};
    const Rect button =
        content.stateButton().convertToView(content.stateButton().bounds(), nullptr);
    input.moveTo(panel->panel().window().convertToScreen({button.midX(), button.midY()}));
    input.click();
    app.time.runUntilIdle();
    EXPECT_FALSE(shown());
    EXPECT_EQ(panel->lastDismissReason(), StackDismissReason::chosen);
    const auto opened = app.openedURLs();
    ASSERT_FALSE(opened.empty());
    EXPECT_NE(opened.back().find("Stack"), std::string::npos) << opened.back();
}

// For a screen reader the panel is announced when it appears, a panel opened from the keyboard
// highlights its first entry, and entries open and show their menus a turn after they are asked.
TEST_F(StackPanel, AScreenReaderHearsThePanelAndOpensItsEntries) {
    touch("a.txt");
    touch("b.txt");
    const DockItem item = addFolder(StackStyle::list);
    auto &accessibility =
        static_cast<platform::sim::SimulatedAccessibility &>(*app.record->accessibility);
    platform::sim::AssistiveClient client(panel->panel().window(), accessibility);
    panel->toggle(item, dock, StackFocus::keyboard, nullptr);
    app.time.runUntilIdle();
    ASSERT_TRUE(shown());
    const auto created = client.notices(platform::AccessibleNotification::created);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].role, platform::AccessibleRole::list);
    // The listing answered after the panel showed: its first entry takes the highlight then.
    EXPECT_EQ(panel->entries().highlighted, 0);
    const auto focused = client.notices(platform::AccessibleNotification::focusedElementChanged);
    ASSERT_FALSE(focused.empty());
    EXPECT_EQ(focused.back().label, "a.txt");

    // The list and the buttons are what the reader finds in the panel.
    platform::AccessibleElement *list = panel->entries().accessibilityElement();
    const auto roots = client.roots();
    EXPECT_NE(std::find(roots.begin(), roots.end(), list), roots.end());
    EXPECT_EQ(list->label(), "Stack");
    ASSERT_EQ(list->children().size(), 2u);
    EXPECT_EQ(client.focusedElement(), list->children()[0]);

    // An entry's menu comes from the panel's menu builder and keeps the panel open.
    auto &menus = static_cast<platform::sim::SimulatedMenuHost &>(*app.record->menus);
    int revealed = 0;
    manager->stackEntryMenu = [&](const StackCell &cell,
                                  const std::shared_ptr<StackPanelController> &from,
                                  const DockItem &of, const Uuid &dockID) {
        EXPECT_EQ(from, panel);
        EXPECT_EQ(of.id, item.id);
        EXPECT_EQ(dockID, dock);
        auto menu = std::make_shared<platform::Menu>();
        menu->title = cell.title;
        auto reveal = std::make_shared<platform::MenuItem>();
        reveal->title = "Reveal";
        reveal->handler = [&revealed] { ++revealed; };
        menu->insert(reveal, 0);
        return menu;
    };
    menus.play(platform::sim::MenuScript().choose({"Reveal"}));
    ASSERT_TRUE(list->children()[1]->perform(platform::AccessibleAction::showMenu));
    EXPECT_TRUE(menus.shown().empty()); // not inside the reader's call
    app.time.runUntilIdle();
    ASSERT_EQ(menus.shown().size(), 1u);
    EXPECT_EQ(menus.shown()[0].title, "b.txt");
    const Rect entry = list->children()[1]->screenFrame();
    EXPECT_EQ(menus.shown()[0].at, (Point{entry.midX(), entry.midY()}));
    EXPECT_EQ(revealed, 1);
    EXPECT_TRUE(shown());

    // A press opens the entry on the next turn and closes the panel.
    ASSERT_TRUE(list->children()[1]->perform(platform::AccessibleAction::press));
    EXPECT_TRUE(shown());
    app.time.runUntilIdle();
    EXPECT_FALSE(shown());
    EXPECT_EQ(panel->lastDismissReason(), StackDismissReason::chosen);
}

// The pointer and the keys on the panel's entries: hover highlights, a click opens, Command
// reveals, Control shows the menu and keeps the panel, Delete goes back, Escape and an unknown
// Command key close.
TEST_F(StackPanel, PointerAndKeysOpenRevealGoBackAndClose) {
    touch("a.txt");
    std::filesystem::create_directory(folder / "Sub");
    std::ofstream(folder / "Sub" / "inner.txt") << "x";
    const DockItem item = addFolder(StackStyle::list);
    platform::sim::Input input{*app.record, *app.desktop};
    auto &menus = static_cast<platform::sim::SimulatedMenuHost &>(*app.record->menus);
    const auto openPanel = [&] {
        click(item);
        app.time.runUntilIdle();
        app.time.advance(StackPanelController::fadeIn + 0.05);
        ASSERT_TRUE(shown());
    };
    const auto entryAt = [&](std::int64_t index) {
        StackEntriesView &view = panel->entries();
        const Rect f = view.convertToView(view.frameOf(index), nullptr);
        return panel->panel().window().convertToScreen({f.midX(), f.midY()});
    };
    const auto reveals = [&] { return app.desktop->log().calls("workspace").size(); };
    openPanel();
    ASSERT_EQ(panel->cells().size(), 2u);
    ASSERT_EQ(panel->cells()[1].title, "Sub");

    input.moveTo(entryAt(1));
    EXPECT_EQ(panel->entries().highlighted, 1);
    input.moveTo(entryAt(0));
    EXPECT_EQ(panel->entries().highlighted, 0);

    // Control-click: the entry's menu, and the panel stays.
    manager->stackEntryMenu = [](const StackCell &cell,
                                 const std::shared_ptr<StackPanelController> &, const DockItem &,
                                 const Uuid &) {
        auto menu = std::make_shared<platform::Menu>();
        menu->title = cell.title;
        return menu;
    };
    input.hold(platform::Modifier::control);
    input.moveTo(entryAt(0));
    input.click();
    input.hold({});
    ASSERT_EQ(menus.shown().size(), 1u);
    EXPECT_EQ(menus.shown()[0].title, "a.txt");
    EXPECT_EQ(menus.shown()[0].at, entryAt(0));
    EXPECT_TRUE(shown());

    // A click on the folder steps into it; Delete comes back; Escape closes.
    input.moveTo(entryAt(1));
    input.click();
    app.time.runUntilIdle();
    EXPECT_EQ(panel->path().size(), 2u);
    input.key(platform::KeyCode::deleteKey);
    app.time.runUntilIdle();
    EXPECT_EQ(panel->path().size(), 1u);
    input.key(platform::KeyCode::escape);
    EXPECT_FALSE(shown());
    EXPECT_EQ(panel->lastDismissReason(), StackDismissReason::escape);

    // Command-click reveals the entry in Finder and closes the panel.
    openPanel();
    const std::size_t before = reveals();
    input.hold(platform::Modifier::command);
    input.moveTo(entryAt(0));
    input.click();
    input.hold({});
    EXPECT_FALSE(shown());
    EXPECT_EQ(panel->lastDismissReason(), StackDismissReason::chosen);
    const auto workspace = app.desktop->log().calls("workspace");
    ASSERT_GT(workspace.size(), before);
    EXPECT_EQ(workspace.back().name, "revealInFileViewer");

    // Command with a key the panel does not know closes it; Return opens the highlighted entry.
    openPanel();
    input.key(platform::KeyCode::leftArrow, platform::Modifier::command);
    EXPECT_FALSE(shown());
    EXPECT_EQ(panel->lastDismissReason(), StackDismissReason::escape);
    openPanel();
    panel->entries().highlight(std::nullopt, false);
    input.key(platform::KeyCode::downArrow);
    EXPECT_EQ(panel->entries().highlighted, 0);
    input.key(platform::KeyCode::returnKey);
    app.time.runUntilIdle();
    EXPECT_FALSE(shown());
    const auto opened = app.openedURLs();
    ASSERT_FALSE(opened.empty());
    EXPECT_NE(opened.back().find("a.txt"), std::string::npos) << opened.back();
}

// The header's "Edit…" of a group hands the group to the settings window, unless the action is
// taken over.
TEST_F(StackPanel, AGroupsEditButtonAsksTheSettingsWindowToEditIt) {
    const DockItem group = add(DockItem::group("Tools", {}));
    std::vector<Uuid> settingsWindow;
    manager->settingsWindowPresenter = [&](const Uuid &id) { settingsWindow.push_back(id); };
    std::vector<std::string> offered;
    bool takeOver = true;
    manager->actionInterceptor = [&](const std::string &action) {
        offered.push_back(action);
        return action.starts_with("edit-group:") && std::exchange(takeOver, false);
    };
    click(group);
    ASSERT_TRUE(shown());
    // Taken over: the panel closes and nothing is asked of the settings window.
    panel->content().headerButton().performClick();
    EXPECT_FALSE(shown());
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.back(), "edit-group:" + group.id.text());
    EXPECT_FALSE(StackEditorRequest::shared().take(dock));
    EXPECT_TRUE(settingsWindow.empty());

    click(group);
    ASSERT_TRUE(shown());
    // The empty group's state button asks the same.
    EXPECT_EQ(panel->content().stateButton().title, "Edit…");
    panel->content().stateButton().performClick();
    EXPECT_FALSE(shown());
    const auto request = StackEditorRequest::shared().take(dock);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->first, group.id);
    EXPECT_EQ(request->second, manager->shownContent(dock));
    EXPECT_EQ(settingsWindow, std::vector<Uuid>{dock});
}

// Through the pointer: a press that moves 4 points still opens the entry, 6 points drag it out; a
// member dragged nowhere leaves its group; files brought in by another application join the
// group at the gap.
TEST_F(StackPanel, EntriesAreDraggedOutPastFivePointsAndFilesDropIntoAGroup) {
    touch("a.txt");
    const DockItem item = addFolder(StackStyle::list);
    platform::sim::Input input{*app.record, *app.desktop};
    const auto openPanel = [&](const DockItem &which) {
        app.time.advance(1);
        if (panel->openItemID() != which.id) {
            click(which);
        }
        app.time.runUntilIdle();
        app.time.advance(StackPanelController::fadeIn + 0.05);
        ASSERT_TRUE(shown());
    };
    const auto entryAt = [&](std::int64_t index) {
        StackEntriesView &view = panel->entries();
        const Rect f = view.convertToView(view.frameOf(index), nullptr);
        return panel->panel().window().convertToScreen({f.midX(), f.midY()});
    };
    openPanel(item);
    const std::size_t opened = app.openedURLs().size();
    const Point a = entryAt(0);
    input.moveTo(a);
    input.down();
    input.moveTo({a.x + 4, a.y});
    EXPECT_FALSE(panel->entries().dragging);
    input.up();
    app.time.runUntilIdle();
    EXPECT_EQ(app.openedURLs().size(), opened + 1);

    openPanel(item);
    input.moveTo(a);
    input.down();
    input.moveTo({a.x + 6, a.y});
    EXPECT_TRUE(panel->entries().dragging);
    ASSERT_TRUE(panel->draggedCell());
    EXPECT_EQ(manager->internalDragDepth(), 1);
    input.moveTo({a.x + 6, a.y + 3});
    input.up();
    app.time.runUntilIdle();
    EXPECT_FALSE(panel->entries().dragging);
    EXPECT_FALSE(panel->draggedCell());
    EXPECT_EQ(manager->internalDragDepth(), 0);
    EXPECT_EQ(app.openedURLs().size(), opened + 1);
    panel->close(StackDismissReason::chosen);

    const DockItem mail = DockItem::app("/opt/Mail.app", "com.example.mail");
    const DockItem maps = DockItem::app("/opt/Maps.app", "com.example.maps");
    DockItem group = DockItem::group("Tools", {mail, maps});
    group.stackStyle = StackStyle::list;
    add(group);
    const auto members = [&] {
        const DockLayout &list = manager->settings->layout(dock);
        return list.items.at(*list.index(group.id)).groupMembers();
    };
    openPanel(group);
    ASSERT_EQ(panel->cells().size(), 2u);
    const Point first = entryAt(0);
    input.moveTo(first);
    input.down();
    input.moveTo({first.x + 10, first.y});
    ASSERT_TRUE(panel->entries().dragging);
    input.moveTo({first.x + 400, first.y + 500});
    input.up();
    app.time.runUntilIdle();
    ASSERT_EQ(members().size(), 1u);
    EXPECT_EQ(members()[0].path, "/opt/Maps.app");

    const Path report = app.temp.write("Docs/report.txt", "r");
    openPanel(group);
    input.moveTo({300, 500});
    input.dragFromOutside({platform::PasteboardItem::url(Url::fileURL(report.native()))}, 812);
    // At the middle of the only entry: the gap after it.
    input.moveTo(entryAt(0));
    EXPECT_EQ(panel->entries().dropGap, 1);
    input.up();
    app.time.runUntilIdle();
    ASSERT_EQ(members().size(), 2u);
    EXPECT_EQ(members()[1].path, report.native());
}

TEST_F(StackPanel, ABundleGroupOpensEveryApplicationAskingFirstAboveEight) {
    for (const int count : {8, 9}) {
        SCOPED_TRACE(count);
        std::vector<DockItem> members;
        for (int i = 0; i < count; ++i) {
            members.push_back(DockItem::app("/Applications/App" + std::to_string(i) + ".app"));
        }
        members.push_back({.id = Uuid::random(), .kind = DockItemKind::folder, .path = "/tmp"});
        DockItem group = DockItem::group("Bundle", members);
        group.groupClick = GroupClickMode::openAll;
        std::vector<std::int64_t> asked;
        manager->confirmationHandler = [&](const DockManager::Confirmation &question) {
            asked.push_back(question.count);
            return false;
        };
        std::vector<std::string> launched;
        manager->actionInterceptor = nullptr;
        const bool opened = stacks->openBundle(group, dock);
        EXPECT_EQ(asked.size(), count > 8 ? 1u : 0u);
        if (count > 8) {
            EXPECT_EQ(asked.front(), 9);
            EXPECT_FALSE(opened);
        }
    }
    EXPECT_FALSE(stacks->openBundle(DockItem::group("Empty", std::vector<DockItem>{}), dock));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
