// The edit bar in its notice panel on the simulated desktop: hosted inside the panel's margin
// above the docks, a click on one of its buttons acting at once while another application is
// active, without activating this one, and the bar read by a screen reader as one container.
#include "Moorlane/editing/DockEditBarModel.h"
#include "Moorlane/editing/DockEditBarView.h"
#include "Moorlane/editing/EditBarButton.h"
#include "Moorlane/kit/NoticePanel.h"
#include "platform/desktop/WindowServer.h"
#include "platform/sim/AssistiveClient.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The bar in its panel, presented and faded in: a window faded out entirely takes no clicks.
class EditBarPanel : public ::testing::Test {
  protected:
    void SetUp() override {
        panel->window().setTitle("Edit Dock");
        panel->present(frame);
        app.time.advance(NoticePanel::fadeDuration);
    }

    SimulatedApplication app;
    std::shared_ptr<DockEditBarModel> model = std::make_shared<DockEditBarModel>();
    std::vector<std::string> ran;
    std::shared_ptr<DockEditBarView> bar = std::make_shared<DockEditBarView>(
        model,
        DockEditBarView::Actions{.addSpacer = [this] { ran.emplace_back("addSpacer"); },
                                 .undo = [this] { ran.emplace_back("undo"); },
                                 .redo = [this] { ran.emplace_back("redo"); },
                                 .done = [this] { ran.emplace_back("done"); }},
        *app.record->fonts, app.record->symbols.get(), false);
    std::shared_ptr<NoticePanel> panel = NoticePanel::make(std::shared_ptr<platform::View>(bar));
    const Rect frame{{300, 120}, bar->fittingSize()};
};

TEST_F(EditBarPanel, ClicksActAtOnceWhileAnotherApplicationIsActive) {
    platform::sim::Input input(*app.record, *app.desktop);
    EXPECT_EQ(panel->window().level(), app.record->windowServer->dockWindowLevel() + 3);
    EXPECT_EQ(bar->superview(), &panel->host());
    EXPECT_EQ(bar->frame(), (Rect{{16, 16}, frame.size}));
    EXPECT_EQ(panel->window().frame(),
              (Rect{{284, 104}, {frame.size.width + 32, frame.size.height + 32}}));

    const auto click = [&](const EditBarButton &button) {
        const Rect at = button.frame();
        input.moveTo({frame.minX() + at.midX(), frame.minY() + at.midY()});
        input.click();
        app.time.runUntilIdle();
    };
    ASSERT_FALSE(app.record->windows->appIsActive());
    // Undo is disabled before any change: its click does nothing.
    click(bar->undoButton());
    EXPECT_TRUE(ran.empty());
    click(bar->addSpacerButton());
    model->setCanUndo(true);
    click(bar->undoButton());
    click(bar->doneButton());
    EXPECT_EQ(ran, (std::vector<std::string>{"addSpacer", "undo", "done"}));
    EXPECT_FALSE(app.record->windows->appIsActive());
}

// A screen reader finds one group "Edit Dock" holding the hint and the buttons shown, each
// button with its title and help, pressable while enabled; Redo joins the group when it appears.
TEST_F(EditBarPanel, AScreenReaderReadsOneContainerEditDock) {
    platform::sim::AssistiveClient client(
        panel->window(),
        static_cast<const platform::sim::SimulatedAccessibility &>(*app.record->accessibility));

    const auto labels = [&] {
        std::vector<std::string> all;
        const auto tree = client.tree();
        if (tree.size() == 1) {
            for (const auto &child : tree[0].children) {
                all.push_back(child.label.value_or("?") + (child.enabled ? "" : " (disabled)"));
            }
        }
        return all;
    };
    auto tree = client.tree();
    ASSERT_EQ(tree.size(), 1U);
    EXPECT_EQ(tree[0].role, platform::AccessibleRole::group);
    EXPECT_EQ(tree[0].label, "Edit Dock");
    EXPECT_EQ(tree[0].frame, frame);
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"Drag to move, click \u2212 to remove. (disabled)",
                                        "Add Spacer", "Undo (disabled)", "Done"}));
    ASSERT_EQ(tree[0].children.size(), 4U);
    EXPECT_EQ(tree[0].children[1].role, platform::AccessibleRole::button);
    EXPECT_EQ(tree[0].children[1].help, "Adds a spacer after the selected item (Space)");
    const Rect add = bar->addSpacerButton().frame();
    EXPECT_EQ(tree[0].children[1].frame,
              (Rect{{frame.minX() + add.minX(), frame.minY() + add.minY()}, add.size}));
    EXPECT_EQ(client.hitTest({frame.minX() + add.midX(), frame.minY() + add.midY()}),
              bar->addSpacerButton().accessibilityElement());

    EXPECT_FALSE(client.press("undo"));
    EXPECT_TRUE(client.press("addSpacer"));
    model->setCanUndo(true);
    model->setCanRedo(true);
    EXPECT_EQ(client.notices(platform::AccessibleNotification::layoutChanged).size(), 1U);
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"Drag to move, click \u2212 to remove. (disabled)",
                                        "Add Spacer", "Undo", "Redo", "Done"}));
    EXPECT_TRUE(client.press("undo"));
    EXPECT_TRUE(client.press("redo"));
    EXPECT_TRUE(client.press("done"));
    EXPECT_EQ(ran, (std::vector<std::string>{"addSpacer", "undo", "redo", "done"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
