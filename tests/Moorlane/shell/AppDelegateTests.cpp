// The application delegate on the simulated desktop: the launch in its order, a refused start
// that touches nothing, the quit after a signal (the manager shut down before the lock goes, the
// exit bounded apart from the main thread), Command-Q in the settings window, reopen, becoming
// active and the show-settings request.
#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/keyboard/KeyboardFeature.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/window/SettingsPanelWindow.h"
#include "Moorlane/settings/window/SettingsWindow.h"
#include "Moorlane/shell/AppDelegate.h"
#include "Moorlane/shell/RelaunchFallback.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/support/ReviewRequests.h"
#include "Moorlane/switcher/WindowSwitcher.h"
#include "Moorlane/systemdock/SystemDockControl.h"
#include "core/settings/SettingsEncoding.h"
#include "platform/desktop/DistributedNotifications.h"
#include "platform/input/HotKeys.h"
#include "platform/input/Menus.h"
#include "platform/sim/DesktopServices.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "platform/sim/SimulatedHotKeyCenter.h"
#include "platform/sim/SimulatedSignals.h"
#include "platform/sim/SimulatedUserDefaults.h"
#include "platform/system/Processes.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = InstanceGuard::Outcome::Kind;
using Modifiers = platform::HotKeyModifiers;

class AppDelegateTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // Process-wide: the next test starts as a fresh process would.
        MachineState::setPersists(false);
        MachineState::forgetMemory();
        SystemDockControl::setEnabled(false);
        HelperLink::shared().stop();
        HelperLink::shared().services() = HelperLink::Services::system();
        Onboarding::reset();
        SettingsWindow::reset();
    }

    std::shared_ptr<AppDelegate> makeDelegate(Kind outcome = Kind::acquired) {
        AppDelegate::Services services{
            .acquireInstance =
                [this, outcome] {
                    calls.emplace_back("acquire");
                    return InstanceGuard::Outcome{.kind = outcome};
                },
            .releaseInstance =
                [this] {
                    // The lock goes only once the manager has restored everything.
                    calls.emplace_back(manager->didShutDown() ? "release after shutdown"
                                                              : "release before shutdown");
                },
            .writeError = [this](std::string_view text) { errors += text; },
            .endLoop = [this](int status) { calls.push_back("end " + std::to_string(status)); },
            .activate = [this] { calls.emplace_back("activate"); },
        };
        manager->seams.log = [](const std::string &) {};
        // The macOS Dock hidden by the application: every edge belongs to the docks.
        manager->seams.systemDockEdgeProvider = [](const DisplayInfo &) {
            return std::optional<DockEdge>();
        };
        manager->seams.systemDockSightingProvider = [] {
            return SystemDockLocator::Sighting{.hiddenByMoorlane = true};
        };
        return AppDelegate::make(manager, std::move(services));
    }
    Path folder() const { return app.temp.path() / "home/.config/Moorlane"; }
    platform::sim::SimulatedHotKeyCenter &hotKeys() {
        return static_cast<platform::sim::SimulatedHotKeyCenter &>(*app.record->hotKeys);
    }
    platform::sim::SimulatedSignals &signals() {
        return static_cast<platform::sim::SimulatedSignals &>(*app.record->signals);
    }

    SimulatedApplication app;
    std::shared_ptr<DockManager> manager = DockManager::make();
    std::vector<std::string> calls;
    std::string errors;
};

TEST_F(AppDelegateTest, TheLaunchTakesTheLockSignalsAndStartsTheManager) {
    const auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    app.time.runUntilIdle();

    EXPECT_EQ(AppDelegate::shared(), delegate);
    EXPECT_EQ(calls, std::vector<std::string>{"acquire"});
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(delegate->didStartManager());
    EXPECT_TRUE(manager->didStart());
    EXPECT_EQ(delegate->settingsURL(), folder() / "settings.json");
    EXPECT_TRUE(std::filesystem::exists(folder() / "settings.tabs-v4.json"));
    EXPECT_TRUE(std::filesystem::exists(folder() / "status.json"));
    EXPECT_TRUE(MachineState::persists());
    EXPECT_EQ(delegate->signalSourceCount(), 1U);
    // The launch started the checker before the first run's questions; the settings window
    // reaches it, and the simulated bundle holds no update plug-in.
    EXPECT_TRUE(delegate->updateChecker().awaitingOnboarding());
    EXPECT_EQ(&UpdateChecker::shared(), &delegate->updateChecker());
    EXPECT_EQ(UpdateChecker::shared().availability.value(),
              UpdateChecker::Availability::unavailable(UpdaterUnavailability::missing));
    EXPECT_FALSE(UpdateChecker::shared().isAvailableInThisCopy());
    EXPECT_FALSE(UpdateChecker::shared().updatesWithInstaller);
    // The questions began with the first run's welcome, closed by the simulated user.
    EXPECT_TRUE(delegate->startupAccess().didBegin);
    const auto dialogs = app.desktop->log().calls("dialogs");
    EXPECT_EQ(std::count_if(dialogs.begin(), dialogs.end(),
                            [](const auto &call) { return call.name == "present"; }),
              1);
    // The launch counted today as a day of use.
    EXPECT_EQ(ReviewRequests::load().activeDays, 1);
    EXPECT_FALSE(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
}

// An older sandboxed build's settings are adopted at launch, and its "open at login" goes
// through the login item: only the release build registers.
class AppDelegateAdoption : public AppDelegateTest {
  protected:
    // Whether the launch registered the login item, with the bundle's channel.
    bool launchRegisters(const char *channel) {
        auto &bundle = static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
        bundle.setInfo("CFBundleIdentifier", "com.halvardsen.Moorlane");
        bundle.setInfo("MoorlaneChannel", channel);
        const Bytes document = SettingsEncoding::encode(DockSettings{});
        app.temp.write(Path("home/.config") / std::string(AppDelegate::sandboxedBuildFolder) /
                           std::string(SettingsLocation::fileName),
                       std::string(document.begin(), document.end()));
        static_cast<platform::sim::SimulatedUserDefaults &>(*app.record->defaults)
            .addSuite(AppDelegate::sandboxedBuildFolder)
            .set(std::string(AppDelegate::openAtLoginKey), true);
        const auto delegate = makeDelegate();
        delegate->applicationDidFinishLaunching();
        app.time.runUntilIdle();
        EXPECT_TRUE(std::filesystem::exists(folder() / std::string(SettingsLocation::fileName)));
        const auto logged = app.desktop->log().calls("loginItems");
        return std::any_of(logged.begin(), logged.end(), [](const auto &call) {
            return call.name == "setEnabled" && call.arguments.at(0) == "true";
        });
    }
};

TEST_F(AppDelegateAdoption, TheReleaseBuildOpensAtLoginAsTheOlderBuildDid) {
    EXPECT_TRUE(launchRegisters("live"));
}

TEST_F(AppDelegateAdoption, ADevelopmentBuildLeavesTheLoginItemAlone) {
    EXPECT_FALSE(launchRegisters("development"));
}

TEST_F(AppDelegateTest, ARefusedStartSaysWhyAndTouchesNothing) {
    const struct {
        Kind outcome;
        const char *message;
    } cases[] = {
        {Kind::occupied, "Moorlane is already running; this instance will exit.\n"},
        {Kind::legacyInstance, "Moorlane is already running; this instance will exit.\n"},
        {Kind::unavailable, "Moorlane cannot acquire its instance lock; startup refused.\n"},
    };
    for (const auto &row : cases) {
        calls.clear();
        errors.clear();
        manager = DockManager::make();
        const auto delegate = makeDelegate(row.outcome);
        delegate->applicationDidFinishLaunching();
        app.time.runUntilIdle();
        EXPECT_EQ(errors, row.message);
        // A normal termination, and no lock of its own to release.
        EXPECT_EQ(calls, (std::vector<std::string>{"acquire", "end 0"}));
        EXPECT_FALSE(delegate->didStartManager());
        EXPECT_FALSE(manager->didStart());
        EXPECT_EQ(delegate->signalSourceCount(), 0U);
        EXPECT_FALSE(signals().deliver(SIGTERM));
        EXPECT_FALSE(std::filesystem::exists(folder() / "settings.tabs-v4.json"));
        EXPECT_FALSE(std::filesystem::exists(folder() / "status.json"));
        EXPECT_FALSE(MachineState::persists());
    }
}

TEST_F(AppDelegateTest, ASignalShutsDownReleasesTheLockAfterwardsAndBoundsTheExit) {
    const auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    app.time.advance(2.5);
    ASSERT_GT(manager->controllerCount(), 0U);

    ASSERT_TRUE(signals().deliver(SIGTERM));
    app.time.runUntilIdle();
    EXPECT_TRUE(manager->didShutDown());
    EXPECT_EQ(manager->controllerCount(), 0U);
    EXPECT_EQ(calls, (std::vector<std::string>{"acquire", "release after shutdown", "end 0"}));

    // A second signal changes nothing; the exit still comes 2.0 s after the first, however long
    // the main thread is held up.
    const double signalled = app.time.now();
    ASSERT_TRUE(signals().deliver(SIGINT));
    app.time.runUntilIdle();
    EXPECT_EQ(calls.size(), 3U);
    EXPECT_FALSE(signals().watchdogExit());
    app.time.advance(2.0);
    ASSERT_TRUE(signals().watchdogExit());
    EXPECT_EQ(signals().watchdogExit()->status, 0);
    EXPECT_DOUBLE_EQ(signals().watchdogExit()->at, signalled + 2.0);
}

TEST_F(AppDelegateTest, CommandQInTheVisibleSettingsWindowClosesOnlyTheWindow) {
    const auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    app.time.runUntilIdle();
    const struct {
        std::optional<AppDelegate::KeyDown> event;
        bool windowVisible;
        bool terminates;
    } cases[] = {
        {AppDelegate::KeyDown{Modifiers::command, "q"}, true, false},
        {AppDelegate::KeyDown{Modifiers::command, "Q"}, true, false},
        {AppDelegate::KeyDown{Modifiers::command | Modifiers::shift, "q"}, true, true},
        {AppDelegate::KeyDown{Modifiers::command | Modifiers::control, "q"}, true, true},
        {AppDelegate::KeyDown{Modifiers::command | Modifiers::option, "q"}, true, true},
        {AppDelegate::KeyDown{Modifiers::command, "w"}, true, true},
        {AppDelegate::KeyDown{Modifiers::command, ""}, true, true},
        {std::nullopt, true, true},
        {AppDelegate::KeyDown{Modifiers::command, "q"}, false, true},
    };
    for (const auto &row : cases) {
        SettingsWindow::show(*manager);
        if (!row.windowVisible) {
            SettingsWindow::close();
        }
        manager->isRelaunching = true;
        EXPECT_EQ(delegate->applicationShouldTerminate(row.event), row.terminates);
        if (!row.terminates) {
            EXPECT_FALSE(SettingsWindow::isVisible());
            EXPECT_FALSE(manager->isRelaunching);
        }
    }
    // The cancelled quit left the docks running.
    SettingsWindow::show(*manager);
    delegate->terminate(AppDelegate::KeyDown{Modifiers::command, "q"});
    EXPECT_FALSE(delegate->didTerminate());
    EXPECT_FALSE(manager->didShutDown());
    delegate->terminate();
    EXPECT_TRUE(delegate->didTerminate());
    EXPECT_TRUE(manager->didShutDown());
}

TEST_F(AppDelegateTest, ReopenAndTheShowSettingsRequestOpenTheSettingsWindow) {
    const auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    app.time.runUntilIdle();
    EXPECT_TRUE(delegate->applicationShouldHandleReopen());
    ASSERT_TRUE(SettingsWindow::isVisible());
    const std::shared_ptr<SettingsPanelWindow> first = SettingsWindow::window();
    SettingsWindow::close();
    EXPECT_FALSE(SettingsWindow::isVisible());
    app.record->distributed->post(std::string(AppDelegate::showSettingsNotification), std::nullopt,
                                  {});
    app.time.runUntilIdle();
    // The same window again.
    EXPECT_TRUE(SettingsWindow::isVisible());
    EXPECT_EQ(SettingsWindow::window(), first);
}

// The docks' context menus come with the launch, and their "Settings…" opens the running
// delegate's settings window at the dock.
TEST_F(AppDelegateTest, TheDocksMenusOpenTheSettingsWindowAtTheirDock) {
    const auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    app.time.runUntilIdle();
    ASSERT_FALSE(manager->settings->docks.empty());
    const Uuid dock = manager->settings->docks.front().id;
    ASSERT_TRUE(manager->barMenu);
    const auto menu = manager->barMenu(dock, std::nullopt, 0, false);
    ASSERT_TRUE(menu);
    const auto settings = menu->item("Settings…");
    ASSERT_TRUE(settings && settings->handler);
    settings->handler();
    EXPECT_TRUE(SettingsWindow::isVisible());
    EXPECT_EQ(manager->model()->state().page(), SettingsPage::docks);
    EXPECT_EQ(manager->model()->selectedDockID(), dock);
}

TEST_F(AppDelegateTest, TheLaunchConnectsTheShellsNeighboursAroundTheStartedManager) {
    const auto refused = makeDelegate(Kind::occupied);
    refused->applicationDidFinishLaunching();
    EXPECT_FALSE(SystemDockControl::isEnabled());
    EXPECT_FALSE(HelperLink::shared().isStarted());
    EXPECT_EQ(refused->statusItemUpdates(), 0);

    // The link starts only with sandbox evidence, which the rest of the test lends it (with
    // nothing to connect to).
    HelperLink::shared().services().sandboxed = [] { return true; };
    HelperLink::shared().services().connect = [] {
        return std::shared_ptr<platform::HelperConnection>();
    };
    manager = DockManager::make();
    const auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    EXPECT_TRUE(HelperLink::shared().isStarted());
    EXPECT_TRUE(SystemDockControl::isEnabled());
    EXPECT_TRUE(manager->systemDockControlAllowed());
    // Once at once, once more on a later turn for the settings current at subscription.
    EXPECT_EQ(delegate->statusItemUpdates(), 1);
    EXPECT_EQ(delegate->shortcutUpdates(), 1);
    app.time.runUntilIdle();
    EXPECT_EQ(delegate->statusItemUpdates(), 2);
    EXPECT_EQ(delegate->shortcutUpdates(), 2);

    // A settings change updates both, never inside the change itself.
    ASSERT_TRUE(manager->edit([](DockSettings &settings) { settings.avoidSystemDock = false; }));
    EXPECT_EQ(delegate->statusItemUpdates(), 2);
    app.time.runUntilIdle();
    EXPECT_EQ(delegate->statusItemUpdates(), 3);
    EXPECT_EQ(delegate->shortcutUpdates(), 3);
    // A pending update changes only the status item.
    delegate->updateChecker().pendingVersion.set(std::string("2.0"));
    app.time.runUntilIdle();
    EXPECT_EQ(delegate->statusItemUpdates(), 4);
    EXPECT_EQ(delegate->shortcutUpdates(), 3);

    // The switcher opens on the main thread through the manager (past the quiet period after
    // start and trusted, so that window tracking is usable and it can open).
    app.time.advance(2.5);
    RuntimeFacts trusted = RuntimeEnvironment::unrestricted().facts;
    trusted.accessibilityTrusted = true;
    manager->publishedEnvironment.set(RuntimeEnvironment(trusted));
    ASSERT_TRUE(manager->windowSwitcherCanOpen());
    ASSERT_TRUE(manager->windowSwitcherOpen);
    const Uuid dock = manager->settings->docks.front().id;
    manager->windowSwitcherOpen(dock);
    ASSERT_NE(manager->windowSwitcherPanel(), nullptr);
    EXPECT_TRUE(manager->windowSwitcherPanel()->isOpen());
    EXPECT_EQ(manager->windowSwitcherPanel()->openedFrom(), dock);

    // The helper's change rewrites the status file and looks at the macOS Dock again.
    const int rebuilds = manager->counters().rebuilds;
    HelperLink::shared().changed();
    EXPECT_EQ(manager->counters().rebuilds, rebuilds + 1);

    // The focus shortcut toggles keyboard navigation.
    std::shared_ptr<KeyboardFeature> keyboard;
    for (const auto &feature : manager->features()) {
        keyboard = keyboard ? keyboard : std::dynamic_pointer_cast<KeyboardFeature>(feature);
    }
    ASSERT_TRUE(keyboard);
    ASSERT_TRUE(app.hotKeys.hasAction(DockShortcut::toggleDocks));
    ASSERT_TRUE(app.hotKeys.isRegistered(DockShortcut::focusDocks));
    ASSERT_TRUE(hotKeys().press(3, Modifiers::control | Modifiers::shift | Modifiers::command));
    app.time.runUntilIdle();
    EXPECT_TRUE(keyboard->state().active);

    // The update installer's announcement makes the quit a relaunch; this copy starts no
    // fallback process, so the shutdown still restores the macOS Dock.
    EXPECT_FALSE(manager->isRelaunching);
    RelaunchFallback::willRelaunch().send();
    EXPECT_TRUE(manager->isRelaunching);
}

TEST_F(AppDelegateTest, ReopenBringsAnOpenStartupAlertForwardInsteadOfTheSettings) {
    // The welcome stays open until the simulated user answers.
    app.desktop->queueAlert({.answer = {}, .openFor = std::numeric_limits<double>::infinity()});
    const auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    app.time.runUntilIdle();
    const auto welcome = Onboarding::presentation();
    ASSERT_TRUE(welcome && welcome->window());
    app.desktop->queueAlert({.answer = {}, .openFor = std::numeric_limits<double>::infinity()});
    const auto permission = std::make_shared<OnboardingPresentation>(
        Onboarding::makePermissionAlert(), [](const platform::AlertAnswer &) {});
    permission->show(StartupServices::system(manager));
    const auto timesInFront = [](const std::shared_ptr<OnboardingPresentation> &shown) {
        return static_cast<platform::sim::SimulatedPresentedAlert &>(*shown->window())
            .timesOrderedFront();
    };
    const struct {
        bool permissionOpen;
        std::shared_ptr<OnboardingPresentation> expectedFront;
    } cases[] = {
        {false, welcome},
        // The permission alert first.
        {true, permission},
    };
    for (const auto &c : cases) {
        Onboarding::permissionPresentation() = c.permissionOpen ? permission : nullptr;
        const int before = timesInFront(c.expectedFront);
        calls.clear();
        EXPECT_FALSE(delegate->applicationShouldHandleReopen());
        EXPECT_EQ(timesInFront(c.expectedFront), before + 1);
        EXPECT_EQ(calls, std::vector<std::string>{"activate"});
    }
    EXPECT_FALSE(SettingsWindow::window());
}

TEST_F(AppDelegateTest, QuittingEndsAWelcomeAlertWaitingForItsAnswerAsAborted) {
    app.desktop->queueAlert({.answer = {}, .openFor = std::numeric_limits<double>::infinity()});
    const auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    app.time.runUntilIdle();
    const auto welcome = Onboarding::presentation();
    ASSERT_TRUE(welcome && welcome->hasCompletion());
    delegate->terminate();
    // Answered as closed: forgotten, its window gone, nothing stored.
    EXPECT_FALSE(Onboarding::presentation());
    EXPECT_FALSE(welcome->window()->isOpen());
    EXPECT_FALSE(welcome->hasCompletion());
    EXPECT_FALSE(manager->settings->didOnboard);
    EXPECT_TRUE(manager->didShutDown());
    app.time.runUntilIdle();
    for (const auto &call : app.desktop->log().calls("dialogs")) {
        EXPECT_NE(call.name, "answer");
    }
}

TEST_F(AppDelegateTest, BecomingActiveRefreshesTheStatusFileOnlyOnceStarted) {
    const auto refused = makeDelegate(Kind::occupied);
    refused->applicationDidFinishLaunching();
    refused->applicationDidBecomeActive();
    EXPECT_FALSE(std::filesystem::exists(folder() / "status.json"));

    manager = DockManager::make();
    const auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    app.time.runUntilIdle();
    const auto written = std::filesystem::last_write_time(folder() / "status.json");
    delegate->applicationDidBecomeActive();
    // Nothing it reports changed: the file stays as it was.
    EXPECT_EQ(std::filesystem::last_write_time(folder() / "status.json"), written);

    // The desktop's activation of this process is what calls it; another's is not. Each call
    // journals a focus entry from unknown to active.
    ASSERT_TRUE(manager->diagnostics);
    const auto becameActive = [&] {
        manager->diagnostics->flush();
        std::ifstream in(folder() / "diagnostics" / "events.jsonl");
        int count = 0;
        for (std::string line; std::getline(in, line);) {
            count +=
                line.find("\"after\":\"active\",\"before\":\"unknown\"") != std::string::npos &&
                line.find("\"kind\":\"focus\"") != std::string::npos;
        }
        return count;
    };
    delegate->observeActivation();
    const std::int32_t own = app.record->processes->currentProcessID();
    app.desktop->launch({.pid = own + 1, .bundleID = "org.example.other"});
    app.desktop->launch({.pid = own, .bundleID = "com.halvardsen.Moorlane"});
    ASSERT_TRUE(app.desktop->activate(own + 1));
    app.time.runUntilIdle();
    const int others = becameActive();
    ASSERT_TRUE(app.desktop->activate(own));
    app.time.runUntilIdle();
    EXPECT_EQ(becameActive(), others + 1);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
