// The switcher panel as the dock manager makes it, on a simulated desktop of two displays: it
// opens on the dock's display holding key focus, lists the world's windows, gives the front back
// on a closing the user asked for, closes when another application becomes active or when it
// loses key status (a turn later, for the opening that lost it), follows the catalogue's hooks,
// and keeps working when the manager is gone.
#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/switcher/WindowSwitcherPanelController.h"
#include "platform/desktop/Workspace.h"
#include "platform/input/Event.h"
#include "platform/input/HotKeys.h"
#include "platform/input/KeyCodes.h"
#include "platform/sim/SimulatedHotKeyCenter.h"
#include "platform/windows/Controls.h"
#include "platform/windows/TableView.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/catalog/WindowTestFacts.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::DesktopWorld;

constexpr std::int32_t atlasPID = 300;
constexpr std::int32_t beaconPID = 301;

class SwitcherPanelLive : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        AppEnvironment::setCurrent(RuntimeEnvironment(windowsInProcess()));
        app.desktop->change([](DesktopWorld &world) {
            world.accessibilityTrusted = true;
            world.displays.push_back({.id = 2, .name = "Side", .frame = {{1440, 0}, {1280, 800}}});
        });
        app.desktop->launch({.pid = atlasPID,
                             .bundleID = "org.example.atlas",
                             .name = "Atlas",
                             .bundlePath = "/Applications/Atlas.app"});
        app.desktop->launch({.pid = beaconPID,
                             .bundleID = "org.example.beacon",
                             .name = "Beacon",
                             .bundlePath = "/Applications/Beacon.app"});
        app.desktop->openWindow(
            {.pid = atlasPID, .bounds = {{100, 100}, {400, 300}}, .title = std::string("Ledger")});
        app.desktop->openWindow(
            {.pid = beaconPID, .bounds = {{1600, 100}, {400, 300}}, .title = std::string("Notes")});
        ASSERT_TRUE(app.desktop->activate(atlasPID));
        hideSystemDock();
        start();
        reconcile();
        RuntimeFacts trusted = RuntimeEnvironment::unrestricted().facts;
        trusted.accessibilityTrusted = true;
        manager->publishedEnvironment.set(RuntimeEnvironment(trusted));
        ASSERT_TRUE(manager->windowSwitcherCanOpen());
    }
    void TearDown() override {
        manager->shutdown();
        app.time.runUntilIdle();
        AppEnvironment::setCurrent(savedEnvironment);
    }

    WindowSwitcherPanelController &panel() { return *manager->windowSwitcherPanel(); }
    // Opens through the manager and lets the catalogue's first round end.
    void open(std::optional<Uuid> dockID) {
        manager->openWindowSwitcher(dockID);
        ASSERT_NE(manager->windowSwitcherPanel(), nullptr);
        ASSERT_TRUE(panel().isOpen());
        app.time.advance(3);
    }
    std::vector<std::string> titles() {
        std::vector<std::string> shown;
        for (const PanelWindowRow &row : panel().rows()) {
            shown.push_back(row.window.title);
        }
        std::sort(shown.begin(), shown.end());
        return shown;
    }
    int switcherHolders() const {
        const auto &stack = manager->keyFocus().stack();
        return static_cast<int>(std::count_if(stack.begin(), stack.end(), [](const auto &holder) {
            return holder.name == "windowSwitcher";
        }));
    }
    std::int32_t frontmostPID() const {
        const auto front = app.record->workspace->frontmost();
        return front ? front->pid() : -1;
    }

    RuntimeEnvironment savedEnvironment = AppEnvironment::current();
};

TEST_F(SwitcherPanelLive, OpensOnTheDocksDisplayListsTheWindowsAndGivesTheFrontBackOnClose) {
    const Uuid dock = manager->settings->docks.front().id;
    const std::vector<DisplayInfo> displays = manager->displays.value();
    ASSERT_EQ(displays.size(), 2u);
    ASSERT_EQ(manager->settings->dock(dock)->displayUUID, displays[0].uuid);
    // The pointer on the side display: the dock's display still wins.
    movePointer({2000, 400});
    open(dock);
    const Rect first = displays[0].screen.visibleFrame;
    EXPECT_EQ(panel().panel().frame().midX(), first.midX());
    EXPECT_EQ(panel().panel().frame().midY(), first.midY());
    EXPECT_TRUE(panel().panel().isVisible());
    EXPECT_TRUE(panel().panel().isKey());
    EXPECT_EQ(switcherHolders(), 1);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Ledger", "Notes"}));
    ASSERT_TRUE(manager->windows() && manager->windows()->isWindowSwitcherOpen);
    EXPECT_TRUE(manager->windows()->isWindowSwitcherOpen()) << "the hover previews are told";
    ASSERT_TRUE(panel().initialFrontmost().has_value()) << "Atlas was in front";

    panel().close(WindowPanelCloseReason::dismissed);
    app.time.runUntilIdle();
    EXPECT_FALSE(panel().panel().isVisible());
    EXPECT_EQ(switcherHolders(), 0);
    EXPECT_EQ(frontmostPID(), atlasPID) << "the front goes back to Atlas";
    EXPECT_FALSE(manager->windows()->isWindowSwitcherOpen());

    // Without a dock: under the pointer.
    open(std::nullopt);
    EXPECT_EQ(panel().panel().frame().midX(), displays[1].screen.visibleFrame.midX());
    // The status menu's second request closes it as toggled, and the front goes back again.
    manager->openWindowSwitcher(std::nullopt);
    app.time.runUntilIdle();
    EXPECT_FALSE(panel().isOpen());
    EXPECT_EQ(frontmostPID(), atlasPID);
}

TEST_F(SwitcherPanelLive, TheShortcutOpensItAndTypingAWordAndReturnSwitchesToItsWindow) {
    manager->windowSwitcherOpen = [this](std::optional<Uuid> dock) {
        manager->openWindowSwitcher(dock);
    };
    // Option-Tab.
    const WindowSwitcherShortcut optionTab{.keyCode = 48, .modifiers = {ShortcutModifiers::option}};
    const std::uint32_t optionBits = platform::HotKeyModifiers::option;
    // Each application's one window is its focused window, as the switch reads it back.
    app.desktop->change([](DesktopWorld &world) {
        for (auto &window : world.windows) {
            window.focused = true;
        }
    });
    ASSERT_TRUE(manager->editWindowSwitcherShortcut(optionTab));
    auto &hotKeys = static_cast<platform::sim::SimulatedHotKeyCenter &>(*app.record->hotKeys);
    ASSERT_TRUE(hotKeys.press(48, optionBits));
    app.time.advance(3);
    ASSERT_NE(manager->windowSwitcherPanel(), nullptr);
    ASSERT_TRUE(panel().isOpen());
    EXPECT_EQ(titles(), (std::vector<std::string>{"Ledger", "Notes"}));

    // Typed into the search field, then Return.
    for (const char letter : std::string("note")) {
        panel().panel().sendEvent({.type = platform::EventType::keyDown,
                                   .keyCode = 0,
                                   .characters = std::string(1, letter)});
    }
    ASSERT_EQ(titles(), std::vector<std::string>{"Notes"});
    panel().panel().sendEvent(
        {.type = platform::EventType::keyDown, .keyCode = platform::KeyCode::downArrow});
    panel().panel().sendEvent(
        {.type = platform::EventType::keyDown, .keyCode = platform::KeyCode::returnKey});
    app.time.advance(3);
    EXPECT_FALSE(panel().isOpen()) << panel().statusField().text;
    EXPECT_EQ(frontmostPID(), beaconPID) << "the matching window's application is in front";
    const auto world = app.desktop->world();
    const auto frontWindow =
        std::find_if(world->windows.begin(), world->windows.end(), [](const auto &window) {
            return window.pid == atlasPID || window.pid == beaconPID;
        });
    ASSERT_NE(frontWindow, world->windows.end());
    EXPECT_EQ(frontWindow->title, "Notes") << "raised in front of the other application's";

    // Pressed twice: open, then closed with the front given back.
    ASSERT_TRUE(app.desktop->activate(atlasPID));
    app.time.runUntilIdle();
    ASSERT_TRUE(hotKeys.press(48, optionBits));
    app.time.advance(1);
    ASSERT_TRUE(panel().isOpen());
    ASSERT_TRUE(hotKeys.press(48, optionBits));
    app.time.advance(1);
    EXPECT_FALSE(panel().isOpen());
    EXPECT_EQ(frontmostPID(), atlasPID);
}

TEST_F(SwitcherPanelLive, TheRendererDrawsTheRowsOfTheWorldsWindows) {
    const platform::CairoDrawingInstalled drawing;
    const std::vector<DisplayInfo> displays = manager->displays.value();
    movePointer({2000, 400});
    open(std::nullopt);
    ASSERT_EQ(titles(), (std::vector<std::string>{"Ledger", "Notes"}));
    EXPECT_EQ(panel().panel().frame().midX(), displays[1].screen.visibleFrame.midX())
        << "on the display under the pointer";
    const auto shown = platform::Renderer::render(panel().panel());
    ASSERT_TRUE(shown.ok());
    // The same panel with no row left: what the rows' area showed was their drawing.
    panel().setQuery("no such window");
    ASSERT_TRUE(panel().rows().empty());
    const auto empty = platform::Renderer::render(panel().panel());
    ASSERT_TRUE(empty.ok());
    ASSERT_EQ(shown->width, empty->width);
    ASSERT_EQ(shown->height, empty->height);
    // The first row's top half (its title), away from the empty text centred on the table.
    platform::TableView &table = panel().table();
    const Rect row = table.convertToView(table.rectOfRow(0), nullptr);
    const double height = panel().panel().frame().height();
    int differing = 0;
    for (int y = static_cast<int>((height - row.maxY()) * shown->scale);
         y < static_cast<int>((height - row.midY()) * shown->scale); ++y) {
        for (int x = static_cast<int>(row.minX() * shown->scale);
             x < static_cast<int>(row.maxX() * shown->scale); ++x) {
            differing +=
                std::equal(shown->pixel(x, y), shown->pixel(x, y) + 4, empty->pixel(x, y)) ? 0 : 1;
        }
    }
    EXPECT_GT(differing, 20) << "the row's title and icon are drawn";
}

TEST_F(SwitcherPanelLive, AnotherApplicationBecomingActiveClosesWithoutGivingTheFrontBack) {
    open(std::nullopt);
    // Activating this application itself changes nothing.
    panel().workspaceActivated(std::nullopt);
    ASSERT_TRUE(app.desktop->activate(beaconPID));
    app.time.runUntilIdle();
    EXPECT_FALSE(panel().isOpen());
    EXPECT_EQ(switcherHolders(), 0);
    EXPECT_EQ(frontmostPID(), beaconPID) << "Beacon keeps the front";
}

TEST_F(SwitcherPanelLive, LosingKeyStatusClosesOnlyTheOpeningThatLostIt) {
    open(std::nullopt);
    const Uuid firstOpening = *panel().opening();
    // Another window of this application takes key status.
    const auto other = app.record->windows->makeWindow(
        {.nonactivatingPanel = false, .borderless = false, .titled = true});
    other->setFrame({{50, 50}, {200, 200}}, false);
    other->orderFrontRegardless();
    other->makeKey();
    app.time.runUntilIdle();
    EXPECT_FALSE(panel().isOpen()) << "focus left the panel";
    EXPECT_NE(frontmostPID(), atlasPID) << "no front given back for focus leaving";

    // A loss of key status reported for the old opening leaves a new one open.
    open(std::nullopt);
    ASSERT_NE(panel().opening(), firstOpening);
    panel().outsideFocusLost(firstOpening, std::nullopt);
    EXPECT_TRUE(panel().isOpen());
}

TEST_F(SwitcherPanelLive, TheCataloguesHooksReachThePanel) {
    open(std::nullopt);
    const auto feature = manager->windowCatalogFeature();
    ASSERT_TRUE(feature->onChange && feature->onInvalidation);
    // Windows that appear show after the next change.
    app.desktop->openWindow(
        {.pid = beaconPID, .bounds = {{1700, 200}, {300, 200}}, .title = std::string("Draft")});
    feature->catalog().choose(CatalogAppSelection::page(0), {});
    app.time.advance(3);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Draft", "Ledger", "Notes"}));
    feature->onInvalidation(CatalogInvalidation::documentReplaced());
    EXPECT_FALSE(panel().isOpen()) << "a replaced settings document closes the panel";
    EXPECT_EQ(switcherHolders(), 0);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
