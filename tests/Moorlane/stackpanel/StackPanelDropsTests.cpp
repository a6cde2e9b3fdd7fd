// Dragging out of the stack panel and dropping into it: what each entry's drag carries and
// offers, a member pulled out of its group only when released nowhere, reordering and joining a
// group panel, the dock's own payload taken only from this process, and files going into the
// folder shown or the folder entry under the pointer.
#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/stackpanel/StackCell.h"
#include "Moorlane/stackpanel/StackPanelController.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "Moorlane/support/AppEnvironment.h"
#include "platform/sim/SimulatedPasteboards.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::DragOperation;
using platform::PasteboardItem;

// Runs a StackPanelController inside a started manager and calls its drag methods directly,
// without a real mouse drag. Each test puts an item into the dock's shown list, opens it, and
// works with copies of the panel's cells. A drag going out passes through pasteboardWriter,
// setDraggedCell, sourceOperationMask and dragEnded; one coming in passes through validateDrop and
// then acceptDrop. Group changes are read back from the settings at once, while files put into
// folders appear on disk only after the simulated queue has run.
class StackPanelDrops : public testing::ManagerFixture {
  protected:
    // The current environment is static state shared by the process, so it is set before the
    // manager starts and set again in TearDown for whichever test runs next.
    void SetUp() override {
        AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted());
        dock = startOnSharedTabs();
        panel = manager->stacks()->panel;
    }
    void TearDown() override { AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted()); }
    // Appends to the list the dock shows now, through the manager rather than straight into the
    // settings. The returned item is the caller's copy: its ID finds the stored one later, but its
    // contents do not follow changes to the list.
    DockItem add(DockItem item) {
        EXPECT_TRUE(manager->change(manager->shownContent(dock), dock,
                                    [&](DockLayout &layout) { layout.items.push_back(item); }));
        app.time.runUntilIdle();
        return item;
    }
    void open(const DockItem &item) {
        panel->open(item, dock, StackFocus::pointer, nullptr);
        app.time.runUntilIdle();
    }
    // The ID must belong to a top-level item of the dock's list, because the optional index is
    // dereferenced unchecked. Call this again after a change instead of keeping the reference.
    const DockItem &shown(const Uuid &id) const {
        const DockLayout &list = manager->settings->layout(dock);
        return list.items.at(*list.index(id));
    }
    // Keeps the order of the members, so a reorder can be checked by comparing plain vectors.
    std::vector<Uuid> memberIDs(const Uuid &group) const {
        std::vector<Uuid> ids;
        for (const DockItem &member : shown(group).groupMembers()) {
            ids.push_back(member.id);
        }
        return ids;
    }

    Uuid dock;
    std::shared_ptr<StackPanelController> panel;
    platform::sim::SimulatedPasteboard board{app.desktop->log(), 400};
};

TEST_F(StackPanelDrops, WritersAndMasksPerRoleInsideAndOutsideTheApplication) {
    const Path stack = app.temp.folder("Stack");
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the folder is opened.
    std::ofstream(stack / "a.txt") << "a";
    const DockItem folder = add({.id = Uuid::random(),
                                 .kind = DockItemKind::folder,
                                 .path = stack.native(),
                                 .stackStyle = StackStyle::grid});
    open(folder);
    // A fatal check, since the next line indexes the first cell.
    ASSERT_EQ(panel->cells().size(), 1u);
    const StackCell entry = panel->cells()[0];
    EXPECT_EQ(panel->pasteboardWriter(entry),
              PasteboardItem::url(Url::fileURL((stack / "a.txt").native())));
    // The URL is all that a folder entry has to offer: the same cell without one gets no writer,
    // and neither does the Finder cell.
    StackCell nowhere = entry;
    nowhere.url.reset();
    EXPECT_EQ(panel->pasteboardWriter(nowhere), std::nullopt);
    EXPECT_EQ(panel->pasteboardWriter({.role = StackCell::Role::finder(3)}), std::nullopt);

    // Nothing is offered before a drag begins.
    EXPECT_EQ(panel->sourceOperationMask(true), DragOperation::none);
    // This is where the drag begins for the panel: the manager's drag depth becomes 1, and
    // dragEnded brings it back to 0.
    panel->setDraggedCell(entry);
    EXPECT_EQ(manager->internalDragDepth(), 1);
    EXPECT_EQ(panel->sourceOperationMask(true), DragOperation::copy | DragOperation::link);
    // Outside the application, generic and move are offered on top of the copy and link allowed
    // inside it.
    EXPECT_EQ(panel->sourceOperationMask(false), DragOperation::copy | DragOperation::link |
                                                     DragOperation::generic | DragOperation::move);
    RuntimeFacts sandboxed;
    sandboxed.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    // The sandbox takes away the whole offer to other applications but leaves the one inside
    // unchanged. The mask follows the manager's published environment at the time of the call,
    // even in the middle of a drag.
    manager->publishedEnvironment.set(RuntimeEnvironment(sandboxed));
    EXPECT_EQ(panel->sourceOperationMask(false), DragOperation::none);
    EXPECT_EQ(panel->sourceOperationMask(true), DragOperation::copy | DragOperation::link);

    // Taken elsewhere, the entry closes the panel; released over the panel it stays.
    const Rect frame = panel->panel().window().frame();
    // The centre of the window frame counts as over the panel, so the drag ends there without
    // dismissing it, although the operation is a copy.
    panel->dragEnded({frame.midX(), frame.midY()}, DragOperation::copy, false);
    EXPECT_EQ(manager->internalDragDepth(), 0);
    EXPECT_TRUE(panel->isShown());
    panel->setDraggedCell(entry);
    // 300 past both maxX and maxY lies outside the frame on either axis, so the same copy now
    // closes the panel.
    panel->dragEnded({frame.maxX() + 300, frame.maxY() + 300}, DragOperation::copy, false);
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(panel->lastDismissReason(), StackDismissReason::dragEnded);
}

TEST_F(StackPanelDrops, AMemberLeavesItsGroupOnlyWhenReleasedNowhere) {
    const DockItem mail = DockItem::app("/opt/Mail.app", "com.example.mail");
    const DockItem maps = DockItem::app("/opt/Maps.app", "com.example.maps");
    const DockItem group = add(DockItem::group("Tools", {mail, maps}));
    open(group);
    ASSERT_EQ(panel->cells().size(), 2u);
    const StackCell member = panel->cells()[0];
    const auto written = panel->pasteboardWriter(member);
    ASSERT_TRUE(written);
    // The span points into the bytes held by written, which therefore has to outlive the decoding.
    const auto payload = DragPayload::fromData(
        std::span<const std::uint8_t>(written->data.at(std::string(DragPayload::pasteboardType))));
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->itemID, mail.id);
    EXPECT_EQ(payload->groupID, group.id);
    // The source pins the list as it stood when the payload was made. StacksFeature::draggedItem
    // designates nothing once that list has changed.
    EXPECT_EQ(payload->source, manager->shownContent(dock));
    panel->setDraggedCell(member);
    // With nothing offered outside, no other application can take the member, so a release there
    // ends with the operation none.
    EXPECT_EQ(panel->sourceOperationMask(false), DragOperation::none);
    EXPECT_EQ(panel->sourceOperationMask(true), DragOperation::copy | DragOperation::move);

    // Cancelled, taken by something, over the panel, or near a dock: it stays.
    const Rect frame = panel->panel().window().frame();
    const Rect bar = manager->controller(dock)->panel()->frame();
    const Point far{frame.maxX() + 200, frame.maxY() + 300};
    // Each row differs in one condition from the release after the loop that does remove the
    // member: far away, operation none, not cancelled. The last row shows that 30 beyond the bar's
    // edge still counts as near the dock.
    const struct {
        Point at;
        unsigned operation;
        bool cancelled;
    } stays[] = {{far, DragOperation::none, true},
                 {far, DragOperation::move, false},
                 {{frame.midX(), frame.midY()}, DragOperation::none, false},
                 {{bar.midX(), bar.maxY() + 30}, DragOperation::none, false}};
    for (const auto &release : stays) {
        // dragEnded finishes the drag, so the cell has to be set again for each release.
        panel->setDraggedCell(member);
        panel->dragEnded(release.at, release.operation, release.cancelled);
        EXPECT_EQ(memberIDs(group.id).size(), 2u);
    }
    panel->setDraggedCell(member);
    panel->dragEnded(far, DragOperation::none, false);
    // Mail is gone and Maps is left. The queue is not run in between, so the removal must be
    // complete when dragEnded returns.
    EXPECT_EQ(memberIDs(group.id), std::vector<Uuid>{maps.id});
}

TEST_F(StackPanelDrops, AGroupPanelReordersTakesTilesAndFilesAndOnlyItsOwnPayload) {
    const DockItem mail = DockItem::app("/opt/Mail.app", "com.example.mail");
    const DockItem maps = DockItem::app("/opt/Maps.app", "com.example.maps");
    const DockItem notes = add(DockItem::app("/opt/Notes.app", "com.example.notes"));
    const DockItem group = add(DockItem::group("Tools", {mail, maps}));
    open(group);
    // Taken after both items are added, because a further change to the list would make this
    // context stale.
    const ContentContext here = *manager->shownContent(dock);
    const DragPayload own{.dockID = dock, .itemID = maps.id, .groupID = group.id, .source = here};
    // Written once for the four calls that follow. The second argument of validateDrop and
    // acceptDrop tells whether the drag comes from this process; the bytes stay the same.
    board.writeAs(400, {*own.pasteboardItem()});

    // A member of this group only moves, at the gap.
    EXPECT_EQ(panel->validateDrop(board, true, nullptr, 0, DragOperation::copy),
              StackPanelController::DropAnswer{});
    // No cell is under the pointer and the gap is 0, before the first member. The answer is a
    // move, not into a cell, at the gap; with copy alone in the mask a reorder is refused, as
    // checked above.
    EXPECT_EQ(panel->validateDrop(board, true, nullptr, 0, DragOperation::every),
              (StackPanelController::DropAnswer{DragOperation::move, false, true}));
    // The same bytes from another process are no payload, and carry no files.
    EXPECT_EQ(panel->validateDrop(board, false, nullptr, 0, DragOperation::every),
              StackPanelController::DropAnswer{});
    EXPECT_TRUE(panel->acceptDrop(board, true, nullptr, 0, DragOperation::every));
    // Mail, Maps becomes Maps, Mail: the dragged member goes in at gap 0 and leaves its old place,
    // so there are still two.
    EXPECT_EQ(memberIDs(group.id), (std::vector<Uuid>{maps.id, mail.id}));

    // A dock tile is copied when the source does not allow a move, and joins at the gap.
    const DragPayload tile{
        .dockID = dock, .itemID = notes.id, .source = *manager->shownContent(dock)};
    // The tile's source was asked for anew, since the reorder has changed the list after here was
    // taken.
    board.writeAs(400, {*tile.pasteboardItem()});
    EXPECT_EQ(panel->validateDrop(board, true, nullptr, 1, DragOperation::copy).operation,
              DragOperation::copy);
    EXPECT_TRUE(panel->acceptDrop(board, true, nullptr, 1, DragOperation::copy));
    ASSERT_EQ(shown(group.id).groupMembers().size(), 3u);
    // Gap 1 lies between Maps and Mail, so the order is now Maps, Notes, Mail. The new member is
    // recognised by its path, and the next line finds the original tile still in the dock because
    // this was a copy.
    EXPECT_EQ(shown(group.id).groupMembers()[1].path, "/opt/Notes.app");
    EXPECT_TRUE(manager->settings->layout(dock).index(notes.id));

    // Files join as members, copied when the source allows it, else generic, else linked.
    const Path file = app.temp.write("Docs/report.txt", "r");
    board.writeAs(812, {PasteboardItem::url(Url::fileURL(file.native()))});
    // The first of copy, generic and link that the mask contains wins. A mask with move alone
    // gives none, because joining a group never takes the file from its folder.
    for (const auto &[mask, expected] : std::vector<std::pair<unsigned, unsigned>>{
             {DragOperation::every, DragOperation::copy},
             {DragOperation::generic | DragOperation::link, DragOperation::generic},
             {DragOperation::link, DragOperation::link},
             {DragOperation::move, DragOperation::none}}) {
        EXPECT_EQ(panel->validateDrop(board, false, nullptr, 0, mask).operation, expected);
    }
    EXPECT_TRUE(panel->acceptDrop(board, false, nullptr, 0, DragOperation::every));
    // Gap 0 puts the file before the three members already there.
    EXPECT_EQ(shown(group.id).groupMembers()[0].path, file.native());
}

TEST_F(StackPanelDrops, FilesGoIntoTheFolderShownOrTheFolderEntryUnderThePointer) {
    const Path stack = app.temp.folder("Stack");
    std::filesystem::create_directories(stack / "Inner");
    std::ofstream(stack / "b.txt") << "b";
    const DockItem folder = add({.id = Uuid::random(),
                                 .kind = DockItemKind::folder,
                                 .path = stack.native(),
                                 .stackStyle = StackStyle::grid});
    open(folder);
    ASSERT_EQ(panel->cells().size(), 2u);
    // Returns a copy, so the cell stays usable when the panel's cells are rebuilt after a drop. A
    // missing title records a failure and yields a default cell, and the test runs on.
    const auto cellNamed = [&](const std::string &title) {
        for (const StackCell &cell : panel->cells()) {
            if (cell.title == title) {
                return cell;
            }
        }
        ADD_FAILURE() << title;
        return StackCell{};
    };
    const StackCell inner = cellNamed("Inner");
    const StackCell plain = cellNamed("b.txt");
    const Path one = app.temp.write("Elsewhere/one.txt", "1");
    const Path two = app.temp.write("Elsewhere/two.txt", "2");

    board.writeAs(812, {PasteboardItem::url(Url::fileURL(one.native()))});
    const auto intoInner = panel->validateDrop(board, false, &inner, 0, DragOperation::every);
    EXPECT_NE(intoInner.operation, DragOperation::none);
    EXPECT_TRUE(intoInner.intoCell);
    EXPECT_FALSE(intoInner.atGap);
    // A plain file cannot take a drop, so the same drag over it is answered for the folder shown
    // instead.
    EXPECT_FALSE(panel->validateDrop(board, false, &plain, 0, DragOperation::every).intoCell);
    EXPECT_TRUE(panel->acceptDrop(board, false, &inner, 0, DragOperation::every));
    // acceptDrop only starts the file work; the file is in its new place once the queue has run.
    app.time.runUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(stack / "Inner" / "one.txt"));

    board.writeAs(812, {PasteboardItem::url(Url::fileURL(two.native()))});
    EXPECT_TRUE(panel->acceptDrop(board, false, &plain, 0, DragOperation::every));
    app.time.runUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(stack / "two.txt"));

    // A dock item without files is refused here.
    board.writeAs(400, {*DragPayload{.dockID = dock, .itemID = folder.id}.pasteboardItem()});
    // A group panel takes a dock tile as a member, but a folder panel shows what is on disk.
    // Neither the local origin nor the full mask changes the refusal.
    EXPECT_EQ(panel->validateDrop(board, true, nullptr, 0, DragOperation::every),
              StackPanelController::DropAnswer{});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
