// Tiles and files joining groups: moved or copied within a list and from another one, refused
// for what cannot be a member, duplicates, full groups told with their count, files kept in drop
// order, and a new empty group handed to the editor only while its list shows.
#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/stacks/StackEditorRequest.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class GroupAdditions : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        stacks = manager->stacks();
        manager->settingsWindowPresenter = [this](const Uuid &id) { settingsWindow.push_back(id); };
        // Nothing pending from another test.
        StackEditorRequest::shared().take(dock);
    }
    ContentContext here() const { return *manager->shownContent(dock); }
    const DockLayout &list() const { return manager->settings->layout(here()); }
    void show(std::vector<DockItem> items) {
        ASSERT_TRUE(manager->change(here(), dock,
                                    [&](DockLayout &layout) { layout.items = std::move(items); }));
        app.time.runUntilIdle();
    }
    const DockItem &top(const Uuid &id) const { return list().items.at(*list().index(id)); }
    DragPayload dragOf(const DockItem &item, std::optional<Uuid> group = std::nullopt) const {
        return {.dockID = dock, .itemID = item.id, .groupID = group, .source = here()};
    }
    std::vector<std::string> memberPaths(const Uuid &group) const {
        std::vector<std::string> paths;
        for (const DockItem &member : top(group).groupMembers()) {
            paths.push_back(member.path.value_or(""));
        }
        return paths;
    }
    Path file(const std::string &name) {
        const Path path = app.temp.path() / name;
        std::ofstream(path) << "x";
        return path;
    }

    Uuid dock;
    std::shared_ptr<StacksFeature> stacks;
    std::vector<Uuid> settingsWindow;
};

TEST_F(GroupAdditions, ATileMovesOrCopiesIntoAGroupOfItsList) {
    const DockItem mail = DockItem::app("/opt/Mail.app", "com.example.mail");
    const DockItem notes = DockItem::app("/opt/Notes.app", "com.example.notes");
    const DockItem atlas = DockItem::app("/opt/Atlas.app", "com.example.atlas");
    const DockItem tools = DockItem::group("Tools", {atlas});
    const DockItem other = DockItem::group("Other", {DockItem::app("/opt/Maps.app")});
    show({mail, notes, tools, other, DockItem::separator()});

    // Moved: into the group with a new ID, and off the top level, in one change.
    EXPECT_TRUE(stacks->add(dragOf(notes), tools.id, dock, std::nullopt, here(), false));
    EXPECT_FALSE(list().index(notes.id));
    EXPECT_EQ(memberPaths(tools.id),
              (std::vector<std::string>{"/opt/Atlas.app", "/opt/Notes.app"}));
    EXPECT_NE(top(tools.id).groupMembers()[1].id, notes.id);

    // Copied: the tile stays; copied again, nothing changes and that is a success.
    EXPECT_TRUE(stacks->add(dragOf(mail), tools.id, dock, 0, here(), true));
    EXPECT_TRUE(list().index(mail.id));
    EXPECT_EQ(memberPaths(tools.id).front(), "/opt/Mail.app");
    const DockSettings copied = manager->settings.value();
    EXPECT_TRUE(stacks->add(dragOf(mail), tools.id, dock, std::nullopt, here(), true));
    EXPECT_EQ(manager->settings.value(), copied);
    // Moved while its target is already a member: only the tile goes.
    EXPECT_TRUE(stacks->add(dragOf(mail), tools.id, dock, std::nullopt, here(), false));
    EXPECT_FALSE(list().index(mail.id));
    EXPECT_EQ(memberPaths(tools.id).size(), 3u);

    // A member of another group moves between the groups; onto its own group, nothing.
    const DockItem maps = top(other.id).groupMembers()[0];
    EXPECT_TRUE(stacks->add(dragOf(maps, other.id), tools.id, dock, std::nullopt, here(), false));
    EXPECT_TRUE(top(other.id).groupMembers().empty());
    EXPECT_EQ(memberPaths(tools.id).back(), "/opt/Maps.app");
    const DockSettings before = manager->settings.value();
    const DockItem member = top(tools.id).groupMembers()[0];
    EXPECT_FALSE(stacks->add(dragOf(member, tools.id), tools.id, dock, 0, here(), false));
    // Groups, separators and tiles that are gone never join; no word is said.
    const std::size_t notices = noticeTexts().size();
    const DockItem separator = list().items.back();
    for (const DragPayload &payload :
         {dragOf(separator), dragOf(top(other.id)), dragOf(DockItem::app("/opt/Gone.app"))}) {
        EXPECT_FALSE(stacks->add(payload, tools.id, dock, std::nullopt, here(), false));
    }
    EXPECT_EQ(manager->settings.value(), before);
    EXPECT_EQ(noticeTexts().size(), notices);
    // Without a list the edit is refused with the manager's notice.
    EXPECT_FALSE(stacks->add(dragOf(notes), tools.id, dock, std::nullopt, std::nullopt, false));
    EXPECT_EQ(noticeTexts().size(), notices + 1);
}

TEST_F(GroupAdditions, ATileFromAnotherListLeavesItInTheSameChange) {
    addSharedTabsOnStrip({"Work"});
    const ContentContext first = here();
    const DockItem mail = DockItem::app("/opt/Mail.app", "com.example.mail");
    show({mail});
    const DragPayload drag = dragOf(mail);
    const Uuid work = manager->settings->sharedTabs.tabs.back().id;
    ASSERT_EQ(manager->requestTabSelection(work, dock), DockManager::TabSelectionRequest::selected);
    app.time.runUntilIdle();
    ASSERT_NE(here().tabID, first.tabID);
    const DockItem tools = DockItem::group("Tools", std::vector<DockItem>{});
    show({tools});

    EXPECT_TRUE(stacks->add(drag, tools.id, dock, std::nullopt, here(), false));
    EXPECT_EQ(memberPaths(tools.id), std::vector<std::string>{"/opt/Mail.app"});
    EXPECT_TRUE(manager->settings->layout(manager->following(first).value()).items.empty());

    // A new group in the list no longer shown is made, but not handed to the editor.
    stacks->addGroup(manager->following(first), dock, 0);
    EXPECT_EQ(manager->settings->layout(manager->following(first).value()).items.size(), 1u);
    EXPECT_TRUE(settingsWindow.empty());
    // In the list shown: at the index, without name or members, and handed to the editor.
    stacks->addGroup(here(), dock, 0);
    const DockItem &made = list().items.front();
    EXPECT_EQ(made.kind, DockItemKind::group);
    EXPECT_FALSE(made.name);
    EXPECT_TRUE(made.groupMembers().empty());
    EXPECT_EQ(settingsWindow, std::vector<Uuid>{dock});
    const auto request = StackEditorRequest::shared().take(dock);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->first, made.id);
}

TEST_F(GroupAdditions, AFullGroupSaysHowManyWereNotAddedAndFilesKeepTheirDropOrder) {
    std::vector<DockItem> members;
    for (int i = 0; i < 63; ++i) {
        members.push_back(DockItem::app("/opt/App" + std::to_string(i) + ".app"));
    }
    const DockItem tools = DockItem::group("Tools", members);
    const DockItem mail = DockItem::app("/opt/Mail.app");
    show({tools, mail});
    const std::string full = "A group holds at most 64 items. Not added, because the group is "
                             "full: ";

    // Three files for one place: one joins, two are told.
    EXPECT_TRUE(stacks->add({file("a.txt"), file("b.txt"), file("c.txt")}, tools.id, dock,
                            std::nullopt, here()));
    EXPECT_EQ(top(tools.id).groupMembers().size(), 64u);
    EXPECT_EQ(noticeTexts().back(), full + "2.");
    // A tile finds no room either, and stays where it was.
    EXPECT_FALSE(stacks->add(dragOf(mail), tools.id, dock, std::nullopt, here(), false));
    EXPECT_EQ(noticeTexts().back(), full + "1.");
    EXPECT_TRUE(list().index(mail.id));
    // Files already there count as neither added nor refused.
    EXPECT_TRUE(stacks->add({app.temp.path() / "a.txt"}, tools.id, dock, std::nullopt, here()));

    // Dropped at a place inside the group, files stay in their drop order; a group and an
    // unknown list refuse them.
    const DockItem docs =
        DockItem::group("Docs", {DockItem::app("/opt/One.app"), DockItem::app("/opt/Two.app")});
    show({docs});
    EXPECT_TRUE(stacks->add({file("x.txt"), file("y.txt")}, docs.id, dock, 1, here()));
    EXPECT_EQ(memberPaths(docs.id),
              (std::vector<std::string>{"/opt/One.app", (app.temp.path() / "x.txt").native(),
                                        (app.temp.path() / "y.txt").native(), "/opt/Two.app"}));
    EXPECT_FALSE(stacks->add({file("z.txt")}, docs.id, dock, 1, std::nullopt));
    EXPECT_EQ(memberPaths(docs.id).size(), 4u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
