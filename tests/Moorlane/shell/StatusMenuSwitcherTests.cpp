// The window switcher opened from the status menu's "Switch windows…" entry: the panel shows on
// the display under the pointer, holding the keyboard, and draws the rows of the world's windows.
#include "Moorlane/shell/StatusMenu.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/manager/SwitcherPanelLiveFixture.h"
#include "tests/platform/drawing/RendererForTests.h"
#include "updates/UpdateChecker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using StatusMenuSwitcher = testing::SwitcherPanelLive;

// Follows one path from a click on the status item to pixels in the switcher panel. The scripted
// menu chooses the entry, the manager creates and opens the panel, and the fixture reads back its
// titles and the first row's drawing.
TEST_F(StatusMenuSwitcher, TheStatusMenusEntryOpensThePanelDrawnWithTheWorldsWindows) {
    // Has to stay installed for the whole test, because the last check counts pixels that were
    // really drawn.
    const platform::CairoDrawingInstalled drawing;
    UpdateChecker checker;
    const auto status = StatusItemController::make(manager, checker, {},
                                                   StatusMenu::Neighbours::forManager(manager));
    status->start();
    ASSERT_TRUE(status->statusItem());
    // The pointer moves before the click, since the panel picks its display when it opens. The
    // checks below expect the second display.
    movePointer({2000, 400});
    auto &menus = static_cast<platform::sim::SimulatedMenuHost &>(*app.record->menus);
    // The script is queued first: the click opens the menu and plays it.
    menus.play(platform::sim::MenuScript().choose({"Switch windows…"}));
    status->statusItem()->performClick();
    app.time.advance(3);
    ASSERT_EQ(menus.shown().size(), 1u);
    EXPECT_EQ(menus.shown().back().chosen, std::vector<std::string>{"Switch windows…"});
    // panel() is used from here on, so the test stops if the manager made none.
    ASSERT_NE(manager->windowSwitcherPanel(), nullptr);
    ASSERT_TRUE(panel().isOpen());
    EXPECT_TRUE(panel().panel().isVisible());
    EXPECT_TRUE(panel().panel().isKey());
    const std::vector<DisplayInfo> displays = manager->displays.value();
    EXPECT_EQ(panel().panel().frame().midX(), displays[1].screen.visibleFrame.midX())
        << "no dock asked: on the display under the pointer";
    EXPECT_EQ(titles(), (std::vector<std::string>{"Ledger", "Notes"}));
    EXPECT_GT(firstRowPixelsDrawn(), 20) << "the rows are drawn";
    status->stop();
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
