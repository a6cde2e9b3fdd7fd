// The switcher panel as the dock manager makes it, on a simulated desktop of two displays: it
// opens on the dock's display holding key focus, lists the world's windows, gives the front back
// on a closing the user asked for, closes when another application becomes active or when it
// loses key status (a turn later, for the opening that lost it), follows the catalogue's hooks;
// and each member of the live host, also once the manager, the controller or the catalogue
// feature is gone.
#include "Moorlane/catalog/CatalogProcessRegistry.h"
#include "Moorlane/catalog/WindowCatalogAdapters.h"
#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/kit/DockPopoverPanel.h"
#include "Moorlane/manager/ManagerWindowPanelHost.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/switcher/WindowPanelSystemState.h"
#include "Moorlane/switcher/WindowSwitcherPanelController.h"
#include "platform/access/Accessibility.h"
#include "platform/desktop/Workspace.h"
#include "platform/input/Event.h"
#include "platform/input/HotKeys.h"
#include "platform/input/KeyCodes.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/sim/SimulatedHotKeyCenter.h"
#include "platform/windows/Controls.h"
#include "platform/windows/TableView.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/catalog/WindowTestFacts.h"
#include "tests/Moorlane/manager/SwitcherPanelLiveFixture.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::DesktopWorld;
using testing::SwitcherPanelLive;

// Tells the test how the coordinator dismissed it.
class RecordingPopover final : public DockPopover {
  public:
    DockPopoverPanel &panel() override { return panel_; }
    bool blocksHoverPreviews() const override { return false; }
    void willPresent(const PopoverAnchor &) override {}
    void didDismiss(PopoverDismissReason reason) override { dismissed.push_back(reason); }
    bool staysOpenAcrossRebuilds() const override { return false; }

    std::vector<PopoverDismissReason> dismissed;

  private:
    DockPopoverPanel panel_;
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
    EXPECT_GT(firstRowPixelsDrawn(), 20) << "the row's title and icon are drawn";
}

TEST_F(SwitcherPanelLive, EachLiveHostMemberAsksTheManagerTheWorkspaceOrTheFeature) {
    std::shared_ptr<WindowCatalogFeature> feature = manager->windowCatalogFeature();
    const auto now = [] { return platform::Platform::current().clock->monotonic(); };
    const auto state = WindowPanelSystemState::make(*app.record->mainLoop, now);
    state->feature = feature;
    int permissionRequests = 0;
    WindowPanelHost host =
        systemWindowPanelHost(manager, state, feature, [&] { ++permissionRequests; });

    // prepare: the manager's running applications reach the feature's registry.
    int provided = 0;
    const auto provider = manager->seams.runningAppsProvider;
    ASSERT_TRUE(provider);
    manager->seams.runningAppsProvider = [&provided, provider] {
        ++provided;
        return provider();
    };
    app.desktop->launch({.pid = 302, .bundleID = "org.example.cinder", .name = "Cinder"});
    ASSERT_FALSE(feature->registry().process(302).has_value());
    host.prepare();
    EXPECT_EQ(provided, 1);
    EXPECT_TRUE(feature->registry().process(302).has_value());
    ASSERT_TRUE(feature->registry().process(atlasPID) && feature->registry().process(beaconPID));
    const ProcessInstanceID atlas = feature->registry().process(atlasPID)->instance;
    const ProcessInstanceID beacon = feature->registry().process(beaconPID)->instance;

    // canOpen and windowListAvailability: the manager's answers, which differ while only the
    // Accessibility permission is missing.
    EXPECT_TRUE(host.canOpen());
    EXPECT_EQ(host.windowListAvailability(), Availability::available());
    const std::optional<RuntimeEnvironment> trusted = manager->publishedEnvironment.value();
    ASSERT_TRUE(trusted);
    manager->publishedEnvironment.set(RuntimeEnvironment(RuntimeEnvironment::unrestricted().facts));
    EXPECT_TRUE(host.canOpen()) << "the guidance shows while the permission is missing";
    EXPECT_EQ(host.windowListAvailability(),
              Availability::needsPermission(Permission::accessibility));
    manager->publishedEnvironment.set(*trusted);

    // openPermissionSettings: the function the launch hands in.
    host.openPermissionSettings();
    EXPECT_EQ(permissionRequests, 1);

    // dismissTransient: the open tile popover goes as replaced.
    const auto popover = std::make_shared<RecordingPopover>();
    manager->popovers().present(popover,
                                {.dockID = manager->settings->docks.front().id,
                                 .screenRect = {{200, 0}, {40, 40}},
                                 .edge = DockEdge::bottom},
                                false);
    ASSERT_EQ(manager->popovers().current(), popover);
    host.dismissTransient();
    EXPECT_EQ(manager->popovers().current(), nullptr);
    EXPECT_EQ(popover->dismissed,
              std::vector<PopoverDismissReason>{PopoverDismissReason::replaced});

    // pushHolder and popHolder: the manager's key-focus stack.
    const Uuid holder = host.pushHolder();
    ASSERT_FALSE(manager->keyFocus().stack().empty());
    EXPECT_EQ(manager->keyFocus().stack().back().id, holder);
    EXPECT_EQ(manager->keyFocus().stack().back().name, "windowSwitcher");
    host.popHolder(holder);
    EXPECT_EQ(switcherHolders(), 0);

    // frontmost remembers the application in front; focus goes back only to that one, only
    // while this application is active, and not once forgotten.
    EXPECT_EQ(host.frontmost(), atlas);
    ASSERT_TRUE(state->previousApp);
    EXPECT_EQ(state->previousApp->pid(), atlasPID);
    app.record->windows->activateApp();
    EXPECT_TRUE(host.mayReturnFocus(atlas));
    EXPECT_FALSE(host.mayReturnFocus(beacon));
    ASSERT_TRUE(app.desktop->activate(beaconPID));
    app.time.runUntilIdle();
    EXPECT_FALSE(host.mayReturnFocus(atlas)) << "the user went elsewhere";
    host.returnFocus(beacon);
    app.time.runUntilIdle();
    EXPECT_EQ(frontmostPID(), beaconPID) << "not the remembered application: nothing";
    host.returnFocus(atlas);
    app.time.runUntilIdle();
    EXPECT_EQ(frontmostPID(), atlasPID);
    host.clearFocus();
    EXPECT_EQ(state->previousApp, nullptr);
    app.record->windows->activateApp();
    EXPECT_FALSE(host.mayReturnFocus(atlas));

    // show and hide; displays, the main one being the key window's, pointer and dockDisplay.
    const std::vector<DisplayInfo> displays = manager->displays.value();
    ASSERT_EQ(displays.size(), 2u);
    const auto window = app.record->windows->makeWindow(
        {.nonactivatingPanel = false, .borderless = false, .titled = true});
    window->setFrame({{1600, 100}, {200, 200}}, false);
    ASSERT_TRUE(app.desktop->activate(atlasPID));
    app.time.runUntilIdle();
    ASSERT_FALSE(app.record->windows->appIsActive());
    host.show(*window);
    EXPECT_TRUE(app.record->windows->appIsActive());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isKey());
    const std::vector<WindowPanelDisplay> described = host.displays();
    ASSERT_EQ(described.size(), displays.size());
    for (std::size_t index = 0; index < displays.size(); ++index) {
        EXPECT_EQ(described[index].uuid, displays[index].uuid) << index;
        EXPECT_EQ(described[index].name, displays[index].name) << index;
        EXPECT_EQ(described[index].visibleFrame, displays[index].screen.visibleFrame) << index;
        EXPECT_EQ(described[index].isMain, index == 1) << index;
    }
    host.hide(*window);
    EXPECT_FALSE(window->isVisible());
    movePointer({2000, 400});
    EXPECT_EQ(host.pointer(), (Point{2000, 400}));
    const Uuid dock = manager->settings->docks.front().id;
    EXPECT_EQ(host.dockDisplay(dock), displays[0].uuid);
    EXPECT_EQ(host.dockDisplay(std::nullopt), std::nullopt);
    EXPECT_EQ(host.dockDisplay(Uuid::random()), std::nullopt);

    // icon: the workspace's icon of the registry's application, none for an unknown process.
    EXPECT_NE(host.icon(atlas), nullptr);
    EXPECT_EQ(host.icon(ProcessInstanceID{Uuid::random()}), nullptr);

    // announce: only while the controller exists, at medium priority.
    const auto spoken = [this](const std::string &text) {
        std::vector<int> priorities;
        for (const auto &announcement : accessibility().announcements()) {
            if (announcement.text == text) {
                priorities.push_back(announcement.priority);
            }
        }
        return priorities;
    };
    host.announce("before any controller");
    EXPECT_TRUE(spoken("before any controller").empty());
    auto controller = std::make_shared<WindowSwitcherPanelController>(
        feature->catalog(), host, feature->adapters().makeActionBackend(), now,
        [state](double deadline, std::function<void()> job) {
            return state->schedule(deadline, std::move(job));
        },
        [state](const Uuid &id) { state->cancelScheduled(id); });
    state->controller = controller;
    host.announce("Ledger and Notes");
    EXPECT_EQ(spoken("Ledger and Notes"), std::vector<int>{50});

    // beginObserving replaces the observers of an earlier opening; endObserving ends them.
    host.beginObserving(*window, Uuid::random());
    const std::size_t observers = state->observers.size();
    EXPECT_GT(observers, 0u);
    host.beginObserving(*window, Uuid::random());
    EXPECT_EQ(state->observers.size(), observers);
    controller->open(std::nullopt);
    app.time.advance(1);
    ASSERT_TRUE(controller->isOpen());
    host.endObserving();
    EXPECT_TRUE(state->observers.empty());
    ASSERT_TRUE(app.desktop->activate(beaconPID));
    app.time.runUntilIdle();
    EXPECT_TRUE(controller->isOpen()) << "nobody watches activations any more";
    controller->close(WindowPanelCloseReason::dismissed);

    // The controller released: announce is silent, and an opening's observers do nothing.
    host.beginObserving(*window, *controller->opening());
    state->controller.reset();
    controller.reset();
    host.announce("after the controller");
    EXPECT_TRUE(spoken("after the controller").empty());
    ASSERT_TRUE(app.desktop->activate(atlasPID));
    app.time.runUntilIdle();

    // The manager released: its members answer their defaults; the feature, which the host
    // holds, still answers for the processes.
    const std::weak_ptr<DockManager> weakManager = manager;
    manager->shutdown();
    manager.reset();
    app.time.runUntilIdle();
    ASSERT_TRUE(weakManager.expired());
    EXPECT_FALSE(host.canOpen());
    EXPECT_EQ(host.windowListAvailability(),
              Availability::unavailable(Unavailability::systemRefused));
    // (prepare and dismissTransient have no manager to ask: they do nothing.)
    host.prepare();
    host.dismissTransient();
    const Uuid loose = host.pushHolder();
    host.popHolder(loose);
    EXPECT_NE(loose, holder);
    EXPECT_TRUE(host.displays().empty());
    EXPECT_EQ(host.dockDisplay(dock), std::nullopt);
    EXPECT_EQ(host.frontmost(), atlas);
    EXPECT_NE(host.icon(atlas), nullptr);

    // The host let go, the feature goes with it: nothing else held it. The observers of the
    // last opening, still installed, then find neither controller nor feature.
    const std::weak_ptr<WindowCatalogFeature> weakFeature = feature;
    feature.reset();
    host = {};
    EXPECT_TRUE(weakFeature.expired());
    EXPECT_FALSE(state->observers.empty());
    ASSERT_TRUE(app.desktop->activate(beaconPID));
    app.time.runUntilIdle();
    EXPECT_EQ(frontmostPID(), beaconPID);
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
