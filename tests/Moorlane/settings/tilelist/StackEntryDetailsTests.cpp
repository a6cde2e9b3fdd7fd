// The rows as the settings window shows them: group, spacer, folder and sequence rows set by
// their tile, every other row kept; folder and group wording; a group's members as rows with
// missing applications marked; and the model decorating its rows once installed.
#include "Moorlane/settings/tilelist/StackEntryDetails.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/model/EntryDecoration.h"
#include "core/model/DockAction.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Fills the tile field by field for kinds such as folder and file. The fresh id matters, because
// rows are matched to their tiles by id.
DockItem pathItem(DockItemKind kind, std::string path, std::optional<std::string> name = {}) {
    DockItem item;
    item.id = Uuid::random();
    item.kind = kind;
    item.path = std::move(path);
    item.name = std::move(name);
    return item;
}

// Every field gets a marker value that the tile itself would not supply, such as a member count of
// 9, a large spacer size and a missing flag. In the result a surviving marker means the field was
// kept, an empty one that it was cleared, and another value that it was set from the tile.
DockEntry rowOf(const DockItem &item) {
    return DockEntry{.id = item.id,
                     .kind = item.kind,
                     .title = "backend title",
                     .icon = platform::Image::fromBitmap(
                         {.width = 1, .height = 1, .rgbaPremultiplied = {0, 0, 0, 255}}),
                     .isMissing = true,
                     .url = Path("/backend/url"),
                     .isRunning = true,
                     .spacerSize = SpacerSize::large,
                     .detail = "backend detail",
                     .memberCount = 9};
}

// Texts are looked up through the installed platform.
class EntryDetails : public ::testing::Test {
  protected:
    SimulatedApplication app;
};

TEST_F(EntryDetails, EachKindOfTileSetsItsRowByTheTable) {
    DockItem unnamed = DockItem::group(std::nullopt, {});
    DockItem mixed = DockItem::group("Mixed", {DockItem::app("/Applications/A.app"),
                                               DockItem::app("/Applications/B.app"),
                                               pathItem(DockItemKind::folder, "/srv/F")});
    DockItem oneFolder = DockItem::group("One", {pathItem(DockItemKind::folder, "/srv/F")});
    DockItem oneApp = DockItem::group("App", {DockItem::app("/Applications/A.app")});
    DockItem spacer = DockItem::spacer(SpacerSize::small);
    DockItem flexible = DockItem::spacer(SpacerSize::flexible);
    DockItem sequence = DockItem::app("/x"); // made an action below
    // Turns the app into an action: the kind is changed, the path dropped and a sequence without
    // steps put in, which is the case that reads "No steps yet".
    sequence.kind = DockItemKind::action;
    sequence.path.reset();
    sequence.action =
        DockAction(DockActionKind::sequence, std::nullopt, std::vector<DockActionStep>{});
    DockItem volume = sequence;
    // The copy needs an id of its own. With the shared one the lookup would find the sequence
    // first, and the volume row would be decorated as a sequence.
    volume.id = Uuid::random();
    volume.action = DockAction(DockActionKind::volumeUp);
    DockItem app = DockItem::app("/Applications/Atlas.app");
    DockItem folder = pathItem(DockItemKind::folder, "/srv/Plans");

    const DockLayout layout(
        {unnamed, mixed, oneFolder, oneApp, spacer, flexible, sequence, volume, app, folder});
    // Its tile is not in the layout, so nothing can be looked up for it and the row must come back
    // unchanged, in its place at the end.
    DockEntry orphan = rowOf(DockItem::app("/elsewhere"));
    std::vector<DockEntry> rows;
    for (const DockItem &item : layout.items) {
        rows.push_back(rowOf(item));
    }
    rows.push_back(orphan);
    const std::vector<DockEntry> original = rows;
    const std::vector<DockEntry> out = StackEntryDetails::decorated(rows, layout);
    ASSERT_EQ(out.size(), rows.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].id, original[i].id) << "the order is kept";
    }

    const DockEntry &group = out[0];
    // A group without a stored name is titled "Group". The path and the missing flag are cleared,
    // since a group has no path of its own to open or to lose.
    EXPECT_EQ(group.title, "Group");
    EXPECT_NE(group.icon, original[0].icon) << "the composed icon";
    EXPECT_TRUE(group.icon);
    EXPECT_FALSE(group.isMissing);
    EXPECT_FALSE(group.url);
    EXPECT_TRUE(group.isRunning) << "kept";
    EXPECT_FALSE(group.spacerSize);
    EXPECT_EQ(group.detail, "0 apps");
    // An empty group has a count of zero, not an absent one; an absent count is what the rows that
    // are not groups get.
    EXPECT_EQ(group.memberCount, 0);
    EXPECT_EQ(out[1].title, "Mixed");
    // The wording depends on the members: apps alone are counted as apps, while one folder among
    // them turns the whole count into items. So two apps and a folder read "3 items", a single
    // folder "1 item" and a single app "1 app".
    EXPECT_EQ(out[1].detail, "3 items");
    EXPECT_EQ(out[1].memberCount, 3);
    EXPECT_EQ(out[2].detail, "1 item");
    EXPECT_EQ(out[3].detail, "1 app");

    // Both spacer rows lose all that belongs to something that can be opened or run, the running
    // flag included, which a group row keeps.
    for (const std::size_t i : {std::size_t{4}, std::size_t{5}}) {
        const DockEntry &row = out[i];
        EXPECT_FALSE(row.icon);
        EXPECT_FALSE(row.isMissing);
        EXPECT_FALSE(row.url);
        EXPECT_FALSE(row.isRunning);
        EXPECT_FALSE(row.detail);
        EXPECT_FALSE(row.memberCount);
    }
    EXPECT_EQ(out[4].title, "Small Spacer") << "a spacer without a stored size is small";
    // The row came in with the large size, so small can only have been read from the tile.
    EXPECT_EQ(out[4].spacerSize, SpacerSize::small);
    EXPECT_EQ(out[5].title, "Flexible Spacer");
    EXPECT_EQ(out[5].spacerSize, SpacerSize::flexible);

    // A sequence keeps the title and icon it came with and loses the path, the flags, the size and
    // the count. Only the detail is written anew, from the number of steps.
    const DockEntry &steps = out[6];
    EXPECT_EQ(steps.title, "backend title");
    EXPECT_EQ(steps.icon, original[6].icon);
    EXPECT_FALSE(steps.isMissing);
    EXPECT_FALSE(steps.url);
    EXPECT_FALSE(steps.isRunning);
    EXPECT_FALSE(steps.spacerSize);
    EXPECT_EQ(steps.detail, "No steps yet");
    EXPECT_FALSE(steps.memberCount);

    // Whole rows are compared from here on, so not one marker value may have been touched, not
    // even the spacer size that makes no sense on these kinds.
    EXPECT_EQ(out[7], original[7]) << "an action of another kind";
    EXPECT_EQ(out[8], original[8]) << "an application";
    EXPECT_EQ(out.back(), orphan) << "a row without a tile";

    // A folder row differs from a group row in that its path and missing flag stay. Only the
    // detail is set, and the spacer size and member count are cleared.
    const DockEntry &plans = out[9];
    EXPECT_EQ(plans.title, "backend title");
    EXPECT_TRUE(plans.isMissing) << "kept";
    EXPECT_EQ(plans.url, Path("/backend/url"));
    EXPECT_FALSE(plans.spacerSize);
    EXPECT_EQ(plans.detail, "Automatic · by name");
    EXPECT_FALSE(plans.memberCount);
}

TEST_F(EntryDetails, ARepeatedIdTakesTheFirstTile) {
    DockItem first = DockItem::spacer(SpacerSize::large);
    DockItem second = first;
    // The two tiles share an id but differ in kind, so the title shows which one was used: had the
    // later separator won, it would not read "Large Spacer".
    second.kind = DockItemKind::separator;
    const std::vector<DockEntry> out =
        StackEntryDetails::decorated({rowOf(first)}, DockLayout({first, second}));
    EXPECT_EQ(out.front().title, "Large Spacer");
}

TEST_F(EntryDetails, FolderDetailsNameStyleAndSortWithReversedAgainstTheNaturalDirection) {
    struct Case {
        std::optional<StackStyle> style;
        std::optional<StackSortKey> key;
        std::optional<bool> ascending;
        const char *expected;
    };
    // Names run ascending by nature and dates descending, so the same flag reads differently: true
    // is "reversed" for a date, false is "reversed" for a name. Without a flag the natural
    // direction applies and nothing is added, and without a style or key the text says "Automatic"
    // and "by name".
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "Automatic · by name"},
        {StackStyle::grid, StackSortKey::dateAdded, true, "Grid · by date added, reversed"},
        {StackStyle::list, StackSortKey::dateModified, false, "List · by date modified"},
        {StackStyle::fan, StackSortKey::dateModified, true, "Fan · by date modified, reversed"},
        {StackStyle::menu, StackSortKey::kind, std::nullopt, "Menu · by kind"},
        {std::nullopt, StackSortKey::dateCreated, std::nullopt, "Automatic · by date created"},
        {std::nullopt, std::nullopt, false, "Automatic · by name, reversed"},
    };
    for (const Case &c : cases) {
        DockItem folder = pathItem(DockItemKind::folder, "/srv/F");
        folder.stackStyle = c.style;
        folder.sortKey = c.key;
        folder.sortAscending = c.ascending;
        EXPECT_EQ(StackEntryDetails::folderDetail(folder), c.expected);
    }
}

TEST_F(EntryDetails, StepCountsAndGroupCountsUseTheirPluralForms) {
    // Zero steps have a phrase of their own, unlike an empty group, which is counted as "0 apps".
    EXPECT_EQ(StackEntryDetails::stepCount(0), "No steps yet");
    EXPECT_EQ(StackEntryDetails::stepCount(1), "1 step");
    EXPECT_EQ(StackEntryDetails::stepCount(7), "7 steps");
    std::vector<DockItem> apps;
    for (int i = 0; i < 5; ++i) {
        apps.push_back(DockItem::app("/Applications/A" + std::to_string(i) + ".app"));
    }
    EXPECT_EQ(StackEntryDetails::groupDetail(DockItem::group("G", apps)), "5 apps");
}

class MemberEntries : public ManagerFixture {
  protected:
    // Application bundles are folders on disk, so Atlas.app is made with `folder` set. The stream
    // for a plain file is a temporary that closes at the end of its statement, so the file is
    // complete when the path is returned.
    Path make(const std::string &name, bool folder) {
        const Path path = app.temp.path() / name;
        if (folder) {
            std::filesystem::create_directories(path);
        } else {
            std::ofstream(path) << "x";
        }
        return path;
    }
};

TEST_F(MemberEntries, OneRowPerMemberWithAMissingApplicationMarked) {
    const Path atlas = make("Atlas.app", true);
    const Path plans = make("Plans", true);
    const Path note = make("note.txt", false);
    DockItem present = DockItem::app(atlas.native());
    DockItem gone = DockItem::app((app.temp.path() / "Gone.app").native());
    DockItem named = DockItem::app(atlas.native(), std::nullopt, "My Atlas");
    DockItem folder = pathItem(DockItemKind::folder, plans.native());
    // This path does not exist either, yet the row is expected not to be marked: the missing mark
    // is for applications only.
    DockItem goneFolder = pathItem(DockItemKind::folder, (app.temp.path() / "Lost").native());
    DockItem file = pathItem(DockItemKind::file, note.native());
    DockItem nowhere = DockItem::app("relative");
    // An application without a path. It has nothing to take a title, an address or an icon from,
    // so the title is empty and the row counts as missing.
    nowhere.path.reset();
    const DockItem group =
        DockItem::group("G", {present, gone, named, folder, goneFolder, file, nowhere});

    const std::vector<DockEntry> rows = StackEntryDetails::memberEntries(group);
    ASSERT_EQ(rows.size(), 7u);
    struct Expected {
        const char *title;
        bool missing;
    };
    // A stored name wins over the path. Otherwise the title is the last part of the path, without
    // .app for an application ("Atlas") but with the extension for a file ("note.txt").
    const Expected expected[] = {{"Atlas", false}, {"Gone", true},  {"My Atlas", false},
                                 {"Plans", false}, {"Lost", false}, {"note.txt", false},
                                 {"", true}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].id, group.groupMembers()[i].id);
        EXPECT_EQ(rows[i].kind, group.groupMembers()[i].kind);
        EXPECT_EQ(rows[i].title, expected[i].title);
        EXPECT_EQ(rows[i].isMissing, expected[i].missing);
        EXPECT_FALSE(rows[i].isRunning);
        EXPECT_FALSE(rows[i].detail);
        EXPECT_FALSE(rows[i].memberCount);
    }
    EXPECT_EQ(rows[0].url, atlas);
    EXPECT_TRUE(rows[0].icon) << "the workspace icon of the path";
    EXPECT_FALSE(rows[6].url);
    EXPECT_FALSE(rows[6].icon);
}

TEST_F(MemberEntries, TheInstalledDecorationReachesTheModelsRows) {
    // The decoration is one static value, so the former one is kept here and put back once the
    // rows have been read.
    const EntryDecoration::Decorate saved = EntryDecoration::decorate;
    StackEntryDetails::install();
    const Uuid dock = startOnSharedTabs();
    const DockItem spacer = DockItem::spacer(SpacerSize::large);
    ASSERT_TRUE(manager->change(manager->shownContent(dock), dock,
                                [&](DockLayout &layout) { layout.items = {spacer}; }));
    app.time.runUntilIdle();
    // Refreshed after both the installation and the list change, so the rows read next are built
    // with the two in place.
    manager->settingsModel()->refresh();
    const std::vector<DockEntry> rows = manager->settingsModel()->state().entries(dock);
    // Put back before the size check, because a failing ASSERT leaves the test at once and would
    // skip a later restore.
    EntryDecoration::decorate = saved;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, "Large Spacer");
    EXPECT_EQ(rows[0].spacerSize, SpacerSize::large);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
