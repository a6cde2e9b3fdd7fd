// A click on a dock's tab strip through the simulated input, end to end: the manager shows the
// tab and the settings file records it once; a menu that tracks defers the choice and a drag from
// a dock refuses it with a beep; a tab change confirms itself on an on-demand strip.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/tabs/DockTabButtons.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "platform/sim/Input.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class TabStripClicks : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        manager->seams.beep = [this] { ++beeps; };
        dock = startOnSharedTabs();
        addSharedTabsOnStrip({"Work", "Home"});
        tabs = manager->settings->sharedTabs.tabs;
        ASSERT_EQ(tabs.size(), 3u);
        ASSERT_TRUE(manager->controller(dock));
    }
    Uuid shown() const { return manager->settings->shownTab(dock)->tabID; }
    // Clicks the strip's button of the tab.
    void click(const Uuid &tabID) {
        const auto panel = manager->controller(dock);
        for (const auto &button : panel->barView().tabsView().tabButtons()) {
            if (button->tabID() != tabID) {
                continue;
            }
            const Rect b = button->bounds();
            input.moveTo(panel->panel()->convertToScreen(
                button->convertToView(Point{b.midX(), b.midY()}, nullptr)));
            input.click();
            app.time.runUntilIdle();
            return;
        }
        ADD_FAILURE() << "no button for the tab";
    }
    // How often the settings file holds the text.
    std::size_t inFile(const std::string &text) const {
        const auto bytes = fileBytes();
        const std::string file = bytes ? std::string(bytes->begin(), bytes->end()) : "";
        std::size_t count = 0;
        for (auto at = file.find(text); at != std::string::npos; at = file.find(text, at + 1)) {
            ++count;
        }
        return count;
    }
    std::size_t applied() const { return manager->settingsModel()->applied().size(); }

    platform::CairoDrawingInstalled drawing;
    platform::sim::Input input{*app.record, *app.desktop};
    Uuid dock;
    std::vector<DockTab> tabs;
    int beeps = 0;
};

TEST_F(TabStripClicks, AClickOnATabShowsItAndTheFileRecordsItOnce) {
    const std::size_t before = applied();
    ASSERT_EQ(inFile(tabs[1].id.text()), 1u) << "the tab alone";
    click(tabs[1].id);
    EXPECT_EQ(shown(), tabs[1].id);
    EXPECT_EQ(applied(), before + 1);
    EXPECT_EQ(inFile(tabs[1].id.text()), 2u) << "the tab and the dock's selection";
    // The strip shows the result.
    const auto &strip = manager->controller(dock)->barView().tabsView();
    EXPECT_EQ(strip.selectedTabID(), tabs[1].id);
    EXPECT_TRUE(strip.tabButtons()[1]->isOn);
    EXPECT_FALSE(strip.tabButtons()[0]->isOn);
    app.time.advance(3);
    EXPECT_EQ(applied(), before + 1);

    // The shown tab again: nothing.
    click(tabs[1].id);
    EXPECT_EQ(applied(), before + 1);
    EXPECT_EQ(beeps, 0);
}

TEST_F(TabStripClicks, AMenuDefersTheChoiceAndADragRefusesIt) {
    const std::size_t before = applied();
    manager->changeMenuTracking(1);
    click(tabs[2].id);
    EXPECT_EQ(shown(), tabs[0].id);
    EXPECT_EQ(manager->deferredTabSelections().size(), 1u);
    manager->changeMenuTracking(-1);
    EXPECT_EQ(shown(), tabs[2].id);
    EXPECT_EQ(applied(), before + 1);

    manager->changeInternalDrag(1);
    click(tabs[1].id);
    EXPECT_EQ(shown(), tabs[2].id);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(applied(), before + 1);
    manager->changeInternalDrag(-1);
    click(tabs[1].id);
    EXPECT_EQ(shown(), tabs[1].id);
    EXPECT_EQ(beeps, 1);
}

TEST_F(TabStripClicks, ATabChangeConfirmsItselfOnAnOnDemandStrip) {
    ASSERT_TRUE(manager->edit(
        [&](DockSettings &s) { s.tabStripVisibility = TabStripVisibility::onDemand; }));
    app.time.runUntilIdle();
    const auto panel = manager->controller(dock);
    ASSERT_TRUE(panel->overlayStripFrame);
    ASSERT_FALSE(panel->isStripRevealed);
    EXPECT_EQ(manager->requestTabSelection(tabs[2].id, dock),
              DockManager::TabSelectionRequest::selected);
    EXPECT_TRUE(panel->confirmsTabChange);
    EXPECT_TRUE(panel->isStripRevealed);
    app.time.advance(2.1);
    EXPECT_FALSE(panel->confirmsTabChange);
    EXPECT_FALSE(panel->isStripRevealed);
    // The same tab again changes nothing and confirms nothing.
    EXPECT_EQ(manager->requestTabSelection(tabs[2].id, dock),
              DockManager::TabSelectionRequest::selected);
    EXPECT_FALSE(panel->confirmsTabChange);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
