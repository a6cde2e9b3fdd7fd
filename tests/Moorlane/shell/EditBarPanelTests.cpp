// The edit bar in its notice panel on the simulated desktop: hosted inside the panel's margin
// above the docks, and a click on one of its buttons acting at once while another application is
// active, without activating this one.
#include "Moorlane/editing/DockEditBarModel.h"
#include "Moorlane/editing/DockEditBarView.h"
#include "Moorlane/editing/EditBarButton.h"
#include "Moorlane/shell/NoticePanel.h"
#include "platform/desktop/WindowServer.h"
#include "platform/sim/Input.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(EditBarPanel, ClicksActAtOnceWhileAnotherApplicationIsActive) {
    SimulatedApplication app;
    platform::sim::Input input(*app.record, *app.desktop);
    auto model = std::make_shared<DockEditBarModel>();
    std::vector<std::string> ran;
    auto bar = std::make_shared<DockEditBarView>(
        model,
        DockEditBarView::Actions{.addSpacer = [&] { ran.emplace_back("addSpacer"); },
                                 .undo = [&] { ran.emplace_back("undo"); },
                                 .redo = [&] { ran.emplace_back("redo"); },
                                 .done = [&] { ran.emplace_back("done"); }},
        *app.record->fonts, app.record->symbols.get(), false);
    const auto panel = NoticePanel::make(std::shared_ptr<platform::View>(bar));
    panel->window().setTitle("Edit Dock");
    EXPECT_EQ(panel->window().level(), app.record->windowServer->dockWindowLevel() + 3);

    const Rect frame{{300, 120}, bar->fittingSize()};
    panel->present(frame);
    // Faded in: a window faded out entirely takes no clicks.
    app.time.advance(NoticePanel::fadeDuration);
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

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
