// A folder tile set to show a stack, in the running manager: its picture of the first three
// entries, the key that changes with every new picture, and what does and does not change it.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/stacks/StackIconProvider.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;

class StackTileIcons : public ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        folder = app.temp.folder("Stack");
    }
    void touch(const std::string &name) { std::ofstream(folder / name) << "x"; }
    DockItem addStack(StackTileIcon icon = StackTileIcon::stack) {
        DockItem item{.id = Uuid::random(), .kind = DockItemKind::folder, .path = folder.native()};
        item.tileIcon = icon;
        EXPECT_TRUE(manager->change(manager->shownContent(dock), dock,
                                    [&](DockLayout &layout) { layout.items.push_back(item); }));
        app.time.runUntilIdle();
        return item;
    }
    // The icon key of the item's tile as the dock builds it now.
    std::string keyOf(const DockItem &item) {
        for (const Tile &tile : manager->tiles(dock)) {
            if (tile.source.item && tile.source.item->id == item.id) {
                return tile.iconKey;
            }
        }
        ADD_FAILURE() << "no tile";
        return {};
    }
    std::string stackKey(int revision) const {
        return folder.native() + "|stack|" + std::to_string(revision);
    }
    // Past the watcher's spaced-out report (2 s, then 4 s after the previous one). The
    // simulated watch hears the record's files only.
    void changed() {
        app.time.advance(10);
        app.time.runUntilIdle();
    }

    Uuid dock;
    Path folder;
};

TEST_F(StackTileIcons, TheFirstThreeEntriesMakeThePictureAndOnlyTheyChangeIt) {
    touch("b");
    touch("c");
    touch("d");
    const DockItem item = addStack();
    EXPECT_EQ(keyOf(item), stackKey(1));

    // Behind the first three: nothing changes.
    ASSERT_TRUE(app.record->files->replace(folder / "z", Bytes{'x'}, {}).ok());
    changed();
    EXPECT_EQ(keyOf(item), stackKey(1));

    // In front: a new picture under a new key.
    ASSERT_TRUE(app.record->files->replace(folder / "a", Bytes{'x'}, {}).ok());
    changed();
    EXPECT_EQ(keyOf(item), stackKey(2));
}

// Another order is another record with a new picture, under a key never used before.
TEST_F(StackTileIcons, ChangingTheOrderComposesAnewUnderANewKey) {
    touch("a");
    touch("b");
    touch("c");
    touch("d");
    const DockItem item = addStack();
    ASSERT_EQ(keyOf(item), stackKey(1));
    ASSERT_TRUE(manager->change(manager->shownContent(dock), dock, [&](DockLayout &layout) {
        for (DockItem &each : layout.items) {
            if (each.id == item.id) {
                each.sortAscending = false;
            }
        }
    }));
    app.time.runUntilIdle();
    EXPECT_EQ(keyOf(item), stackKey(2));
}

TEST_F(StackTileIcons, EmptyFoldersAndStandardTilesKeepTheFolderIcon) {
    const DockItem empty = addStack();
    EXPECT_EQ(keyOf(empty).find("|stack|"), std::string::npos);
    touch("a");
    const DockItem standard = addStack(StackTileIcon::standard);
    EXPECT_EQ(keyOf(standard).find("|stack|"), std::string::npos);
}

// The folder renamed away drops the picture at once; once it is back, the next sync makes a new
// record and the picture returns.
TEST_F(StackTileIcons, AVanishedFolderDropsThePictureAndItsReturnBringsItBack) {
    touch("a");
    const DockItem item = addStack();
    ASSERT_EQ(keyOf(item), stackKey(1));
    const Path aside = app.temp.path() / "Aside";
    ASSERT_TRUE(app.record->files->renameNoReplace(folder, aside).ok());
    app.time.runUntilIdle();
    EXPECT_EQ(keyOf(item).find("|stack|"), std::string::npos);

    ASSERT_TRUE(app.record->files->renameNoReplace(aside, folder).ok());
    manager->rebuildPanels(); // a bar configured: the provider syncs
    app.time.runUntilIdle();
    EXPECT_EQ(keyOf(item).rfind(folder.native() + "|stack|", 0), 0u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
