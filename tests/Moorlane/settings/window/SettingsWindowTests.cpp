// The one settings window: made once with its size, bounds, autosave and toolbar, reused with
// the model and its history; the environment watch while open; the activation policy following
// the shared plan; the title following the page; a requested dock revealed.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/look/LookPages.h"
#include "Moorlane/settings/window/SettingsWindow.h"
#include "Moorlane/settings/window/SettingsWindowLookPages.h"

#include "platform/desktop/Screens.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "platform/system/LoginItemService.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/Host.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/settings/window/SettingsWindowRig.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

class SettingsWindowTest : public SettingsWindowRig {
  protected:
    // The policy last set.
    std::string policy() {
        std::string last = "none";
        for (const auto &call : app.desktop->log().calls("windows")) {
            if (call.name == "setActivationPolicy") {
                last = call.arguments.at(0);
            }
        }
        return last;
    }
    Rect mainVisibleFrame() {
        const auto screens = app.record->screens->screens();
        const auto main = app.record->screens->mainScreenID();
        for (const auto &screen : screens) {
            if (main && screen.displayID == *main) {
                return screen.visibleFrame;
            }
        }
        return screens.front().visibleFrame;
    }
};

// Centred in the room the bottom dock leaves above it on the main display, over none of it.
TEST_F(SettingsWindowTest, TheFirstShowMakesTheWindowCentredWithinItsBoundsAndOffTheDocks) {
    EXPECT_FALSE(SettingsWindow::window());
    show();
    ASSERT_TRUE(SettingsWindow::isVisible());
    platform::Window &window = panel().window();
    EXPECT_EQ(window.frame().size, (Size{1040, 800}));
    const Rect visible = mainVisibleFrame();
    double dockTop = visible.minY();
    for (const auto &[dockID, controller] : manager->controllers()) {
        ASSERT_TRUE(controller->panel() && controller->panel()->isVisible());
        const Rect bar = controller->panel()->frame();
        EXPECT_FALSE(window.frame().intersects(bar)) << bar.minY() << " " << bar.maxY();
        dockTop = std::max(dockTop, bar.maxY());
    }
    EXPECT_GT(dockTop, visible.minY()) << "no dock along the bottom to keep off";
    EXPECT_DOUBLE_EQ(window.frame().midX(), visible.midX());
    EXPECT_DOUBLE_EQ(window.frame().midY(), (dockTop + visible.maxY()) / 2);
    EXPECT_EQ(window.frameAutosaveName(), "MoorlaneSettings");
    EXPECT_EQ(window.toolbarIdentifier(), "MoorlaneSettings.toolbar");
    EXPECT_TRUE(window.titleVisible());
    EXPECT_TRUE(window.isResizable());
    EXPECT_EQ(window.title(), "Docks");
    const struct {
        Size asked;
        Size kept;
    } sizes[] = {
        {{800, 500}, {900, 600}}, {{1500, 1600}, {1280, 1400}}, {{1100, 900}, {1100, 900}}};
    for (const auto &row : sizes) {
        window.setFrame({window.frame().origin, row.asked}, true);
        EXPECT_EQ(window.frame().size, row.kept);
    }
    // The model is the manager's for good, and tells the model the window is on screen.
    EXPECT_EQ(manager->model(), manager->settingsModel());
    EXPECT_TRUE(model().windowIsVisible());
}

TEST_F(SettingsWindowTest, ASavedFrameIsRestoredOnlyWhenTheWindowIsMade) {
    app.record->defaults->set(
        "windowFrame.MoorlaneSettings",
        nlohmann::json{{"x", 40}, {"y", 60}, {"width", 1000}, {"height", 700}});
    show();
    EXPECT_EQ(panel().window().frame(), (Rect{{40, 60}, {1000, 700}}));
    panel().window().setFrame({{80, 90}, {1100, 720}}, true);
    SettingsWindow::close();
    app.record->defaults->set("windowFrame.MoorlaneSettings",
                              nlohmann::json{{"x", 0}, {"y", 0}, {"width", 950}, {"height", 650}});
    show();
    EXPECT_EQ(panel().window().frame(), (Rect{{80, 90}, {1100, 720}}));
}

TEST_F(SettingsWindowTest, ReopeningReusesTheWindowAndTheModelWithItsHistory) {
    show();
    const auto first = SettingsWindow::window();
    const auto firstModel = manager->model();
    editIconSize(60);
    SettingsWindow::close();
    EXPECT_FALSE(SettingsWindow::isVisible());
    EXPECT_FALSE(model().windowIsVisible());
    show();
    EXPECT_EQ(SettingsWindow::window(), first);
    EXPECT_EQ(manager->model(), firstModel);
    EXPECT_TRUE(model().undo());
    EXPECT_EQ(manager->settings->iconSize, original);
}

TEST_F(SettingsWindowTest, ARequestedDockIsRevealedAndAnUnknownOneLeavesNoSelection) {
    show();
    state().setPage(SettingsPage::general);
    show(dock);
    EXPECT_EQ(state().page(), SettingsPage::docks);
    EXPECT_EQ(state().selectedDockID(), dock);
    state().setPage(SettingsPage::presets);
    show(Uuid::random());
    EXPECT_EQ(state().page(), SettingsPage::docks);
    EXPECT_FALSE(state().selectedDockID());
}

TEST_F(SettingsWindowTest, TheEnvironmentWatchRefreshesTheModelOnlyWhileTheWindowIsOpen) {
    // The release build's identity: only it reads and opens at login.
    auto &bundle = static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    bundle.setInfo("CFBundleIdentifier", "com.halvardsen.Moorlane");
    bundle.setInfo("MoorlaneChannel", "live");
    show();
    show();
    EXPECT_TRUE(SettingsWindow::isWatchingEnvironment());
    ASSERT_FALSE(state().loginItemEnabled());
    // Switched on outside the window: seen at the next tick, within 1.5 seconds.
    ASSERT_TRUE(app.record->loginItems->setEnabled(true));
    app.time.advance(1.0);
    EXPECT_FALSE(state().loginItemEnabled());
    app.time.advance(0.8);
    EXPECT_TRUE(state().loginItemEnabled());
    // Miniaturised, the window is not closed: the watch goes on.
    panel().window().miniaturize();
    ASSERT_TRUE(app.record->loginItems->setEnabled(false));
    app.time.advance(1.8);
    EXPECT_FALSE(state().loginItemEnabled());
    panel().window().deminiaturize();
    SettingsWindow::close();
    EXPECT_FALSE(SettingsWindow::isWatchingEnvironment());
    ASSERT_TRUE(app.record->loginItems->setEnabled(true));
    app.time.advance(10);
    EXPECT_FALSE(state().loginItemEnabled());
}

TEST_F(SettingsWindowTest, TheApplicationIsRegularWhileTheWindowIsOpen) {
    show();
    EXPECT_TRUE(SystemDock::activation().settingsOpen);
    EXPECT_EQ(policy(), "regular");
    SettingsWindow::close();
    EXPECT_FALSE(SystemDock::activation().settingsOpen);
    EXPECT_EQ(policy(), "accessory");
    // A release of the macOS Dock's held space while closed keeps the application regular
    // after closing; one begun while open makes it an accessory until it ends.
    ASSERT_TRUE(SystemDock::activation().beginHeldSpaceRelease());
    show();
    SettingsWindow::close();
    EXPECT_EQ(policy(), "regular");
    SystemDock::activation().endHeldSpaceRelease();
    show();
    ASSERT_TRUE(SystemDock::activation().beginHeldSpaceRelease());
    show();
    EXPECT_EQ(policy(), "accessory");
    SystemDock::activation().endHeldSpaceRelease();
    show();
    EXPECT_EQ(policy(), "regular");
}

// The window's title and the title bar its tree draws, since no window server here draws one:
// the page's title, above the sidebar and the page.
TEST_F(SettingsWindowTest, TheTitleFollowsThePageAndAShownWindowKeepsItsResponder) {
    show();
    state().setPage(SettingsPage::presets);
    settle();
    EXPECT_EQ(panel().window().title(), "Presets");
    const ui::Node *drawn = host().find(ui::Query::anchor("settings.windowTitle"));
    while (drawn && drawn->kind != ui::Kind::text && !drawn->children.empty()) {
        drawn = &drawn->children.front();
    }
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->text(), "Presets");
    EXPECT_GT(drawn->placedFrame.height(), 0);
    EXPECT_LE(drawn->placedFrame.maxY(), SettingsWindow::titleBarHeight);
    const ui::Node *sidebar = host().find(ui::Query::label("Search settings"));
    ASSERT_NE(sidebar, nullptr);
    EXPECT_GE(sidebar->placedFrame.minY(), SettingsWindow::titleBarHeight);
    platform::View *responder = panel().window().firstResponder();
    EXPECT_EQ(responder, panel().content().get());
    auto other = std::make_shared<platform::View>();
    panel().content()->addSubview(other);
    // Shown again while visible: the responder stays.
    struct Focusable : platform::View {
        bool acceptsFirstResponder() const override { return true; }
    };
    auto field = std::make_shared<Focusable>();
    panel().content()->addSubview(field);
    ASSERT_TRUE(panel().window().makeFirstResponder(field.get()));
    show();
    EXPECT_EQ(panel().window().firstResponder(), field.get());
}

// A look page of the window serves its own tree in the browser: the window's keys reach the model
// from that tree's host as they do from the window's.
TEST_F(SettingsWindowTest, ALookPageTakesTheWindowsKeysInItsOwnTree) {
    LookPages pages;
    addSettingsWindowLookPages(pages);
    const LookPages::Entry *entry = pages.find("docks");
    ASSERT_NE(entry, nullptr);
    LookPage made = entry->make(*manager);
    ASSERT_TRUE(made.hostReady);
    ui::Host served(std::move(made.root), app.time.mainLoop(), *app.record->fonts);
    made.hostReady(served);
    served.layout(made.size);
    editIconSize(60);
    ASSERT_NE(manager->settings->iconSize, original);
    EXPECT_TRUE(served.key({platform::KeyCode::z, "z", platform::Modifier::command}));
    settle();
    EXPECT_EQ(manager->settings->iconSize, original);
    const int requests = state().searchFocusRequest();
    EXPECT_TRUE(served.key({platform::KeyCode::k, "k", platform::Modifier::command}));
    settle();
    EXPECT_EQ(state().searchFocusRequest(), requests + 1);
}

// A slider's run of keys is written when the window closes, as one change, not left for a
// timer that a quit right after the close would never see.
TEST_F(SettingsWindowTest, ClosingTheWindowWritesASlidersRunOfKeysAtOnce) {
    show(dock);
    const ui::Node *slider = nullptr;
    for (int i = 0; i < 400 && !slider; ++i) {
        key(platform::KeyCode::tab);
        const ui::Node *reached = host().keyViewFocus();
        if (reached && reached->kind == ui::Kind::slider) {
            slider = reached;
        }
    }
    ASSERT_NE(slider, nullptr) << "Tab reaches a slider of the dock's inspector";
    const DockSettings before = *manager->settings;
    key(platform::KeyCode::end);
    key(platform::KeyCode::home);
    ASSERT_EQ(*manager->settings, before) << "written once the keys stop";
    SettingsWindow::close();
    settle();
    EXPECT_FALSE(SettingsWindow::isVisible());
    EXPECT_NE(*manager->settings, before);
    ASSERT_TRUE(model().undo());
    settle();
    EXPECT_EQ(*manager->settings, before) << "the run is one change";
}

// The sidebar's list of pages that Tab reached takes its keys in the window: the arrows choose
// the page above or below and show it, Home and End the first and the last, across the list's
// two sections.
TEST_F(SettingsWindowTest, ThePageListTakesTheArrowsHomeAndEnd) {
    show();
    const ui::Node *list = nullptr;
    for (int i = 0; i < 6 && !list; ++i) {
        key(platform::KeyCode::tab);
        const ui::Node *reached = host().keyViewFocus();
        if (reached && reached->kind == ui::Kind::list) {
            list = reached;
        }
    }
    ASSERT_NE(list, nullptr) << "Tab reaches the page list";
    const std::vector<SettingsPage> pages = state().pages();
    ASSERT_GE(pages.size(), 3u);
    state().setPage(pages.front());
    settle();
    const struct {
        std::uint16_t code;
        SettingsPage shown;
    } steps[] = {
        {platform::KeyCode::downArrow, pages[1]},     {platform::KeyCode::downArrow, pages[2]},
        {platform::KeyCode::upArrow, pages[1]},       {platform::KeyCode::end, pages.back()},
        {platform::KeyCode::downArrow, pages.back()}, {platform::KeyCode::home, pages.front()},
        {platform::KeyCode::upArrow, pages.front()}};
    for (const auto &step : steps) {
        key(step.code);
        EXPECT_EQ(state().page(), step.shown) << "after key " << step.code;
        const ui::Node *still = host().keyViewFocus();
        EXPECT_TRUE(still && still->kind == ui::Kind::list) << "the list keeps the focus";
    }
}

// The text size stepper is drawn at the large control size from 150 %, built anew there: the
// focus stays on the button the keys were on, and its next keys step it again.
TEST_F(SettingsWindowTest, TheTextSizeStepperKeepsTheFocusAtTheLargeControlSize) {
    show();
    state().setPage(SettingsPage::general);
    settle();
    const auto anchorOf = [](const ui::Node *node) -> std::string {
        const ui::Modifier *anchor = node ? node->modifier(ui::ModifierKind::anchor) : nullptr;
        return anchor ? std::get<std::string>(anchor->props.at("name")) : std::string();
    };
    bool reached = false;
    for (int i = 0; i < 200 && !reached; ++i) {
        key(platform::KeyCode::tab);
        reached = anchorOf(host().keyViewFocus()) == "general.textSize.increment";
    }
    ASSERT_TRUE(reached) << "Tab reaches the stepper's \"+\"";
    for (const double wanted : {1.25, 1.5, 1.75}) {
        key(platform::KeyCode::upArrow);
        EXPECT_DOUBLE_EQ(state().textScale(), wanted);
        EXPECT_EQ(anchorOf(host().keyViewFocus()), "general.textSize.increment")
            << "the focus stays on \"+\" at " << wanted;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
