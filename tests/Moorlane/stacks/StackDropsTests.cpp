// The stacks' side of drops without a manager, and which folders spring open.
#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "platform/sim/SimulatedPasteboards.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Calls the drop entry points of a StacksFeature built with nothing attached and expects a refusal
// as a value: an empty plan, a refused outcome or false. The second test needs neither a feature
// object nor an application, because opensOnSpringLoading is static and takes only the item.
TEST(StackDrops, WithoutAManagerEveryDropIsRefusedQuietly) {
    SimulatedApplication app;
    platform::sim::SimulatedPasteboard board(app.desktop->log(), 400);
    StacksFeature stacks;
    const DockItem group = DockItem::group("Tools", {DockItem::app("/Apps/Atlas.app")});
    const Uuid dock = Uuid::random();
    const std::vector<Path> files{"/Docs/a.txt"};

    // Both copy and move are offered, so the empty plan cannot come from a lack of operations.
    EXPECT_EQ(stacks.plan(files, "/Docs", DragOperation::copy | DragOperation::move, board),
              FolderDropPlan{});
    EXPECT_EQ(stacks.makeGroup(GroupSeed{GroupSeed::Item{Uuid::random()}},
                               GroupIncoming{GroupIncoming::Apps{{DockItem::app("/Apps/B.app")}}},
                               dock, std::nullopt),
              GroupOutcome::refused());
    EXPECT_FALSE(
        stacks.add(DragPayload{.dockID = dock}, group.id, dock, std::nullopt, std::nullopt, false));
    EXPECT_FALSE(stacks.add(files, group.id, dock, std::nullopt, std::nullopt));
    EXPECT_FALSE(stacks.dropFiles(files, "/Docs", "Docs", dock, "id", DragOperation::copy, board));
    // Quiet means that none of the five calls above put up a dialog.
    EXPECT_TRUE(app.desktop->log().calls("dialogs").empty());
}

TEST(StackDrops, OnlyFoldersShownAsStacksSpringOpen) {
    DockItem folder = DockItem::app("/Docs");
    // The factory makes an application item, so the kind is overwritten; the first check then runs
    // with the style the factory left.
    folder.kind = DockItemKind::folder;
    EXPECT_TRUE(StacksFeature::opensOnSpringLoading(folder));
    for (const StackStyle style :
         {StackStyle::automatic, StackStyle::fan, StackStyle::grid, StackStyle::list}) {
        folder.stackStyle = style;
        EXPECT_TRUE(StacksFeature::opensOnSpringLoading(folder)) << rawValue(style);
    }
    folder.stackStyle = StackStyle::menu;
    EXPECT_FALSE(StacksFeature::opensOnSpringLoading(folder));
    // A group and an application are turned down without any style being set on them.
    EXPECT_FALSE(StacksFeature::opensOnSpringLoading(
        DockItem::group("Tools", {DockItem::app("/Apps/Atlas.app")})));
    EXPECT_FALSE(StacksFeature::opensOnSpringLoading(DockItem::app("/Apps/Atlas.app")));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
