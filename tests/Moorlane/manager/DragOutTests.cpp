// A tile dragged out of a running manager's dock through the simulated pointer: an item dropped
// far from every dock leaves the shown list through the guarded edit and one dropped near it
// stays; the count of drags from the docks returns to 0; a dock that mirrors the macOS Dock is
// explained, once at a time, later on the main loop, and confirmed it gets its own list.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedDrags.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = DockManager::Confirmation::Kind;

class DragOut : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        const ContentContext shown = manager->contentContext(dock);
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            for (DockTab &tab : s.sharedTabs.tabs) {
                if (tab.id == shown.tabID) {
                    tab.layout.items = {DockItem::app("/opt/Mail.app", "com.example.mail"),
                                        DockItem::app("/opt/Atlas.app", "com.example.atlas")};
                    ++tab.contentRevision;
                }
            }
        }));
        app.time.advance(0.5);
        manager->confirmationHandler = [this](const DockManager::Confirmation &asked) {
            questions.push_back(asked.kind);
            return confirms;
        };
    }
    const DockLayout &layout() const { return manager->settings->layout(dock); }
    DockPanelController &panel() { return *manager->controller(dock); }
    // Drags the tile of the item out of the bar and drops it that far above the bar.
    void dropAbove(const Uuid &itemID, double distance) {
        DockBarView &bar = panel().barView();
        const auto found = std::find_if(bar.tiles.begin(), bar.tiles.end(), [&](const Tile &t) {
            return t.source.itemID() != nullptr && *t.source.itemID() == itemID;
        });
        ASSERT_NE(found, bar.tiles.end());
        const Rect rect =
            bar.tileViewRects().at(static_cast<std::size_t>(found - bar.tiles.begin()));
        const Point at = panel().panel()->convertToScreen(
            bar.convertToView(Point{rect.midX(), rect.midY()}, nullptr));
        input.moveTo(at);
        input.down();
        input.moveTo({at.x, at.y + 10});
        ASSERT_EQ(manager->internalDragDepth(), 1);
        const Rect frame = panel().barFrame;
        input.moveTo({frame.midX(), frame.maxY() + distance});
        input.up();
        app.time.advance(0.5);
    }
    void mirror() {
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            s.updateDock(dock, [](DockConfig &config) { config.mirrorsSystemDock = true; });
        }));
        ASSERT_TRUE(manager->settings->isMirroringSystemDock(dock));
    }

    platform::sim::Input input{*app.record, *app.desktop};
    Uuid dock;
    bool confirms = false;
    std::vector<Kind> questions;
};

TEST_F(DragOut, AnItemDroppedOffEveryDockLeavesTheListAndOneNearItStays) {
    const Uuid mail = layout().items.at(0).id;
    const Uuid atlas = layout().items.at(1).id;
    dropAbove(mail, 39);
    EXPECT_TRUE(layout().index(mail));
    EXPECT_EQ(manager->internalDragDepth(), 0);
    dropAbove(mail, 41);
    EXPECT_FALSE(layout().index(mail));
    EXPECT_TRUE(layout().index(atlas));
    EXPECT_EQ(manager->internalDragDepth(), 0);
    EXPECT_TRUE(questions.empty());
}

TEST_F(DragOut, TheCountNeverGoesBelowZero) {
    manager->changeInternalDrag(-1);
    EXPECT_EQ(manager->internalDragDepth(), 0);
    const Uuid atlas = layout().items.at(1).id;
    for (int i = 0; i < 3; ++i) {
        dropAbove(atlas, 10);
    }
    EXPECT_EQ(manager->internalDragDepth(), 0);
}

TEST_F(DragOut, AMirroredDockIsExplainedOnceAtATimeAndConfirmedGetsItsOwnList) {
    mirror();
    manager->explainMirror(dock);
    manager->explainMirror(dock);
    EXPECT_TRUE(manager->isExplainingMirror());
    EXPECT_TRUE(questions.empty()) << "asked later, on the main loop";
    app.time.runUntilIdle();
    EXPECT_EQ(questions, std::vector<Kind>{Kind::mirrorIsReadOnly});
    EXPECT_FALSE(manager->isExplainingMirror());
    EXPECT_TRUE(manager->settings->isMirroringSystemDock(dock)) << "declined: unchanged";

    confirms = true;
    manager->explainMirror(dock);
    app.time.runUntilIdle();
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_FALSE(manager->settings->isMirroringSystemDock(dock));
    EXPECT_TRUE(manager->settings->dock(dock)->usesOwnItems);
    EXPECT_EQ(noticeTexts().back(), "This dock now has its own list – a copy of what it showed. "
                                    "You can change it now.");

    // A dock that no longer mirrors when the turn comes is not asked about.
    manager->explainMirror(dock);
    app.time.runUntilIdle();
    EXPECT_EQ(questions.size(), 2u);
}

TEST_F(DragOut, AMirroredDocksExplanationWaitsForNothingAfterShutdown) {
    mirror();
    manager->explainMirror(dock);
    manager->shutdown();
    app.time.runUntilIdle();
    EXPECT_TRUE(questions.empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
