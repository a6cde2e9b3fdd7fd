// A dock's tab stepped from its bar, as a screen reader's increment does it: the manager shows
// the next tab of the set through its tab selection, and refuses it with a beep while a tile is
// dragged out of a dock.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "core/settings/DockSettings.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class BarTabStepping : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(manager->edit([&](DockSettings &s) {
                DockTab added;
                added.id = Uuid::random();
                added.name = "Tab";
                s.sharedTabs.tabs.push_back(added);
            }));
        }
        app.time.advance(0.5);
        manager->seams.beep = [this] { ++beeps; };
        ASSERT_TRUE(manager->controller(dock));
    }
    DockBarView &bar() { return manager->controller(dock)->barView(); }
    Uuid shown() const { return manager->settings->shownTab(dock)->tabID; }
    Uuid tab(std::size_t index) const { return manager->settings->sharedTabs.tabs.at(index).id; }

    Uuid dock;
    int beeps = 0;
};

TEST_F(BarTabStepping, ShowsTheNextTabAndBeepsWhileADragBlocksIt) {
    ASSERT_EQ(shown(), tab(0));
    EXPECT_TRUE(bar().stepTab(1));
    EXPECT_EQ(shown(), tab(1));
    EXPECT_TRUE(bar().stepTab(1));
    EXPECT_EQ(shown(), tab(2));
    EXPECT_FALSE(bar().stepTab(1)) << "no wrapping around";
    EXPECT_EQ(shown(), tab(2));

    manager->changeInternalDrag(1);
    EXPECT_TRUE(bar().stepTab(-1));
    EXPECT_EQ(shown(), tab(2));
    EXPECT_EQ(beeps, 1);
    manager->changeInternalDrag(-1);
    EXPECT_TRUE(bar().stepTab(-2));
    EXPECT_EQ(shown(), tab(0));
    EXPECT_EQ(beeps, 1);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
