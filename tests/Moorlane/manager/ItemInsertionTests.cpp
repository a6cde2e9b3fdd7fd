// Adding and removing tiles through the manager: duplicates skipped, the list limit with its
// notice, the default position, removal of top-level items and group members, and where a drag
// ends.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/InsertionTargets.h"
#include "foundation/Url.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;

// Checks which items a dock list accepts, where they land and what a refusal leaves behind, first
// on bare InsertionTargets and then through a running manager. The fixture sets the shown tab to
// an application, a group and a separator, so a new item without a given position is expected at
// index 2. A second tab in the same set counts toward the shared limit. Every insertion or removal
// names the content it is meant for, which here() reads afresh, and a refused one is proved by
// comparing the settings with a copy taken before.
DockItem folderItem(std::string path) {
    return DockItem{.id = Uuid::random(), .kind = DockItemKind::folder, .path = path};
}
// Takes a path just as folderItem does, so one path can be tried under both kinds. The random ID
// keeps two items with one path apart, which leaves kind and path to decide.
DockItem fileItem(std::string path) {
    return DockItem{.id = Uuid::random(), .kind = DockItemKind::file, .path = path};
}
// Longitude keeps its default, so two places differ here by name and latitude.
DockItem weather(std::string place, double latitude) {
    DockItem item = DockItem::widgetItem(DockWidget::weather);
    item.weatherLocation = DockWeatherLocation{.name = place, .latitude = latitude};
    return item;
}

TEST(InsertionTargetsTest, DuplicatesAreDecidedByKindAndTarget) {
    struct Case {
        const char *name;
        std::vector<DockItem> present;
        DockItem dropped;
        bool duplicate;
    };
    // For applications the bundle ID decides when both sides have one: /a/Tool.app with x and with
    // t are two items despite the one path. When either side lacks an ID, the path decides
    // instead. Separators and spacers may repeat, the Trash may not.
    const Case cases[] = {
        {"same bundle",
         {DockItem::app("/a/Mail.app", "m")},
         DockItem::app("/b/Mail.app", "m"),
         true},
        {"no bundle, same path as an identified app",
         {DockItem::app("/a/Mail.app", "m")},
         DockItem::app("/a/Mail.app"),
         true},
        {"identified, same path as an unidentified app",
         {DockItem::app("/a/Tool.app")},
         DockItem::app("/a/Tool.app", "t"),
         true},
        {"identified, same path as another identified app",
         {DockItem::app("/a/Tool.app", "x")},
         DockItem::app("/a/Tool.app", "t"),
         false},
        {"folder and file with one path", {folderItem("/srv/x")}, fileItem("/srv/x"), false},
        {"same folder", {folderItem("/srv/x")}, folderItem("/srv/x"), true},
        {"second Trash", {DockItem::trash()}, DockItem::trash(), true},
        {"second separator", {DockItem::separator()}, DockItem::separator(), false},
        {"second spacer",
         {DockItem::spacer(SpacerSize::small)},
         DockItem::spacer(SpacerSize::small),
         false},
        {"weather for another place", {weather("Oslo", 59.9)}, weather("Rome", 41.9), false},
        {"weather for the same place", {weather("Oslo", 59.9)}, weather("Oslo", 59.9), true},
        {"same link",
         {DockItem::link(Url::parse("https://example.org/").value())},
         DockItem::link(Url::parse("https://example.org/").value()),
         true},
    };
    for (const Case &c : cases) {
        // Fresh for each case, so nothing remembered in one row can make a duplicate in the next.
        InsertionTargets targets;
        for (const DockItem &item : c.present) {
            targets.remember(item);
        }
        EXPECT_EQ(targets.isDuplicate(c.dropped), c.duplicate) << c.name;
    }
}

// Starts a dock on the shared tabs with a known list, so the tests can name positions by number.
class ItemInsertion : public ManagerFixture {
  protected:
    void SetUp() override {
        hideSystemDock();
        start();
        reconcile();
        dock = manager->settings->docks.front().id;
        // A dock that shows no shared content yet is switched to the shared tabs, since the edit
        // below looks for the shown tab among those.
        if (!manager->shownContent(dock)) {
            ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.setUsesOwnItems(false, dock); }));
        }
        // One known item in the shown tab, and a second tab in the same set.
        const ContentContext shown = manager->contentContext(dock);
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            for (DockTab &tab : s.sharedTabs.tabs) {
                if (tab.id == shown.tabID) {
                    tab.layout.items = {DockItem::app("/opt/Mail.app", "com.example.mail"),
                                        DockItem::group("G", {DockItem::app("/opt/B.app", "b")}),
                                        DockItem::separator()};
                    // The items are written straight into the tab, past the manager's own insert
                    // and remove, so the revision is raised by hand.
                    ++tab.contentRevision;
                }
            }
            DockTab other;
            other.id = Uuid::random();
            other.name = "Other";
            // Added last, which is how fillOtherTab finds it again.
            s.sharedTabs.tabs.push_back(other);
        }));
        // Would fail if no tab had matched the shown ID above and the list were still the old one.
        ASSERT_EQ(layout().items.size(), 3U);
    }
    // Read anew at each call, so it follows the settings after a change. Do not keep the reference
    // across one.
    const DockLayout &layout() const { return manager->settings->layout(dock); }
    // The address of what the dock shows now, or nothing when it shows no tab.
    std::optional<ContentContext> here() const { return manager->shownContent(dock); }
    // The other tab of the set holds `count` files.
    void fillOtherTab(int count) {
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            DockTab &other = s.sharedTabs.tabs.back();
            // Cleared first, so count is the total in that tab and not an addition to it.
            other.layout.items.clear();
            for (int i = 0; i < count; ++i) {
                other.layout.items.push_back(fileItem("/srv/f" + std::to_string(i)));
            }
            ++other.contentRevision;
        }));
    }

    Uuid dock;
};

TEST_F(ItemInsertion, DuplicatesAreSkippedAndNewItemsLandAfterTheApplications) {
    // A copy of the file's bytes, so that even a changed revision in the saved settings would
    // show.
    const Bytes before = *fileBytes();
    // Everything already there: nothing written, still a success.
    EXPECT_TRUE(
        manager->insert({DockItem::app("/x/Mail.app", "com.example.mail")}, here(), {}, dock));
    EXPECT_EQ(*fileBytes(), before);

    const DockItem atlas = DockItem::app("/opt/Atlas.app", "atlas");
    // Both new applications carry the bundle ID atlas, so the second is a duplicate of the first
    // within the same batch, and three items become four.
    EXPECT_TRUE(manager->insert({atlas, DockItem::app("/opt/Atlas2.app", "atlas")}, here(),
                                std::nullopt, dock));
    ASSERT_EQ(layout().items.size(), 4U);
    // After the last application and the group that follows it, before the separator.
    EXPECT_EQ(layout().items[2].id, atlas.id);
    // The separator has moved from index 2 to 3.
    EXPECT_EQ(layout().items[3].kind, DockItemKind::separator);
    EXPECT_NE(*fileBytes(), before);
}

TEST_F(ItemInsertion, ABatchThatDoesNotFitIsRefusedWholeWithTheNotice) {
    fillOtherTab(296);
    // 296 + 3 here: two new items do not fit.
    const DockSettings kept = manager->settings.value();
    int beeps = 0;
    manager->seams.beep = [&] { ++beeps; };
    // 299 items and two more would be 301. One of the two would still fit, yet neither is added.
    EXPECT_FALSE(manager->insert({DockItem::trash(), folderItem("/srv/d")}, here(), {}, dock));
    EXPECT_EQ(manager->settings.value(), kept);
    EXPECT_EQ(noticeTexts().back(), "A dock list holds at most 300 items. Not added, because the "
                                    "list is full: 2. Remove items you no longer need first.");
    EXPECT_EQ(beeps, 1);
    // One more makes exactly 300, which is still allowed. The member inside the group is therefore
    // not counted, or this would be refused as well.
    EXPECT_TRUE(manager->insert({DockItem::trash()}, here(), {}, dock));
    EXPECT_EQ(layout().items.size(), 4U);
}

TEST_F(ItemInsertion, PinningKeepsATilesFileAfterTheApplicationsAndNothingWithoutOne) {
    Tile running;
    // The address is the test's own folder, which is why the pinned item turns out to be of the
    // folder kind.
    running.url = folder();
    manager->pin(running, dock, here());
    ASSERT_EQ(layout().items.size(), 4U);
    EXPECT_EQ(layout().items[2].kind, DockItemKind::folder);
    EXPECT_EQ(layout().items[3].kind, DockItemKind::separator);
    // Kept already: pinning again changes nothing; a tile without a file adds nothing.
    manager->pin(running, dock, here());
    manager->pin(Tile{}, dock, here());
    EXPECT_EQ(layout().items.size(), 4U);
}

TEST_F(ItemInsertion, RemovingTakesTopLevelItemsAndGroupMembers) {
    // Both IDs are read before anything is removed, because the group moves from index 1 to 0 once
    // the application is gone.
    const Uuid mail = layout().items[0].id;
    const Uuid member = layout().items[1].members->front().id;
    EXPECT_TRUE(manager->remove(mail, here(), dock));
    EXPECT_FALSE(layout().index(mail));
    // A tile dragged out of a group really leaves it.
    EXPECT_TRUE(manager->remove(member, here(), dock));
    EXPECT_FALSE(layout().groupContaining(member));
    // Nothing by that ID: nothing to do.
    const DockSettings kept = manager->settings.value();
    // An unknown ID counts as success, unlike a missing address, which is refused.
    EXPECT_TRUE(manager->remove(Uuid::random(), here(), dock));
    EXPECT_EQ(manager->settings.value(), kept);
}

TEST_F(ItemInsertion, WithoutAnAddressNothingChanges) {
    const DockSettings kept = manager->settings.value();
    // A missing address is refused with a notice, and no other tab is picked in its place.
    EXPECT_FALSE(manager->insert({DockItem::trash()}, std::nullopt, {}, dock));
    EXPECT_EQ(noticeTexts().back(),
              "This dock shows no tab that could be changed, so nothing was changed.");
    EXPECT_EQ(manager->settings.value(), kept);
}

TEST_F(ItemInsertion, APointIsInsideADockOnlyWithinItsSlack) {
    const auto controller = manager->controller(dock);
    ASSERT_TRUE(controller);
    const Rect bar = controller->barFrame;
    // Three points to the right of the bar at half its height: outside with a slack of 0, inside
    // with 10.
    const Point outside{bar.maxX() + 3, bar.midY()};
    EXPECT_FALSE(manager->isInsideAnyDock(outside, 0));
    EXPECT_TRUE(manager->isInsideAnyDock(outside, 10));
    EXPECT_TRUE(manager->isInsideAnyDock(Point{bar.midX(), bar.midY()}, 0));
}

TEST_F(ItemInsertion, TheAddPanelAddsWhatWasChosenAndNothingWhenCancelled) {
    // The answer has to be queued first, since the panel takes it during the call below.
    app.desktop->queuePanel(std::vector<Path>{"/srv/notes.txt"});
    manager->presentAddPanel(dock, std::nullopt, here());
    ASSERT_EQ(layout().items.size(), 4U);
    // After the applications and their group, before the separator.
    const DockItem added = layout().items[2];
    EXPECT_EQ(added.path, "/srv/notes.txt");
    const auto panels = app.desktop->log().calls("dialogs");
    ASSERT_FALSE(panels.empty());
    EXPECT_EQ(panels.back().arguments, (std::vector<std::string>{"Add to Dock", "/Applications"}));

    const DockSettings kept = manager->settings.value();
    manager->presentAddPanel(dock, std::nullopt, here()); // nothing queued: cancelled
    EXPECT_EQ(manager->settings.value(), kept);

    // A stale address is refused before the panel opens: the queued choice stays unused.
    const ContentContext stale = *here();
    // This removal changes the content after the address was copied, and that is what makes the
    // copy stale.
    ASSERT_TRUE(manager->remove(added.id, here(), dock));
    app.desktop->queuePanel(std::vector<Path>{"/srv/other.txt"});
    manager->presentAddPanel(dock, std::nullopt, stale);
    // Four items less the removed one. The chosen file would have made it four again.
    EXPECT_EQ(layout().items.size(), 3U);
    // The answer is still there to be taken, so no panel was ever shown for the stale address.
    EXPECT_TRUE(app.desktop->takePanel().has_value());
}

TEST_F(ItemInsertion, TheRenamePromptGivesTheTextOnlyWhenConfirmed) {
    // With no answer queued the prompt counts as cancelled.
    EXPECT_EQ(manager->askTabName("Work"), std::nullopt);
    app.desktop->queueAlert(
        {.answer = {.response = platform::Alert::firstButton, .fieldTexts = {""}}});
    // An empty text that was confirmed is a result of its own and must not be confused with the
    // nullopt of a cancelled prompt.
    EXPECT_EQ(manager->askTabName("Work"), std::optional<std::string>(""));
    app.desktop->queueAlert(
        {.answer = {.response = platform::Alert::firstButton + 1, .fieldTexts = {"Play"}}});
    // The second button discards the text, although the field held one.
    EXPECT_EQ(manager->askTabName("Work"), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
