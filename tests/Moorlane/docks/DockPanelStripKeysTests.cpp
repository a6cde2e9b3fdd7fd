// The tab strip inside a dock's panel: keys through the simulated keyboard reach the strip's
// controls once the panel is key, a chosen tab goes to the manager, Tab hands focus to the bar,
// and the strip's tab group ends the bar's list for a screen reader.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/tabs/DockTabButtons.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "platform/access/AccessibleElement.h"
#include "platform/input/KeyCodes.h"
#include "platform/sim/AssistiveClient.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/docks/PanelFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::AccessibleRole;
using platform::KeyCode;
using platform::sim::AssistiveClient;

class StripInPanel : public testing::PanelFixture {};

TEST_F(StripInPanel, KeysReachTheStripOfTheKeyPanelAndItsTabGroupEndsTheBarsList) {
    addSharedTab("Work");
    addSharedTab("Home");
    settings.tabStripVisibility = TabStripVisibility::always;
    context = shownContext();
    const auto &tabs = settings.sharedTabs.tabs;
    ASSERT_EQ(settings.shownTab(dockID)->tabID, tabs[0].id);
    std::vector<Uuid> shown;
    DockPanelHost made = host();
    made.showTab = [&](const Uuid &tab, const Uuid &, const RenderContext &) {
        shown.push_back(tab);
    };
    const auto panel = std::make_shared<DockPanelController>(dockID, made);
    panel->update(screen, dock(), tiles, settings, /*parks=*/false);
    DockTabsView &strip = panel->barView().tabsView();
    ASSERT_TRUE(strip.offersKeyboardFocus());
    ASSERT_EQ(strip.tabButtons().size(), tabs.size());

    // Keyboard navigation enters the strip of a key panel.
    panel->setAllowsKeyFocus(true);
    panel->panel()->makeKey();
    ASSERT_TRUE(panel->panel()->isKey());
    strip.acceptsKeyboardFocus = true;
    ASSERT_TRUE(strip.focusSelectedTab());
    platform::sim::Input input{*app.record, *app.desktop};
    input.key(KeyCode::rightArrow);
    input.key(KeyCode::rightArrow);
    input.key(KeyCode::returnKey);
    EXPECT_EQ(shown, std::vector<Uuid>{tabs[2].id});
    // Without a route of keyboard navigation, Tab hands focus to the bar's tiles (the bar takes
    // it while a tile is selected by keyboard).
    panel->barView().setKeyboardSelection(panel->barView().tiles.front().identity());
    ASSERT_EQ(strip.focusedControl(), strip.tabButtons()[2].get());
    input.key(KeyCode::tab);
    EXPECT_EQ(panel->panel()->firstResponder(), &panel->barView());
    EXPECT_EQ(strip.focusedControl(), nullptr);

    // A screen reader finds the strip's tab group after the tiles.
    AssistiveClient client(*panel->panel(), static_cast<platform::sim::SimulatedAccessibility &>(
                                                *app.record->accessibility));
    const auto tree = client.tree();
    ASSERT_EQ(tree.size(), 1u);
    ASSERT_FALSE(tree[0].children.empty());
    const auto &group = tree[0].children.back();
    EXPECT_EQ(group.role, AccessibleRole::tabGroup);
    ASSERT_EQ(group.children.size(), tabs.size());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(group.children[i].role, AccessibleRole::radioButton);
        EXPECT_EQ(group.children[i].label, tabs[i].name);
        EXPECT_EQ(group.children[i].value, i == 0 ? "1" : "0");
    }
    EXPECT_EQ(strip.accessibilityElement()->parent(), panel->barView().accessibilityElement());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
