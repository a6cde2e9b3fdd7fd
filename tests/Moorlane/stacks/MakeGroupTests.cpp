// Applications dropped onto an application tile become a group in its place: the computation per
// seed and per incoming, member order and IDs, leaves, the limits, extras pinned ahead of a
// running application's group, the name by category, and the feature's refusals and notices.
#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Change = StacksFeature::GroupChange;

class MakeGroup : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        stacks = manager->stacks();
    }
    ContentContext here() const { return *manager->shownContent(dock); }
    const DockLayout &list() const { return manager->settings->layout(here()); }
    void show(std::vector<DockItem> items) {
        ASSERT_TRUE(manager->change(here(), dock,
                                    [&](DockLayout &layout) { layout.items = std::move(items); }));
        app.time.runUntilIdle();
    }
    static DockItem application(const std::string &name) {
        return DockItem::app("/opt/" + name + ".app", "com.example." + name);
    }
    GroupIncoming moved(const DockItem &item, bool copy = false,
                        std::optional<Uuid> group = std::nullopt) const {
        return {GroupIncoming::Payload{
            {.dockID = dock, .itemID = item.id, .groupID = group, .source = here()}, copy}};
    }
    static GroupSeed on(const DockItem &item) { return {GroupSeed::Item{item.id}}; }
    // The computation on a copy of the settings; `after` holds the copy.
    Change compute(const GroupSeed &seed, const GroupIncoming &incoming) {
        after = manager->settings.value();
        pinned.clear();
        return StacksFeature::makeGroup(after, seed, incoming, here(), pinned, rejection);
    }
    const DockLayout &computed() const { return after.layout(dock); }
    // The list of the first shared tab in the computed settings.
    const DockLayout &firstTab() const { return after.sharedTabs.tabs.front().layout; }
    static std::vector<std::string> paths(const std::vector<DockItem> &items) {
        std::vector<std::string> out;
        for (const DockItem &item : items) {
            out.push_back(item.path.value_or(item.name.value_or("?")));
        }
        return out;
    }

    Uuid dock;
    std::shared_ptr<StacksFeature> stacks;
    DockSettings after;
    std::vector<DockItem> pinned;
    std::exception_ptr rejection;
};

TEST_F(MakeGroup, TwoTilesOfOneListBecomeAGroupInTheirOrderKeepingTheirIDs) {
    const DockItem mail = application("Mail"), notes = application("Notes"),
                   maps = application("Maps");
    show({mail, notes, maps});
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy);
        // Maps dropped onto Mail: the group stands where Mail stood, Mail first; a copy from
        // the same list moves all the same.
        const Change change = compute(on(mail), moved(maps, copy));
        ASSERT_EQ(change.kind, Change::Kind::created);
        ASSERT_EQ(computed().items.size(), 2u);
        const DockItem &group = computed().items[0];
        EXPECT_EQ(group.id, *change.groupID);
        EXPECT_EQ(group.name, "Folder");
        EXPECT_EQ(paths(group.groupMembers()),
                  (std::vector<std::string>{"/opt/Mail.app", "/opt/Maps.app"}));
        EXPECT_EQ(group.groupMembers()[0].id, mail.id);
        EXPECT_EQ(group.groupMembers()[1].id, maps.id);
        EXPECT_EQ(computed().items[1].id, notes.id);
    }
    // Mail dropped onto Maps: Mail, left of Maps, stays first.
    ASSERT_EQ(compute(on(maps), moved(mail)).kind, Change::Kind::created);
    EXPECT_EQ(paths(computed().items[1].groupMembers()),
              (std::vector<std::string>{"/opt/Mail.app", "/opt/Maps.app"}));

    // What cannot join: the tile itself, a folder, a link; a target that is no application.
    const DockItem folder{.id = Uuid::random(), .kind = DockItemKind::folder, .path = "/tmp"};
    const DockItem link = DockItem::link(Url::parse("https://example.com").value());
    show({mail, folder, link, DockItem::group("Tools", {notes})});
    const DockSettings unchanged = manager->settings.value();
    for (const auto &[seed, incoming] : std::vector<std::pair<GroupSeed, GroupIncoming>>{
             {on(mail), moved(mail)},
             {on(mail), moved(folder)},
             {on(mail), moved(link)},
             {on(folder), moved(mail)},
             {on(list().items[3]), moved(mail)},
             {GroupSeed{GroupSeed::Item{Uuid::random()}}, moved(mail)},
             {on(mail), moved(DockItem::app("/opt/Gone.app"))}}) {
        EXPECT_EQ(compute(seed, incoming), Change::gone());
        EXPECT_EQ(after, unchanged);
    }
}

TEST_F(MakeGroup, MovedTilesLeaveTheirListOrGroupAndCopiesStay) {
    addSharedTabsOnStrip({"Work"});
    const DockItem notes = application("Notes");
    show({notes});
    const GroupIncoming fromFirst = moved(notes);
    const GroupIncoming copiedFromFirst = moved(notes, true);
    ASSERT_EQ(here().tabID, manager->settings->sharedTabs.tabs.front().id);
    const Uuid work = manager->settings->sharedTabs.tabs.back().id;
    ASSERT_EQ(manager->requestTabSelection(work, dock), DockManager::TabSelectionRequest::selected);
    app.time.runUntilIdle();
    const DockItem mail = application("Mail");
    const DockItem maps = application("Maps");
    show({mail, DockItem::group("Other", {maps, application("Atlas")})});

    // From another list: a move takes the tile there, a copy leaves it; the member is new.
    ASSERT_EQ(compute(on(mail), fromFirst).kind, Change::Kind::created);
    EXPECT_TRUE(firstTab().items.empty());
    EXPECT_NE(computed().items[0].groupMembers()[1].id, notes.id);
    ASSERT_EQ(compute(on(mail), copiedFromFirst).kind, Change::Kind::created);
    EXPECT_EQ(firstTab().items.size(), 1u);

    // A member of another group of this list leaves that group.
    ASSERT_EQ(compute(on(mail), moved(maps, false, list().items[1].id)).kind,
              Change::Kind::created);
    EXPECT_EQ(paths(computed().items[0].groupMembers()),
              (std::vector<std::string>{"/opt/Mail.app", "/opt/Maps.app"}));
    EXPECT_EQ(paths(computed().items[1].groupMembers()),
              std::vector<std::string>{"/opt/Atlas.app"});
}

TEST_F(MakeGroup, TheLimitsOfGroupsAndListsAndAMemberCountedOnce) {
    const DockItem mail = application("Mail");
    std::vector<DockItem> many;
    for (int i = 0; i < 64; ++i) {
        many.push_back(application("App" + std::to_string(i)));
    }
    show({mail});
    // 65 members would be too many: the 64 that were to join are told.
    EXPECT_EQ(compute(on(mail), {GroupIncoming::Apps{many}}), Change::groupFull(64));
    many.pop_back();
    EXPECT_EQ(compute(on(mail), {GroupIncoming::Apps{many}}).kind, Change::Kind::created);

    // 599 members in groups: a member moved out of one of them onto an application makes 600.
    std::vector<DockItem> items{mail};
    for (int g = 0; g < 10; ++g) {
        std::vector<DockItem> members;
        for (int m = 0; m < (g == 9 ? 59 : 60); ++m) {
            members.push_back(application("G" + std::to_string(g) + "M" + std::to_string(m)));
        }
        items.push_back(DockItem::group("G" + std::to_string(g), members));
    }
    show(items);
    ASSERT_EQ(list().memberCount(), 599u);
    const DockItem &last = list().items.back();
    EXPECT_EQ(compute(on(mail), moved(last.groupMembers()[0], false, last.id)).kind,
              Change::Kind::created);
    EXPECT_EQ(computed().memberCount(), 600u);
    // From outside the groups the same drop would make 601.
    EXPECT_EQ(compute(on(mail), {GroupIncoming::Apps{{application("Outsider")}}}),
              Change::groupFull(1));
}

TEST_F(MakeGroup, ARunningApplicationsGroupStandsInTheBarsOrderWithThoseBeforeItPinned) {
    const DockItem mail = application("Mail");
    show({mail});
    const DockItem atlas = application("Atlas"), clock = application("Clock"),
                   radio = application("Radio");
    const GroupSeed running{GroupSeed::Running{radio, 1, {atlas, clock, mail, atlas}}};
    const Change change = compute(running, {GroupIncoming::Apps{{application("Notes")}}});
    ASSERT_EQ(change.kind, Change::Kind::created);
    // Mail is kept already and Atlas once: two extras, then the group.
    EXPECT_EQ(paths(pinned), (std::vector<std::string>{"/opt/Atlas.app", "/opt/Clock.app"}));
    EXPECT_EQ(paths(computed().items), (std::vector<std::string>{"/opt/Mail.app", "/opt/Atlas.app",
                                                                 "/opt/Clock.app", "Folder"}));
    EXPECT_EQ(paths(computed().items[3].groupMembers()),
              (std::vector<std::string>{"/opt/Radio.app", "/opt/Notes.app"}));

    // Near the list's limit the extras are left out quietly; at it the list is full.
    std::vector<DockItem> items;
    for (int i = 0; i < 298; ++i) {
        items.push_back(application("Kept" + std::to_string(i)));
    }
    show(items);
    ASSERT_EQ(compute(running, {GroupIncoming::Apps{{application("Notes")}}}).kind,
              Change::Kind::created);
    EXPECT_TRUE(pinned.empty());
    EXPECT_EQ(computed().items.size(), 299u);
    items.push_back(application("Kept298"));
    items.push_back(application("Kept299"));
    show(items);
    const DockSettings unchanged = manager->settings.value();
    EXPECT_EQ(compute(running, {GroupIncoming::Apps{{application("Notes")}}}), Change::listFull());
    EXPECT_EQ(after, unchanged);
}

TEST_F(MakeGroup, TheGroupIsNamedByTheFirstCategoryDeclared) {
    const auto bundle = [&](const std::string &name, const std::string &category) {
        const std::string plist =
            "<plist version=\"1.0\"><dict><key>CFBundlePackageType</key><string>APPL</string>" +
            (category.empty()
                 ? std::string()
                 : "<key>LSApplicationCategoryType</key><string>" + category + "</string>") +
            "</dict></plist>";
        return DockItem::app(app.temp.write("Apps/" + name + ".app/Contents/Info.plist", plist)
                                 .parent_path()
                                 .parent_path()
                                 .native());
    };
    const DockItem plain = bundle("Plain", "");
    const DockItem odd = bundle("Odd", "public.app-category.unheard-of");
    const DockItem writer = bundle("Writer", "public.app-category.productivity");
    show({plain});
    ASSERT_EQ(compute(on(plain), {GroupIncoming::Apps{{odd, writer}}}).kind, Change::Kind::created);
    EXPECT_EQ(computed().items[0].name, "Productivity");
    EXPECT_EQ(StacksFeature::categoryName(odd), std::nullopt);
    EXPECT_EQ(StacksFeature::categoryName(DockItem{.kind = DockItemKind::file, .path = "/tmp"}),
              std::nullopt);
}

TEST_F(MakeGroup, TheFeatureAppliesOnceAndTellsEveryRefusal) {
    const DockItem mail = application("Mail"), maps = application("Maps");
    show({mail, maps});
    const DockSettings before = manager->settings.value();
    const std::size_t notices = noticeTexts().size();

    // Without a list, or with one changed since: told, nothing changes.
    EXPECT_EQ(stacks->makeGroup(on(mail), moved(maps), dock, std::nullopt),
              GroupOutcome::refused());
    ContentContext stale = here();
    stale.contentRevision += 1;
    EXPECT_EQ(stacks->makeGroup(on(mail), moved(maps), dock, stale), GroupOutcome::refused());
    EXPECT_EQ(noticeTexts().size(), notices + 2);
    // Nothing that can join: no word, and the bar inserts as usual.
    EXPECT_EQ(stacks->makeGroup(on(mail), moved(mail), dock, here()), GroupOutcome::gone());
    EXPECT_EQ(noticeTexts().size(), notices + 2);
    EXPECT_EQ(manager->settings.value(), before);

    // Made: one change, no pin notice.
    const GroupOutcome made = stacks->makeGroup(on(mail), moved(maps), dock, here());
    ASSERT_EQ(made.kind, GroupOutcome::Kind::created);
    ASSERT_EQ(list().items.size(), 1u);
    EXPECT_EQ(list().items[0].id, *made.groupID);
    EXPECT_FALSE(stacks->pinNotice());

    // A running application's group that pins another: the notice names it, and undo takes
    // the whole change back.
    show({mail});
    const DockSettings unpinned = manager->settings.value();
    const GroupSeed running{GroupSeed::Running{application("Radio"), 1, {application("Atlas")}}};
    ASSERT_EQ(
        stacks->makeGroup(running, {GroupIncoming::Apps{{application("Notes")}}}, dock, here())
            .kind,
        GroupOutcome::Kind::created);
    ASSERT_TRUE(stacks->pinNotice());
    EXPECT_EQ(stacks->pinNotice()->text, "To keep the order, Atlas was also pinned.");
    EXPECT_TRUE(stacks->undoPinNotice());
    EXPECT_EQ(manager->settings.value(), unpinned);

    // Full group and full list are told with their counts.
    std::vector<DockItem> many;
    for (int i = 0; i < 64; ++i) {
        many.push_back(application("App" + std::to_string(i)));
    }
    EXPECT_EQ(stacks->makeGroup(on(mail), {GroupIncoming::Apps{many}}, dock, here()),
              GroupOutcome::refused());
    EXPECT_EQ(noticeTexts().back(),
              "A group holds at most 64 items. Not added, because the group is full: 64.");
    std::vector<DockItem> full;
    for (int i = 0; i < 300; ++i) {
        full.push_back(application("Kept" + std::to_string(i)));
    }
    show(full);
    EXPECT_EQ(
        stacks->makeGroup(running, {GroupIncoming::Apps{{application("Notes")}}}, dock, here()),
        GroupOutcome::refused());
    EXPECT_EQ(noticeTexts().back(), "A dock list holds at most 300 items. Not added, because the "
                                    "list is full: 1. Remove items you no longer need first.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
