// A dock bar as a screen reader finds it through the simulated assistive client: a list named
// after its panel with one element per accessible tile (and the tab strip while it shows), the
// spoken name and status of every kind of tile, the notices that keep the reader in step (and
// the quiet of the information tiles that change all the time), the focus that follows the
// keyboard selection, edit mode's elements and actions, and elements whose tile or bar is gone.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "platform/access/AccessibleElement.h"
#include "platform/sim/AssistiveClient.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "tests/Moorlane/docks/FixedTabStrip.h"
#include "tests/Moorlane/docks/PanelFixture.h"
#include "tests/Moorlane/tiles/FakeApp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::AccessibleAction;
using platform::AccessibleElement;
using platform::AccessibleNotification;
using platform::AccessibleRole;
using platform::sim::AssistiveClient;

// Fills in only the source, title and slot; the remaining fields keep their defaults, so a test
// states just what its case depends on. The item and title are taken by value and moved into the
// tile.
Tile itemTile(DockItem item, std::string title = {}, TileSlot slot = TileSlot::icon) {
    Tile tile;
    tile.source = Tile::Source::ofItem(std::move(item));
    tile.title = std::move(title);
    tile.slot = slot;
    return tile;
}

// The raw name of the kind becomes the title, which is what the client hears as the tile's name;
// the text passed in becomes its status.
Tile widgetTile(DockWidget kind, std::string spoken) {
    Tile tile = itemTile(DockItem::widgetItem(kind), std::string(rawValue(kind)));
    // Value and spoken start with the same text. A test that later changes only spoken shows that
    // a notice follows the spoken text and not the drawn one.
    tile.widgetFace = WidgetFace{.widget = kind, .value = spoken, .spoken = spoken};
    return tile;
}

// The panel and the client are made on first use. Tiles, settings and context that a test needs
// from the start must therefore be set before its first update(), while the host's hooks read the
// flags below each time they are called.
class BarAccessibility : public testing::PanelFixture {
  protected:
    // The panel with a host whose edit mode the test drives.
    DockPanelController &panel() {
        if (!panel_) {
            DockPanelHost made = host();
            // The hook reads the flag at each call, so a test can enter or leave edit mode without
            // making a new panel. It answers true for this dock alone.
            made.editModeActive = [this](const Uuid &dock) { return editing && dock == dockID; };
            made.selectForEditing = [this](const std::string &identity) {
                selected.push_back(identity);
            };
            made.barAccessibilityActions = [this] {
                // The two actions answer differently so that a test can see the client getting the
                // action's own result: the first counts its calls and succeeds, since ++moves is
                // at least 1, and the second refuses.
                return std::vector<platform::CustomAction>{
                    {"Move Left", [this] { return ++moves > 0; }},
                    {"Move Right", [] { return false; }}};
            };
            // The manager shows the asked tab at once.
            made.stepToTab = [this](const Uuid &dock, const Uuid &tab) {
                steps.push_back(tab);
                // Only the settings change here. The bar shows the new tab after the next update()
                // has passed them on, which is why the stepping test updates after each action.
                settings.docks[0].selectedSharedTabID = tab;
                EXPECT_EQ(dock, dockID);
            };
            panel_ = std::make_shared<DockPanelController>(dockID, made);
        }
        return *panel_;
    }
    // Hands over the fixture's tiles and settings as they are now. Edits to tiles reach the bar
    // only through this call, whereas tests that edit bar().tiles directly call syncAccessibility
    // themselves, and the next update() replaces those edits.
    void update() { panel().update(screen, dock(), tiles, settings, /*parks=*/false); }
    DockBarView &bar() { return panel().barView(); }
    platform::sim::SimulatedAccessibility &accessibility() {
        // The cast is unchecked and relies on the simulated application having installed its own
        // accessibility service.
        return static_cast<platform::sim::SimulatedAccessibility &>(*app.record->accessibility);
    }
    AssistiveClient &client() {
        if (!client_) {
            // The client is built on the panel's window, so making it makes the panel as well. A
            // test that counts notices first updates the bar and then calls client(), to begin
            // from a bar that already has its tiles.
            client_.emplace(*panel().panel(), accessibility());
        }
        return *client_;
    }
    // The bar's element as the client reads it.
    AssistiveClient::Node barNode() {
        const auto tree = client().tree();
        EXPECT_EQ(tree.size(), 1U);
        // The check above does not stop the test, as this method returns a value, so an empty tree
        // must give an empty node here and not reach front().
        return tree.empty() ? AssistiveClient::Node{} : tree.front();
    }
    std::vector<std::string> childIdentities() {
        std::vector<std::string> out;
        for (const auto &child : barNode().children) {
            out.push_back(child.identifier);
        }
        return out;
    }
    static std::vector<std::string> identitiesOf(const std::vector<Tile> &shown) {
        std::vector<std::string> out;
        for (const Tile &tile : shown) {
            out.push_back(tile.identity());
        }
        return out;
    }
    // Gives the identifiers in the order the notices were posted. They pile up until forget(), so
    // a later check in the same test counts the earlier ones too; the bar's own notices appear as
    // an empty identifier.
    std::vector<std::string> noticed(AccessibleNotification kind) {
        std::vector<std::string> out;
        for (const auto &notice : client().notices(kind)) {
            out.push_back(notice.identifier);
        }
        return out;
    }
    // A point of the screen at the centre of a rectangle of the bar view.
    Point onScreen(Rect inBar) {
        // A null view converts to the window's coordinates, which the panel can then turn into
        // screen coordinates, the ones hit tests use.
        const Rect inWindow = bar().convertToView(inBar, nullptr);
        return panel().panel()->convertToScreen({inWindow.midX(), inWindow.midY()});
    }

    // The manager's side of edit mode, answered through the host. It is separate from
    // bar().isEditing, and a test can set the two differently.
    bool editing = false;
    int moves = 0;
    std::vector<std::string> selected;
    std::vector<Uuid> steps;
    std::shared_ptr<DockPanelController> panel_;
    // Declared after the panel and so destroyed before it, which matters because the client was
    // built on the panel's window.
    std::optional<AssistiveClient> client_;
};

TEST_F(BarAccessibility, TheBarIsAListOfItsTilesNamedAfterItsPanel) {
    update();
    const auto node = barNode();
    EXPECT_EQ(node.role, AccessibleRole::list);
    ASSERT_FALSE(panel().panel()->title().empty());
    EXPECT_EQ(node.label, panel().panel()->title());
    // The bar has a value only in edit mode, where it reads "Editing".
    EXPECT_EQ(node.value, std::nullopt);
    EXPECT_EQ(node.orientation, platform::AccessibleOrientation::horizontal);
    // The list covers the whole panel, so each tile's frame can be checked to lie inside it.
    EXPECT_EQ(node.frame, panel().panel()->frame());
    ASSERT_EQ(childIdentities(), identitiesOf(tiles));
    // Starts as an empty rectangle at zero, so the first tile passes the order check if its left
    // edge is greater than 0; after that, each tile is compared with the one before it.
    Rect previous{};
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const auto &child = node.children[i];
        EXPECT_EQ(child.role, AccessibleRole::button);
        EXPECT_EQ(child.label, tiles[i].title);
        EXPECT_EQ(child.value, std::nullopt) << "an application that is not running";
        EXPECT_TRUE(child.enabled);
        EXPECT_FALSE(child.focused);
        EXPECT_EQ(child.frame, bar().screenRect(tiles[i].identity()));
        EXPECT_GT(child.frame.width(), 0);
        EXPECT_TRUE(node.frame.contains(child.frame)) << i;
        EXPECT_GT(child.frame.minX(), previous.minX()) << "in tile order along the bar";
        previous = child.frame;
        EXPECT_EQ(client().find(child.identifier)->parent(), bar().accessibilityElement());
    }

    const struct {
        DockEdge edge;
        platform::AccessibleOrientation orientation;
    } edges[] = {{DockEdge::top, platform::AccessibleOrientation::horizontal},
                 {DockEdge::left, platform::AccessibleOrientation::vertical},
                 {DockEdge::right, platform::AccessibleOrientation::vertical}};
    for (const auto &c : edges) {
        // Passes the bar's own tiles, metrics and length back to it, so the edge is the only thing
        // that changes and the orientation must come from it.
        bar().configure(bar().tiles, c.edge, *bar().metrics(), std::nullopt, bar().barLength(),
                        std::nullopt);
        EXPECT_EQ(barNode().orientation, c.orientation) << rawValue(c.edge);
    }
}

TEST_F(BarAccessibility, TheSpokenNameAndStatusOfEachKindOfTile) {
    auto running = tiletest::app(501, "/Applications/Atlas.app");
    DockItem folder{.id = Uuid::random(), .kind = DockItemKind::folder, .path = "/Users/a/Work"};
    folder.tint = StackTint::blue;
    std::vector<DockItem> three;
    for (const char *name : {"A", "B", "C"}) {
        three.push_back(DockItem::app(std::string("/Applications/") + name + ".app"));
    }
    // The group and the bundle below differ in their click mode: openAll turns the spoken word
    // "group" into "bundle".
    DockItem group = DockItem::group("Tools", three);
    group.tint = StackTint::red;
    DockItem bundle = DockItem::group("Pair", {three[0]});
    bundle.groupClick = GroupClickMode::openAll;
    const DockItem file{.id = Uuid::random(), .kind = DockItemKind::file, .path = "/tmp/a.txt"};

    // A missing status means that the tile speaks its name alone, which is not the same as
    // speaking an empty text.
    struct Case {
        const char *name;
        Tile tile;
        std::optional<std::string> label;
        std::optional<std::string> status;
    };
    std::vector<Case> cases;
    // Takes the tile by value, so the code below can go on changing the same variable from case to
    // case without touching the cases already added.
    const auto add = [&](const char *name, Tile tile, std::optional<std::string> label,
                         std::optional<std::string> status) {
        cases.push_back({name, std::move(tile), std::move(label), std::move(status)});
    };
    Tile tile = itemTile(DockItem::app("/Applications/Atlas.app"), "Atlas");
    tile.runningApp = running;
    add("running", tile, "Atlas", "running");
    // This case builds on the one before: the tile still runs, so its status joins both parts as
    // "running, 3 notifications". The status text set next replaces both.
    tile.badge = "3";
    add("running with a badge", tile, "Atlas", "running, 3 notifications");
    tile.status = "Downloading";
    add("a status text wins", tile, "Atlas", "Downloading");
    tile = itemTile(DockItem::app("/Applications/Gone.app"), "Gone");
    tile.isMissing = true;
    // The application is set as running as well, to show that a missing tile says "not found" and
    // nothing about running.
    tile.runningApp = running;
    add("missing", tile, "Gone", "not found");
    add("a file", itemTile(file, "a.txt"), "a.txt", std::nullopt);
    add("a tinted folder", itemTile(folder, "Work"), "Work", "folder, Blue");
    tile = itemTile(group, "Tools");
    // The running count comes from this list and not from comparing it with the items: Atlas is
    // none of A, B and C, yet the status ends with "3 items, 1 running".
    tile.runningMembers = {running};
    add("a group", tile, "Tools", "group, Red, 3 items, 1 running");
    add("a bundle of one", itemTile(bundle, "Pair"), "Pair", "bundle, 1 item");
    tile = itemTile(DockItem::trash(), "Trash");
    // The icon key alone decides what the Trash says: "trash-full" gives "contains items" and
    // "trash-empty" gives no status.
    tile.iconKey = "trash-full";
    add("a full Trash", tile, "Trash", "contains items");
    tile.iconKey = "trash-empty";
    add("an empty Trash", tile, "Trash", std::nullopt);
    // Starts over, so that the item and icon key of the Trash do not carry into the window cases.
    tile = Tile{};
    // The status names the application first, then minimized, then active window; the window's
    // title stays the tile's name.
    tile.source = Tile::Source::ofWindow(WindowViewEntry{
        .id = "7", .pid = 501, .appName = "Atlas", .isMinimized = true, .isFocused = true});
    tile.title = "Map";
    add("a minimised focused window", tile, "Map", "Atlas, minimized, active window");
    // Without a window entry there is nothing to build a status from, but the title set above
    // still gives the name.
    tile.source = Tile::Source::ofWindow(std::nullopt);
    add("a window tile without a window", tile, "Map", std::nullopt);
    add("an information tile", widgetTile(DockWidget::weather, "12 degrees, cloudy"), "weather",
        "12 degrees, cloudy");
    add("a spacer", itemTile(DockItem::spacer(SpacerSize::large), "", TileSlot::largeSpacer),
        "Spacer", std::nullopt);
    add("a separator", itemTile(DockItem::separator(), "", TileSlot::separator), "Separator",
        std::nullopt);
    tile = Tile{};
    tile.source = Tile::Source::tabSelection();
    // For the tab choice the title moves to the status: the name is the fixed word "Tabs" and
    // "Work" is read as its value.
    tile.title = "Work";
    add("the tab choice outside a dock", tile, "Tabs", "Work");

    for (const Case &c : cases) {
        // The name and status are looked up in bar().tiles by identity at the time of the call, so
        // replacing the list is enough and no sync is needed.
        bar().tiles = {c.tile};
        const std::string identity = c.tile.identity();
        EXPECT_EQ(bar().accessibilityName(identity), c.label) << c.name;
        EXPECT_EQ(bar().accessibilityStatus(identity), c.status) << c.name;
        EXPECT_EQ(bar().accessibilityName("no such tile"), std::nullopt);
        EXPECT_EQ(bar().accessibilityStatus("no such tile"), std::nullopt);
    }
}

TEST_F(BarAccessibility, EditModeShowsTheSpacersAndSeparatorsThatAreItemsAndItsActions) {
    // A separator that comes from a running application and is no item of the dock. It must stay
    // out of the list even in edit mode.
    Tile runningSeparator;
    runningSeparator.source = Tile::Source::ofRunning(tiletest::app(77, std::nullopt));
    runningSeparator.slot = TileSlot::separator;
    // After the three insertions the order is application, spacer, application, separator, two
    // applications and the running separator at index 6. The indexes in the checks below follow
    // from this, and the second position already counts the spacer.
    tiles.insert(tiles.begin() + 1,
                 itemTile(DockItem::spacer(SpacerSize::small), "", TileSlot::smallSpacer));
    tiles.insert(tiles.begin() + 3, itemTile(DockItem::separator(), "", TileSlot::separator));
    tiles.push_back(runningSeparator);
    update();
    const std::vector<std::string> apps{tiles[0].identity(), tiles[2].identity(),
                                        tiles[4].identity(), tiles[5].identity()};
    EXPECT_EQ(childIdentities(), apps);

    // Both sides must be on: the host's flag offers the actions and the selection, and the bar's
    // flag brings the spacers and separators into the list.
    editing = true;
    bar().isEditing = true;
    // The tiles themselves have not changed, only the mode, so the sync is forced; the list then
    // grows from four elements to six.
    bar().syncAccessibility(/*force=*/true);
    EXPECT_EQ(
        childIdentities(),
        (std::vector<std::string>{tiles[0].identity(), tiles[1].identity(), tiles[2].identity(),
                                  tiles[3].identity(), tiles[4].identity(), tiles[5].identity()}));
    // One notice for the whole change, posted on the bar itself, whose identifier is empty.
    EXPECT_EQ(noticed(AccessibleNotification::layoutChanged), std::vector<std::string>{""});
    auto node = barNode();
    EXPECT_EQ(node.value, "Editing");
    EXPECT_EQ(node.customActions, (std::vector<std::string>{"Move Left", "Move Right"}));
    EXPECT_EQ(node.children[1].label, "Spacer");
    EXPECT_EQ(node.children[3].label, "Separator");
    // The empty identifier addresses the bar, where the actions are offered.
    EXPECT_TRUE(client().invoke("", "Move Left"));
    EXPECT_EQ(moves, 1);
    EXPECT_FALSE(client().invoke("", "Move Right"));

    // A press selects the tile for editing at once and activates nothing.
    EXPECT_TRUE(client().press(tiles[3].identity()));
    EXPECT_EQ(selected, std::vector<std::string>{tiles[3].identity()});

    // The bar alone in edit mode, the manager's edit mode elsewhere: no actions, no selection.
    editing = false;
    EXPECT_TRUE(barNode().customActions.empty());
    // The press is still answered with true; what shows the difference is the selection list,
    // which stays at one entry.
    EXPECT_TRUE(client().press(tiles[3].identity()));
    EXPECT_EQ(selected.size(), 1U);

    bar().isEditing = false;
    bar().syncAccessibility(/*force=*/true);
    EXPECT_EQ(childIdentities(), apps);
    EXPECT_EQ(barNode().value, std::nullopt);
    // Both notices of the test are counted here, one for entering edit mode and one for leaving
    // it.
    EXPECT_EQ(noticed(AccessibleNotification::layoutChanged).size(), 2U);
}

TEST_F(BarAccessibility, NoticesTellChangesButNotTheFacesThatChangeAllTheTime) {
    // Set before the first update, so "3" is the recorded state that the later "4" is compared
    // with.
    tiles[1].badge = "3";
    // Weather and battery, the two kinds that speak their changes, stand last but one and last
    // among these. The checks below find them by those positions at the end of the list.
    const DockWidget kinds[] = {DockWidget::clock,  DockWidget::cpu,   DockWidget::memory,
                                DockWidget::gpu,    DockWidget::timer, DockWidget::weather,
                                DockWidget::battery};
    for (const DockWidget kind : kinds) {
        tiles.push_back(widgetTile(kind, "before"));
    }
    update();
    client();

    // Nothing changed: nothing said.
    bar().syncAccessibility(false);
    EXPECT_TRUE(client().notices().empty());

    // What the manager does when tile states change without a new configuration.
    bar().tiles[1].badge = "4";
    for (Tile &tile : bar().tiles) {
        // Only the information tiles have a face; the application tiles in the same list must be
        // passed over.
        if (tile.widgetFace) {
            tile.widgetFace->spoken = "after";
        }
    }
    bar().syncAccessibility(false);
    const std::vector<Tile> &shown = bar().tiles;
    EXPECT_EQ(noticed(AccessibleNotification::valueChanged),
              (std::vector<std::string>{shown[1].identity(), shown[shown.size() - 2].identity(),
                                        shown.back().identity()}))
        << "the badge, the weather and the battery; never clock, CPU, memory, GPU or timer";
    // The notice carries the new status. The application is not running, so the badge stands alone
    // without "running" in front of it.
    EXPECT_EQ(client().notices().front().value, "4 notifications");
    EXPECT_TRUE(noticed(AccessibleNotification::layoutChanged).empty());

    // A new tile changes the list; its first status is only recorded.
    client().forget();
    Tile added = itemTile(DockItem::app("/Applications/New.app"), "New");
    added.badge = "1";
    bar().tiles.push_back(added);
    bar().syncAccessibility(false);
    EXPECT_EQ(noticed(AccessibleNotification::layoutChanged), std::vector<std::string>{""});
    EXPECT_TRUE(noticed(AccessibleNotification::valueChanged).empty());
    // The status "1" was recorded with the new tile, so this second value is a real change and is
    // spoken.
    bar().tiles.back().badge = "2";
    bar().syncAccessibility(false);
    EXPECT_EQ(noticed(AccessibleNotification::valueChanged),
              std::vector<std::string>{added.identity()});

    // Elements stay across syncs while their tiles stay.
    const AccessibleElement *kept = client().find(tiles[0].identity());
    // The update brings back the fixture's own list, without the added tile and with the old
    // badge, yet the first tile must keep the very same element and not get an equal new one.
    update();
    EXPECT_EQ(client().find(tiles[0].identity()), kept);
}

TEST_F(BarAccessibility, TheTabChoiceAndTheTabStripWhileItShows) {
    // Made before the first update and never called by name; what counts is that it lives until
    // the end of the test.
    testing::FixedTabStrip strip;
    for (const char *name : {"Work", "Home", "Travel"}) {
        addSharedTab(name);
    }
    // The dock has one tab more than the three added, four in all. Index 1 is therefore read as
    // "Tab 2 of 4".
    settings.docks[0].selectedSharedTabID = settings.sharedTabs.tabs[1].id;
    settings.tabStripVisibility = TabStripVisibility::always;
    context = shownContext();
    update();
    // The strip is shown by hand and then laid out, because its frame is needed both for the list
    // and for the hit test.
    bar().tabsView().hidden = false;
    bar().applyLayout();

    auto node = barNode();
    ASSERT_EQ(node.children.size(), bar().tiles.size() + 1) << "the tiles, then the strip";
    const auto &choice = node.children.front();
    EXPECT_EQ(choice.identifier, "tab-selection");
    EXPECT_EQ(choice.role, AccessibleRole::menuButton);
    EXPECT_EQ(choice.label, "Tabs");
    EXPECT_EQ(choice.value, settings.sharedTabs.tabs[1].name + ", Tab 2 of 4.");
    EXPECT_EQ(choice.help, "Click to show all tabs. Scroll to switch.");
    EXPECT_EQ(node.children[1].help, std::nullopt);
    EXPECT_FALSE(client().perform(tiles[0].identity(), AccessibleAction::increment))
        << "only the tab choice steps";
    EXPECT_FALSE(client().perform(tiles[0].identity(), AccessibleAction::decrement));
    EXPECT_TRUE(steps.empty());

    // Hit tests: the strip, a tile, the bar between them.
    const Point overStrip = onScreen(bar().tabsView().frame());
    AccessibleElement *stripElement = client().hitTest(overStrip);
    ASSERT_NE(stripElement, nullptr);
    EXPECT_EQ(stripElement, bar().accessibilityElement()->children().back());
    EXPECT_EQ(stripElement->parent(), bar().accessibilityElement());
    const std::string second = bar().tiles[2].identity();
    const Point overTile = onScreen(bar().viewRect(bar().arrangement().rects[2]));
    EXPECT_EQ(client().hitTest(overTile), client().find(second));
    const Rect before = bar().viewRect(bar().arrangement().rects[1]);
    const Rect after = bar().viewRect(bar().arrangement().rects[2]);
    ASSERT_GT(after.minX(), before.maxX()) << "tiles are spaced";
    // A rectangle as wide as the gap and 4 points high, from the tiles' minimum y. Its centre lies
    // midway across the gap and 2 points above that y, where only the bar itself can be hit.
    const Rect between{{before.maxX(), before.minY()}, {after.minX() - before.maxX(), 4}};
    EXPECT_EQ(client().hitTest(onScreen(between)), bar().accessibilityElement());

    // Mostly faded under magnified tiles, or concealed, the strip is out of the list and out of
    // reach.
    for (const bool concealed : {false, true}) {
        bar().magnifyProgress = concealed ? 0 : 0.6;
        bar().setStripConcealed(concealed, false, nullptr);
        EXPECT_EQ(barNode().children.size(), bar().tiles.size()) << concealed;
        AccessibleElement *hit = client().hitTest(overStrip);
        EXPECT_NE(hit, stripElement) << concealed;
        // The point is still inside the bar, so something must answer there, just not the strip.
        EXPECT_NE(hit, nullptr) << concealed;
    }
}

TEST_F(BarAccessibility, IncrementAndDecrementStepTheTabChoiceWithoutWrappingAround) {
    for (const char *name : {"Work", "Home", "Travel"}) {
        addSharedTab(name);
    }
    const auto &tabs = settings.sharedTabs.tabs;
    settings.docks[0].selectedSharedTabID = tabs[1].id;
    update();
    // The host writes the asked tab to the settings and the update passes it on to the bar.
    // Without that update, the next step would start from the old tab.
    const auto step = [&](AccessibleAction action) {
        const bool stepped = client().perform("tab-selection", action);
        update();
        return stepped;
    };
    EXPECT_TRUE(step(AccessibleAction::increment));
    // From index 1 the step asks for index 2, read below as "Tab 3 of 4"; the next one reaches
    // index 3, the last, and the one after that is refused.
    EXPECT_EQ(steps, std::vector<Uuid>{tabs[2].id});
    EXPECT_EQ(client().find("tab-selection")->value(), tabs[2].name + ", Tab 3 of 4.");
    EXPECT_TRUE(step(AccessibleAction::increment));
    EXPECT_FALSE(step(AccessibleAction::increment)) << "on the last tab";
    EXPECT_EQ(steps.size(), 2U) << "nothing asked";
    EXPECT_EQ(settings.shownTab(dockID)->tabID, tabs[3].id);

    // Written straight to the settings, so this jump to the first tab adds nothing to the recorded
    // steps.
    settings.docks[0].selectedSharedTabID = tabs[0].id;
    update();
    EXPECT_FALSE(step(AccessibleAction::decrement)) << "on the first tab";
    EXPECT_TRUE(step(AccessibleAction::increment));
    EXPECT_TRUE(step(AccessibleAction::decrement));
    // The refused steps leave no entry: the first two come from the run to the last tab, the other
    // two from going forward and back again.
    EXPECT_EQ(steps, (std::vector<Uuid>{tabs[2].id, tabs[3].id, tabs[1].id, tabs[0].id}));
    // With the first of four tabs shown, 4 is one past the last and -1 one before the first. The
    // two extreme values must be refused like them, without wrapping round to a tab.
    for (const std::int64_t far : {std::int64_t{4}, std::int64_t{-1}, INT64_MAX, INT64_MIN}) {
        EXPECT_FALSE(bar().stepTab(far)) << far;
    }
    EXPECT_EQ(steps.size(), 4U);
}

TEST_F(BarAccessibility, TheFocusFollowsTheKeyboardSelectionWhereTheKeyboardIs) {
    update();
    client();
    const std::string first = tiles[0].identity();
    const std::string second = tiles[1].identity();

    // Not the key window: a selection but no focus.
    bar().setKeyboardSelection(first);
    EXPECT_TRUE(client().notices().empty());
    EXPECT_EQ(client().focusedElement(), nullptr);
    EXPECT_FALSE(client().tree().front().children[0].focused);

    // The focus needs all three: a panel that accepts the keyboard, its window as the key window
    // and the bar as first responder. The selection made earlier then becomes the focus without
    // being set again.
    panel().setAllowsKeyFocus(true);
    panel().panel()->makeKey();
    ASSERT_TRUE(panel().panel()->isKey());
    ASSERT_TRUE(panel().panel()->makeFirstResponder(&bar()));
    EXPECT_EQ(client().focusedElement(), client().find(first));

    bar().setKeyboardSelection(second);
    // The list holds the second tile only, so becoming the key window posted no such notice for
    // the first.
    EXPECT_EQ(noticed(AccessibleNotification::focusedElementChanged),
              std::vector<std::string>{second});
    EXPECT_EQ(client().focusedElement(), client().find(second));
    const auto children = barNode().children;
    EXPECT_FALSE(children[0].focused);
    EXPECT_TRUE(children[1].focused);

    // The same selection again, or none: nothing more to say.
    bar().setKeyboardSelection(second);
    bar().setKeyboardSelection(std::nullopt);
    EXPECT_EQ(noticed(AccessibleNotification::focusedElementChanged).size(), 1U);
    EXPECT_EQ(client().focusedElement(), nullptr);
}

TEST_F(BarAccessibility, ActionsAnswerAtOnceAndElementsOfGoneTilesOrBarsAnswerNothing) {
    update();
    const std::string first = tiles[0].identity();
    // The press answers true at once while its work waits; the tile is removed below before that
    // work has run.
    EXPECT_TRUE(client().press(first));
    EXPECT_TRUE(client().perform(first, AccessibleAction::showMenu));
    // The bar itself has a menu but nothing to press, so it accepts the one action and refuses the
    // other.
    EXPECT_TRUE(bar().accessibilityElement()->perform(AccessibleAction::showMenu));
    EXPECT_FALSE(bar().accessibilityElement()->perform(AccessibleAction::press));
    EXPECT_EQ(bar().screenRect("no such tile"), Rect{});

    // The tile leaves while its deferred press waits: the element answers nothing from now on.
    const auto kept = bar().accessibilityTiles().front();
    bar().tiles.erase(bar().tiles.begin());
    bar().syncAccessibility(false);
    // Simulated time passes here so that the waiting press comes due with its tile already gone.
    app.time.advance(0.1);
    EXPECT_EQ(client().find(first), nullptr);
    EXPECT_EQ(kept->label(), std::nullopt);
    EXPECT_EQ(kept->value(), std::nullopt);
    EXPECT_FALSE(kept->enabled());
    EXPECT_FALSE(kept->perform(AccessibleAction::press));
    EXPECT_FALSE(kept->perform(AccessibleAction::showMenu));
    EXPECT_EQ(kept->screenFrame(), Rect{});
    EXPECT_EQ(kept->identifier(), first) << "an element never changes its identity";

    // The bar goes with its panel.
    const auto other = bar().accessibilityTiles().front();
    const std::weak_ptr<platform::View> gone = bar().weak_from_this();
    // The client is let go first because it was built on the panel's window.
    client_.reset();
    panel().close(/*fading=*/false, DockDiagnostics::Reason::configuration);
    panel_.reset();
    // Shows that nothing else still holds the bar, not even the element; otherwise the checks
    // below would be asking a living bar.
    ASSERT_TRUE(gone.expired());
    EXPECT_EQ(other->label(), std::nullopt);
    EXPECT_EQ(other->parent(), nullptr);
    EXPECT_FALSE(other->focused());
    EXPECT_FALSE(other->perform(AccessibleAction::press));
    EXPECT_EQ(other->screenFrame(), Rect{});
}

TEST_F(BarAccessibility, TwoTilesWithOneIdentityGiveOneElement) {
    tiles.push_back(tiles[0]);
    update();
    // Five tiles go in and four elements come out: the copy at the end adds none, and the first
    // keeps its place.
    EXPECT_EQ(childIdentities(), identitiesOf({tiles[0], tiles[1], tiles[2], tiles[3]}));
    EXPECT_TRUE(client().press(tiles[0].identity()));
}

TEST_F(BarAccessibility, ABarOutsideAnyWindowKeepsItsListButSpeaksNoStatus) {
    const auto loose = std::make_shared<DockBarView>();
    std::vector<std::pair<AccessibleNotification, std::string>> posted;
    // Set before configure(), so that the notice of the first list is caught as well. This bar has
    // no window, so the client cannot be used to read its notices.
    loose->accessibilityPost = [&](AccessibleElement &element, AccessibleNotification kind) {
        posted.emplace_back(kind, element.identifier());
    };
    tiles[0].badge = "3";
    loose->configure(tiles, DockEdge::bottom, panel().metrics(), std::nullopt, 300, std::nullopt);
    // Inside a window the same change of badge is spoken as a value change; here the list notice
    // from configure() must remain the only one.
    loose->tiles[0].badge = "4";
    loose->syncAccessibility(false);
    EXPECT_EQ(posted, (std::vector<std::pair<AccessibleNotification, std::string>>{
                          {AccessibleNotification::layoutChanged, ""}}));
    EXPECT_EQ(loose->accessibilityTiles().size(), tiles.size());
    // The name is the title of the panel, and this bar has none to take it from.
    EXPECT_EQ(loose->accessibilityElement()->label(), std::nullopt);
    EXPECT_EQ(loose->accessibilityTiles()[0]->screenFrame(), Rect{});
    EXPECT_FALSE(loose->accessibilityTiles()[0]->perform(AccessibleAction::press))
        << "nothing to defer the press to";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
