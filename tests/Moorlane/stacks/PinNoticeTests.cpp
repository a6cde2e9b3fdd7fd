// The notice after a grouping pinned further items: its texts, its place beside the dock per
// edge, its twelve seconds paused while hovered or under VoiceOver, its undo through the settings
// model or by applying, and its end by any other change or by a newer notice.
#include "Moorlane/kit/NoticePanel.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/ui/HostingView.h"
#include "platform/windows/Controls.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class PinNotices : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        stacks = manager->stacks();
    }
    // A change to the shown list, as a grouping makes it; the settings before it.
    DockSettings changeList(const std::string &path = "/opt/Mail.app") {
        const DockSettings before = manager->settings.value();
        EXPECT_TRUE(manager->change(manager->shownContent(dock), dock, [&](DockLayout &layout) {
            layout.items.push_back(DockItem::app(path));
        }));
        app.time.runUntilIdle();
        return before;
    }
    // The notice's content rectangle on screen: the panel's window less its margin.
    Rect content() {
        return stacks->pinNoticePanel()->window().frame().insetBy(NoticePanel::margin,
                                                                  NoticePanel::margin);
    }
    Rect dockFrame() {
        const auto controller = manager->controller(dock);
        return controller->placement()
                   ? controller->placement()->expandedWindowFrame(controller->edge())
                   : controller->baseFrame;
    }
    bool shown() const { return stacks->pinNotice().has_value(); }

    Uuid dock;
    std::shared_ptr<StacksFeature> stacks;
};

TEST(PinNoticeText, NamesOneTwoOrTwoAndHowManyMore) {
    SimulatedApplication app;
    EXPECT_EQ(StacksFeature::pinNoticeText({}), std::nullopt);
    EXPECT_EQ(StacksFeature::pinNoticeText({"Mail"}), "To keep the order, Mail was also pinned.");
    EXPECT_EQ(StacksFeature::pinNoticeText({"Mail", "Notes"}),
              "To keep the order, Mail and Notes were also pinned.");
    EXPECT_EQ(StacksFeature::pinNoticeText({"Mail", "Notes", "Maps", "Atlas", "Clock"}),
              "To keep the order, Mail, Notes and 3 more were also pinned.");
}

TEST_F(PinNotices, TheNoticeSitsBesideTheDockWithinTheUsableArea) {
    const DockSettings before = changeList();
    stacks->showPinNotice({}, before, dock);
    EXPECT_FALSE(shown());
    stacks->showPinNotice({"Mail"}, before, dock);
    ASSERT_TRUE(shown());
    ASSERT_TRUE(stacks->pinNoticePanel());
    EXPECT_EQ(stacks->pinNoticePanel()->window().title(),
              "To keep the order, Mail was also pinned.");
    EXPECT_EQ(manager->lastAnnouncement(), "To keep the order, Mail was also pinned.");
    EXPECT_DOUBLE_EQ(content().minY(), dockFrame().maxY() + 8);
    EXPECT_NEAR(content().midX(), dockFrame().midX(), 0.5);
    const double oneLine = content().size.height;

    // A long text wraps within 560 points.
    const std::vector<std::string> many(40, std::string(120, 'w'));
    stacks->showPinNotice(many, before, dock);
    EXPECT_LE(content().size.width, 560);
    EXPECT_GT(content().size.width, 400);
    // One line is as tall as the close button's frame; the wrapped lines make it taller.
    EXPECT_GT(content().size.height, 1.5 * oneLine);

    // On a left dock: to its right, centred vertically, inside the usable area.
    ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.docks.front().edge = DockEdge::left; }));
    app.time.advance(1);
    const DockSettings moved = changeList("/opt/Notes.app");
    stacks->showPinNotice({"Notes"}, moved, dock);
    ASSERT_TRUE(stacks->pinNoticePanel());
    EXPECT_DOUBLE_EQ(content().minX(), dockFrame().maxX() + 8);
    EXPECT_NEAR(content().midY(), dockFrame().midY(), 0.5);
    const Rect area = manager->controller(dock)->screen()->visibleFrame;
    EXPECT_TRUE(area.contains(content().origin));
}

TEST_F(PinNotices, TwelveSecondsPausedWhileHoveredOrUnderVoiceOver) {
    const DockSettings before = changeList();
    stacks->showPinNotice({"Mail"}, before, dock);
    app.time.advance(11.9);
    EXPECT_TRUE(shown());
    app.time.advance(0.2);
    EXPECT_FALSE(shown());

    // The pointer on it stops the clock; leaving starts twelve seconds anew.
    stacks->showPinNotice({"Mail"}, before, dock);
    stacks->pinNoticePanel()->host().onHover(true);
    app.time.advance(30);
    EXPECT_TRUE(shown());
    stacks->pinNoticePanel()->host().onHover(false);
    app.time.advance(11.9);
    EXPECT_TRUE(shown());
    app.time.advance(0.2);
    EXPECT_FALSE(shown());

    // A newer notice replaces the first, whose time-out then does nothing.
    stacks->showPinNotice({"Mail"}, before, dock);
    app.time.advance(6);
    stacks->showPinNotice({"Notes"}, before, dock);
    app.time.advance(7);
    ASSERT_TRUE(shown());
    EXPECT_EQ(stacks->pinNotice()->text, "To keep the order, Notes was also pinned.");
    app.time.advance(5.1);
    EXPECT_FALSE(shown());

    // Closed with its button; under VoiceOver it stays until then.
    static_cast<platform::sim::SimulatedAccessibility &>(*app.record->accessibility)
        .setVoiceOverRunning(true);
    stacks->showPinNotice({"Mail"}, before, dock);
    app.time.advance(60);
    ASSERT_TRUE(shown());
    auto *toast =
        dynamic_cast<ui::HostingView *>(stacks->pinNoticePanel()->host().contentView().get());
    ASSERT_NE(toast, nullptr);
    ASSERT_TRUE(toast->host().click(ui::Query::label("Close message")));
    app.time.runUntilIdle();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(stacks->pinNoticePanel());
}

TEST_F(PinNotices, UndoPutsTheSettingsBackOnlyWhileNothingElseChanged) {
    // Applied, with no step of the settings model to undo (a model made afresh): "Change
    // undone" is said.
    DockSettings before = changeList();
    stacks->showPinNotice({"Mail"}, before, dock);
    manager->settingsModel().reset();
    auto *toast =
        dynamic_cast<ui::HostingView *>(stacks->pinNoticePanel()->host().contentView().get());
    ASSERT_NE(toast, nullptr);
    ASSERT_TRUE(toast->host().click(ui::Query::label("Undo")));
    app.time.runUntilIdle();
    EXPECT_FALSE(shown());
    EXPECT_EQ(manager->settings.value(), before);
    EXPECT_EQ(manager->lastAnnouncement(), "Change undone");

    // Through the settings model when the change is its newest step.
    before = changeList("/opt/Notes.app");
    ASSERT_GT(manager->settingsModel()->undoStepCount(), 0u);
    stacks->showPinNotice({"Notes"}, before, dock);
    EXPECT_TRUE(stacks->undoPinNotice());
    EXPECT_EQ(manager->settings.value(), before);

    // Another change ends the notice at once; an undo then does nothing.
    before = changeList("/opt/Maps.app");
    stacks->showPinNotice({"Maps"}, before, dock);
    changeList("/opt/Atlas.app");
    EXPECT_FALSE(shown());
    const DockSettings now = manager->settings.value();
    EXPECT_FALSE(stacks->undoPinNotice());
    EXPECT_EQ(manager->settings.value(), now);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
