// Drops on a running manager's dock through the simulated pointer: a tile dragged along its own
// bar is moved in one commit, files brought in by another application join the shown list at the
// gap, files dropped on the Trash tile go through the application's Trash mover, and files
// dropped on a shelf tile show their count on it at once and are kept in the shelf file.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/widgets/DockShelfStore.h"
#include "core/widgets/ShelfContents.h"
#include "platform/sim/Input.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Each test starts from the same dock with Mail at index 0, Atlas at 1 and Trash at 2, and
// addresses the tiles by those positions. The pointer is simulated and time moves by explicit
// advances, so a test decides how long a tile is held and when delayed work gets its turn.
class DockDrops : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        const ContentContext shown = manager->contentContext(dock);
        // A fatal failure in SetUp keeps the test body from running, so no test drags over a bar
        // that was never set up.
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            // The tiles stay where the test finds them while the pointer moves over the bar.
            s.magnification = false;
            // The dock shows one of several shared tabs; only the list of the tab it shows is
            // replaced.
            for (DockTab &tab : s.sharedTabs.tabs) {
                if (tab.id == shown.tabID) {
                    tab.layout.items = {DockItem::app("/opt/Mail.app", "com.example.mail"),
                                        DockItem::app("/opt/Atlas.app", "com.example.atlas"),
                                        DockItem::trash()};
                    // The list is replaced directly in the settings, so its revision is raised
                    // here by hand. Tests read their starting revision after this, so the step is
                    // not part of what they count.
                    ++tab.contentRevision;
                }
            }
        }));
        // Gives the bar time to show the new tiles before a test looks for them.
        app.time.advance(0.5);
    }
    // Looks the list up again on each call. Tests copy the identifiers they need before a drop,
    // because positions change with it.
    const DockLayout &layout() const { return manager->settings->layout(dock); }
    // Needs a dock that has a controller: the manager answers a null pointer for an unknown
    // identifier, and the result is dereferenced here.
    DockPanelController &panel() { return *manager->controller(dock); }
    // The screen point of a tile of the item: its centre, or just inside its start.
    Point at(const Uuid &itemID, bool centre) {
        DockBarView &bar = panel().barView();
        // Tiles whose source has no item identifier are passed over, which also keeps the
        // comparison from dereferencing null.
        const auto found = std::find_if(bar.tiles.begin(), bar.tiles.end(), [&](const Tile &t) {
            return t.source.itemID() != nullptr && *t.source.itemID() == itemID;
        });
        // An ASSERT cannot be used in a function that returns a value, so a missing tile is only
        // recorded as a failure here and the function goes on.
        EXPECT_NE(found, bar.tiles.end());
        const Rect rect =
            bar.tileViewRects().at(static_cast<std::size_t>(found - bar.tiles.begin()));
        // The two points lead to different drops. For a tile from x 100 to 160 the centre is 130,
        // on the tile itself, while the start is 101, which counts as the gap before it.
        const Point inBar =
            centre ? Point{rect.midX(), rect.midY()} : Point{rect.minX() + 1, rect.midY()};
        // The null view stands for the window, so the point goes from bar to window to screen, the
        // space the simulated pointer works in.
        return panel().panel()->convertToScreen(bar.convertToView(inBar, nullptr));
    }
    std::vector<Uuid> ids() const {
        std::vector<Uuid> out;
        for (const DockItem &item : layout().items) {
            out.push_back(item.id);
        }
        return out;
    }

    // Built before SetUp runs, from the application the base fixture already holds.
    platform::sim::Input input{*app.record, *app.desktop};
    Uuid dock;
};

TEST_F(DockDrops, ATileDroppedOnItsNeighbourTakesItsPlaceInOneCommit) {
    const Uuid mail = layout().items.at(0).id;
    const Uuid atlas = layout().items.at(1).id;
    const Uuid trash = layout().items.at(2).id;
    // Read just before the drag, so the difference at the end is the work of this drop alone.
    const std::uint64_t revision = manager->contentContext(dock).contentRevision;
    const Point from = at(mail, true);
    input.moveTo(from);
    input.down();
    // Ten points with the button down turn the press into a drag before the pointer goes to the
    // neighbour.
    input.moveTo({from.x, from.y + 10});
    // Released without a pause over Atlas; holding the tile there for a second would offer a group
    // instead of a move.
    input.moveTo(at(atlas, true));
    input.up();
    app.time.advance(0.5);
    EXPECT_EQ(ids(), (std::vector<Uuid>{atlas, mail, trash}));
    // Exactly one more: passing over the bar must not commit anything before the button is
    // released.
    EXPECT_EQ(manager->contentContext(dock).contentRevision, revision + 1);
    EXPECT_EQ(manager->internalDragDepth(), 0);
}

// An application tile held over another one makes a group of both in one commit; files brought
// in by another application onto that group tile join it.
TEST_F(DockDrops, AnApplicationHeldOverAnotherMakesAGroupThatFilesJoin) {
    const Uuid mail = layout().items.at(0).id;
    const Uuid atlas = layout().items.at(1).id;
    const std::uint64_t revision = manager->contentContext(dock).contentRevision;
    const Point from = at(mail, true);
    input.moveTo(from);
    input.down();
    input.moveTo({from.x, from.y + 10});
    // Worked out once the drag is under way, from the tile positions the bar has at that moment.
    const Point onto = at(atlas, true);
    input.moveTo(onto);
    // The hold is what asks for a group. The one-point move after it brings the bar another
    // pointer event before the drop kind is read.
    app.time.advance(1);
    input.moveTo({onto.x + 1, onto.y});
    EXPECT_EQ(panel().barView().dropKind, DropKind::newGroup);
    input.up();
    app.time.advance(0.5);
    // Three tiles become two: the group takes the place of Mail and Atlas, and Trash follows it.
    ASSERT_EQ(layout().items.size(), 2U);
    // A copy, since its identifier is still needed to find the tile for the second drop.
    const DockItem group = layout().items.at(0);
    ASSERT_EQ(group.kind, DockItemKind::group);
    ASSERT_EQ(group.groupMembers().size(), 2U);
    EXPECT_EQ(group.groupMembers()[0].id, mail);
    EXPECT_EQ(group.groupMembers()[1].id, atlas);
    EXPECT_EQ(manager->contentContext(dock).contentRevision, revision + 1);

    app.temp.write("home/Documents/report.txt", "r");
    const Path report = app.temp.path() / "home/Documents/report.txt";
    // The pointer first leaves the dock, so the drag from the other application begins away from
    // the bar.
    input.moveTo({300, 500});
    input.dragFromOutside({platform::PasteboardItem::url(Url::fileURL(report.native()))}, 812);
    input.moveTo(at(group.id, true));
    EXPECT_EQ(panel().barView().dropKind, DropKind::intoGroup);
    input.up();
    app.time.advance(0.5);
    // The file is appended after the two applications, at index 2, and the group stays at index 0.
    ASSERT_EQ(layout().items.at(0).groupMembers().size(), 3U);
    EXPECT_EQ(layout().items.at(0).groupMembers()[2].path, report.native());
}

TEST_F(DockDrops, FilesFromAnotherApplicationJoinTheListOrGoToTheTrash) {
    app.temp.write("home/Documents/report.txt", "r");
    app.temp.write("home/Documents/notes.txt", "n");
    const Path report = app.temp.path() / "home/Documents/report.txt";
    const Path notes = app.temp.path() / "home/Documents/notes.txt";
    const Uuid atlas = layout().items.at(1).id;
    const Uuid trash = layout().items.at(2).id;

    input.moveTo({300, 500});
    input.dragFromOutside({platform::PasteboardItem::url(Url::fileURL(report.native()))}, 812);
    // Just inside the start of Atlas means the gap between Mail and Atlas, so the file lands at
    // index 1 and Atlas moves to 2.
    input.moveTo(at(atlas, false));
    input.up();
    app.time.advance(0.5);
    ASSERT_EQ(layout().items.size(), 4U);
    EXPECT_EQ(layout().items.at(1).path, report.native());

    std::vector<Url> trashed;
    // Stands in for the real mover: it notes the files it was given and answers one failure text,
    // so nothing on disk is touched and the notice for a partial failure can be checked.
    manager->trashMover = [&](const std::vector<Url> &files) {
        trashed = files;
        return std::vector<std::string>{"notes.txt: Permission denied"};
    };
    input.moveTo({300, 500});
    input.dragFromOutside({platform::PasteboardItem::url(Url::fileURL(notes.native()))}, 812);
    input.moveTo(at(trash, true));
    EXPECT_EQ(panel().barView().dropKind, DropKind::trash);
    input.up();
    app.time.advance(0.5);
    EXPECT_EQ(trashed, std::vector<Url>{Url::fileURL(notes.native())});
    ASSERT_FALSE(noticeTexts().empty());
    EXPECT_EQ(noticeTexts().back(),
              "Not everything could be moved to the Trash. Check in Finder whether you may change "
              "these files. (macOS says: notes.txt: Permission denied)");
    // Still the four items from the first drop: a file dropped on Trash does not join the list.
    EXPECT_EQ(layout().items.size(), 4U);
}

// Files brought in by another application onto a folder tile move into the folder; the tile is
// busy until they are there, and the summary is flashed at the dock and spoken.
TEST_F(DockDrops, FilesDroppedOnAFolderTileMoveIntoTheFolder) {
    const Path inbox = app.temp.folder("home/Inbox");
    const Path report = app.temp.write("home/Documents/report.txt", "r");
    const Path notes = app.temp.write("home/Documents/notes.txt", "n");
    const DockItem folder{
        .id = Uuid::random(), .kind = DockItemKind::folder, .path = inbox.native()};
    // The folder is appended after Trash as the fourth tile. Its identifier is chosen beforehand,
    // so the test can find the tile later.
    ASSERT_TRUE(manager->change(manager->contentContext(dock), dock,
                                [&](DockLayout &list) { list.items.push_back(folder); }));
    app.time.advance(0.5);

    input.moveTo({300, 500});
    input.dragFromOutside({platform::PasteboardItem::url(Url::fileURL(report.native())),
                           platform::PasteboardItem::url(Url::fileURL(notes.native()))},
                          812);
    input.moveTo(at(folder.id, true));
    EXPECT_EQ(panel().barView().dropKind, DropKind::intoFolder);
    input.up();
    // Checked before any time passes, while the move is still pending; half a second later the set
    // must be empty again.
    EXPECT_EQ(panel().barView().busyIdentities.size(), 1U);
    input.moveTo({300, 500}); // the tile's own label goes with the pointer
    app.time.advance(0.5);
    EXPECT_TRUE(std::filesystem::exists(inbox / "report.txt"));
    EXPECT_TRUE(std::filesystem::exists(inbox / "notes.txt"));
    EXPECT_FALSE(std::filesystem::exists(report));
    EXPECT_TRUE(panel().barView().busyIdentities.empty());
    EXPECT_EQ(panel().labelText(), "2 items moved to “Inbox”.");
    EXPECT_EQ(manager->lastAnnouncement(), "2 items moved to “Inbox”.");
}

TEST_F(DockDrops, FilesDroppedOnAShelfTileShowTheirCountAtOnce) {
    const Path report = app.temp.write("home/Documents/report.txt", "r");
    const Path notes = app.temp.write("home/Documents/notes.txt", "n");
    const DockItem shelf = DockItem::widgetItem(DockWidget::shelf);
    ASSERT_TRUE(manager->change(manager->contentContext(dock), dock,
                                [&](DockLayout &list) { list.items.push_back(shelf); }));
    app.time.advance(0.5);
    // Searches the tiles on each call, so every check reads the face the bar holds at that moment.
    const auto shelfTile = [&]() -> const Tile & {
        for (const Tile &tile : panel().barView().tiles) {
            if (tile.source.itemID() != nullptr && *tile.source.itemID() == shelf.id) {
                return tile;
            }
        }
        // A reference has to be returned, so a missing tile can only end the test by an exception.
        throw std::logic_error("no shelf tile");
    };
    EXPECT_EQ(shelfTile().widgetFace->symbol, "tray");
    // Compared again after the drop to show that the count was written onto the existing tile
    // without a rebuild.
    const int rebuilds = manager->counters().rebuilds;

    input.moveTo({300, 500});
    input.dragFromOutside({platform::PasteboardItem::url(Url::fileURL(report.native())),
                           platform::PasteboardItem::url(Url::fileURL(notes.native()))},
                          812);
    input.moveTo(at(shelf.id, true));
    input.up();
    // No time is advanced between the release and these checks, so work put off until later would
    // fail them.
    EXPECT_EQ(shelfTile().widgetFace->value, "2") << "in place, at once";
    EXPECT_EQ(shelfTile().widgetFace->spoken, "2 items on the shelf");
    EXPECT_EQ(manager->counters().rebuilds, rebuilds);
    // Decodes the file itself rather than asking the manager, which shows that the entries were
    // already written, under the identifier of this shelf item.
    const ShelfContents kept = ShelfContents::decode(platform::contentsOf(folder() / "shelf.json"));
    ASSERT_EQ(kept.entries(shelf.id).size(), 2u);
    EXPECT_EQ(kept.entries(shelf.id).front().path, report.native());
    EXPECT_TRUE(std::filesystem::exists(report)) << "nothing is moved or copied";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
