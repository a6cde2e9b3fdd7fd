// The start-up questions on virtual time: their order and one at a time, the welcome and the
// permission alerts as ordinary windows whose answers chain the next question, the first run's
// choices reaching the settings through the funnel, the login item (a real autostart entry in
// the test's folder) and the update checker, a closed welcome storing nothing, and the reminder
// after an update that Accessibility is needed.
#include "Moorlane/shell/StartupQuestions.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/MachineState.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/linux/LinuxLoginItemService.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "updates/UpdateChecker.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::Alert;
using platform::AlertAnswer;

// Drives the start-up questions against a simulated desktop whose clock moves when a test advances
// it. A test queues the user's answers first, then runs either the welcome through Onboarding::run
// or the whole sequence through StartupQuestions::begin. Afterwards it compares the events
// recorded by the replaced services, the desktop's call log, the stored settings and the autostart
// file on disk. Onboarding, MachineState and AppEnvironment hold static state, which the fixture
// clears after each test. Buttons are counted from this first response code, so the second button
// is first + 1.
constexpr int first = Alert::firstButton;
constexpr double heldOpen = std::numeric_limits<double>::infinity();

// Sets each fact on its own, so a test can combine a sandbox, the two permissions and refused Dock
// control freely. The Dock's preferences stay readable in each combination, which keeps that fact
// from influencing a result.
RuntimeEnvironment environment(bool sandboxed, bool accessibility, bool screen,
                               bool dockControlRefused = false) {
    RuntimeFacts facts;
    facts.sandboxEvidence = sandboxed ? RuntimeFacts::SandboxEvidence::entitlement
                                      : RuntimeFacts::SandboxEvidence::none;
    facts.accessibilityTrusted = accessibility;
    facts.screenRecordingGranted = screen;
    facts.systemDockPreferencesReadable = true;
    facts.systemDockControlRefused = dockControlRefused;
    return RuntimeEnvironment(facts);
}

class StartupQuestionsTest : public testing::ManagerFixture {
  protected:
    // The login item service and the bundle's identity are in place before start(), and the
    // services are taken from the manager after it. A test changes single facts on top of this
    // release identity.
    StartupQuestionsTest() {
        manager->seams.log = [](const std::string &) {};
        hideSystemDock();
        // The login item as it is on Linux: an autostart entry, here in the test's folder.
        app.record->loginItems = std::make_unique<platform::LinuxLoginItemService>(
            *app.record->files, autostart(), "/opt/Moorlane.app/Contents/MacOS/moorlane");
        bundle().setInfo("CFBundleShortVersionString", "2.0");
        // The release build's identity: only it may open at login.
        bundle().setInfo("CFBundleIdentifier", "com.halvardsen.Moorlane");
        bundle().setInfo("MoorlaneChannel", "live");
        start();
        // Neither permission is granted to begin with, so an answered welcome is followed by the
        // permission alert. Tests that want the welcome alone grant both permissions or set the
        // sandbox.
        AppEnvironment::setCurrent(environment(false, false, false));
        services = StartupServices::system(manager);
        // Records the call in place of opening a window. A dash stands for no dock singled out;
        // otherwise the dock's id follows the word.
        services.showSettings = [this](std::optional<std::string> dock) {
            events.push_back("settings " + dock.value_or("-"));
        };
        // The system's handler is copied before the member is overwritten. Calling
        // services.resolveUnconfirmedHide from inside the replacement would make it call itself
        // without end.
        const auto hide = services.resolveUnconfirmedHide;
        // Records first and then passes the answer on, so the events show the order while the hide
        // setting still changes for real. An empty optional means that nobody has been asked yet
        // and is recorded as "hide?".
        services.resolveUnconfirmedHide = [this, hide](std::optional<bool> agreed) {
            events.push_back(agreed ? (*agreed ? "hide agreed" : "hide declined") : "hide?");
            hide(agreed);
        };
    }
    // What these three hold is static. Left alone, an open welcome, a recorded launch version or a
    // restricted environment would reach the next test in the same process.
    void TearDown() override {
        Onboarding::reset();
        MachineState::forgetMemory();
        AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted());
    }

    Path autostart() const { return app.temp.path() / "home/.config/autostart"; }
    // Looks at the disk and not at the service, so a test sees whether the entry was really
    // written or removed.
    bool loginEntryExists() const {
        return std::filesystem::exists(autostart() / "moorlane.desktop");
    }
    // The cast is unchecked and relies on the fixture's platform record holding a simulated
    // bundle.
    platform::sim::SimulatedAppBundle &bundle() {
        return static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    }
    // Answers are taken in the order they are queued, one for each alert shown, so the welcome's
    // answer has to come before that of the permission alert. The delay is in virtual seconds.
    void answer(AlertAnswer given, double after = 0) {
        app.desktop->queueAlert({.answer = std::move(given), .openFor = after});
    }
    // The alerts shown, by message, and how they were shown.
    std::vector<std::string> shown() const {
        std::vector<std::string> messages;
        // The dialog log can hold other calls too, so it is filtered to those that put an alert on
        // screen. The call's name stays in front of the message because it tells an ordinary
        // window ("present") from a modal session ("runModal").
        for (const auto &call : app.desktop->log().calls("dialogs")) {
            if (call.name == "present" || call.name == "runModal") {
                messages.push_back(call.name + " " + call.arguments.at(0));
            }
        }
        return messages;
    }
    // Suits answers given without delay. Tests whose answers take several seconds call
    // Onboarding::run themselves and advance the clock further.
    void runWelcome() {
        Onboarding::run(manager, updates, services, [this] { events.emplace_back("completion"); });
        // Past the permission requests' delay.
        app.time.advance(1);
    }

    // A checker bound to a plug-in with the host, still waiting for the first run's answer.
    void offerUpdates() {
        // The check handler does nothing, so no result of an update check can mix into a test.
        // With didOnboard false the checker waits, and awaitingOnboarding() stays true until the
        // welcome is answered.
        updates.start(UpdaterHandle{.host = "updates.example",
                                    .check = [](std::string, UpdateTextHandler) {}},
                      "1.0", 100, /*didOnboard=*/false);
    }

    StartupServices services;
    UpdateChecker updates;
    // One list for all recorded services, so that comparing it checks the order between them as
    // well as what was called.
    std::vector<std::string> events;
};

TEST_F(StartupQuestionsTest, TheWelcomeAlertsTextsFollowWhetherTheMacOSDockCanBeControlled) {
    // The two alerts in this test differ in all three arguments. Each block of expectations
    // therefore describes one combination, not the effect of a single argument.
    const auto controllable = Onboarding::makeAlert(true, true, "updates.example");
    EXPECT_EQ(controllable.alert.message, "Welcome to Moorlane");
    EXPECT_EQ(controllable.alert.informative,
              "Moorlane puts its own docks on your displays. Choose what happens to the macOS "
              "Dock.\n\n“Use Moorlane” hides the macOS Dock while Moorlane runs. “Keep macOS "
              "Dock” leaves it unchanged.");
    EXPECT_EQ(controllable.alert.buttons,
              (std::vector<platform::AlertButton>{{"Use Moorlane"}, {"Keep macOS Dock"}}));
    // These are positions in the button list, not response codes: position 0 is "Use Moorlane",
    // which a user's answer reports as first + 0.
    EXPECT_EQ(controllable.returnButton, 0U);
    EXPECT_EQ(controllable.escapeButton, 1U);
    EXPECT_EQ(controllable.alert.checkbox, (platform::Checkbox{"Open Moorlane at login", true}));
    EXPECT_EQ(controllable.alert.accessoryCheckbox,
              (platform::Checkbox{"Update automatically", true}));

    const auto fixed = Onboarding::makeAlert(false, false, std::nullopt);
    EXPECT_EQ(fixed.alert.informative,
              "Moorlane puts its own docks on your displays. The macOS Dock stays: this edition "
              "cannot hide or move it.\n\nYou can change dock positions in settings.");
    EXPECT_EQ(fixed.alert.buttons,
              (std::vector<platform::AlertButton>{{"OK"}, {"Open Desktop & Dock Settings"}}));
    // With no control over the Dock the alert names no button for the Return key, where the other
    // variant names the first.
    EXPECT_FALSE(fixed.returnButton);
    EXPECT_EQ(fixed.alert.checkbox, (platform::Checkbox{"Open Moorlane at login", false}));
    EXPECT_FALSE(fixed.alert.accessoryCheckbox);

    // The permission text takes the application's name from the bundle. With the name changed,
    // "Moorlane Pro" has to appear in all three places where the text speaks of the application.
    bundle().setInfo("CFBundleDisplayName", "Moorlane Pro");
    EXPECT_EQ(Onboarding::makePermissionAlert().alert.informative,
              "Moorlane Pro can show previews of an app’s windows when you point at its icon and "
              "bring windows to the display whose dock you click. For this, macOS asks for two "
              "permissions: “Accessibility” and “Screen Recording”.\n\nScreen Recording: "
              "Optional. Needed only for pictures of windows in the previews. Preview images "
              "stay on your Mac and are not sent to a server. From time to time macOS itself "
              "may ask whether Moorlane Pro may keep this access; that question comes from "
              "macOS and cannot be turned off by Moorlane Pro.");
}

TEST_F(StartupQuestionsTest, UsingMoorlaneStoresTheChoicesThenAsksForThePermissions) {
    offerUpdates();
    // The welcome stays open for 3 s and the permission alert for 2 s more. The clock is advanced
    // by 1 s and then by 10 s, so the first step ends inside the welcome and the second passes
    // both alerts.
    answer({.response = first, .checkboxOn = true, .accessoryCheckboxOn = false}, 3);
    answer({.response = first + 1}, 2);
    Onboarding::run(manager, updates, services, [this] { events.emplace_back("completion"); });
    // A window, not a modal session: the loop turns while the question is open.
    app.time.advance(1);
    EXPECT_TRUE(Onboarding::presentation());
    // One second in, the answer is still two seconds away, and nothing may be stored before it is
    // given.
    EXPECT_FALSE(manager->settings->didOnboard);
    app.time.advance(10);

    EXPECT_EQ(shown(), (std::vector<std::string>{"present Welcome to Moorlane",
                                                 "present Show window previews?"}));
    EXPECT_TRUE(manager->settings->didOnboard);
    EXPECT_FALSE(manager->settings->offerLoginAtFirstSetup);
    EXPECT_TRUE(manager->settings->hideSystemDock);
    // The second button of the permission alert declines, and that switches the window previews
    // off. The first button leaves them on, as the next test shows.
    EXPECT_FALSE(manager->settings->windowPreviews);
    EXPECT_TRUE(loginEntryExists());
    // The answer ends the checker's wait, and the cleared second checkbox reaches it as automatic
    // updates turned off.
    EXPECT_FALSE(updates.awaitingOnboarding());
    EXPECT_FALSE(updates.automaticUpdatesEnabled.value());
    // "Later" continues: the settings window, the tour and then the next question.
    EXPECT_EQ(events, (std::vector<std::string>{"hide agreed", "settings -", "completion"}));
    // The tour runs at its first step, over the Docks page.
    EXPECT_EQ(manager->model()->tourStep(), 0);
    EXPECT_EQ(manager->model()->state().page(), SettingsPage::docks);
    EXPECT_TRUE(manager->model()->state().tourShowsArrangement());
    // Both alerts have to be let go once they are answered; a presentation still held would look
    // like an open question.
    EXPECT_FALSE(Onboarding::presentation());
    EXPECT_FALSE(Onboarding::permissionPresentation());
}

TEST_F(StartupQuestionsTest, SettingUpPermissionsWaitsForTheUserToComeBack) {
    answer({.response = first + 1}); // Keep macOS Dock, login off
    answer({.response = first});     // Set Up Permissions
    runWelcome();
    EXPECT_FALSE(manager->settings->hideSystemDock);
    // Choosing to set up the permissions keeps the previews on, although neither permission has
    // been granted yet.
    EXPECT_TRUE(manager->settings->windowPreviews);
    EXPECT_FALSE(loginEntryExists());
    // No update host: the update checker is told nothing.
    EXPECT_FALSE(updates.host());
    EXPECT_EQ(updates.preferences->value(UpdateChecker::Key::automaticInstall), std::nullopt);
    // No "completion" yet: the next question is held back while the user is in the system's
    // settings.
    EXPECT_EQ(events, (std::vector<std::string>{"hide declined", "settings -"}));

    // The prompts come 0.4 s after the click, with the pane.
    std::vector<std::string> asked;
    for (const auto &call : app.desktop->log().calls("permissions")) {
        asked.push_back(call.name);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"requestScreenCapture", "promptAccessibility",
                                               "openSettingsPane"}));
    // The delay is measured from the last dialog call to the first permission call. Both times are
    // floating-point seconds, hence the small tolerance instead of an exact comparison.
    const auto permissions = app.desktop->log().calls("permissions");
    EXPECT_NEAR(*permissions.front().time - *app.desktop->log().calls("dialogs").back().time,
                Onboarding::permissionRequestDelay, 1e-9);

    // Back from the system's settings: only then the next question.
    app.record->systemEvents->post(platform::SystemEvent::appDidBecomeActive);
    app.time.runUntilIdle();
    EXPECT_EQ(events.back(), "settings -");
    app.record->systemEvents->post(platform::SystemEvent::appDidResignActive);
    app.time.runUntilIdle();
    app.record->systemEvents->post(platform::SystemEvent::appDidBecomeActive);
    app.time.runUntilIdle();
    EXPECT_EQ(events.back(), "completion");
    // A second round of leaving and coming back must not run the completion again. A wait that
    // stayed subscribed after its first success would show up as a count of 2.
    app.record->systemEvents->post(platform::SystemEvent::appDidResignActive);
    app.record->systemEvents->post(platform::SystemEvent::appDidBecomeActive);
    app.time.runUntilIdle();
    EXPECT_EQ(std::count(events.begin(), events.end(), "completion"), 1);
}

TEST_F(StartupQuestionsTest, ClosingTheWelcomeStoresNothingAndAsksNoMore) {
    // The login item was on already: even so, a closed welcome changes nothing.
    ASSERT_TRUE(app.record->loginItems->setEnabled(true));
    // Starts the checker's wait, so that the test can see that closing the welcome does not end
    // it.
    offerUpdates();
    runWelcome(); // closed by the simulated user: nothing queued
    EXPECT_EQ(shown(), std::vector<std::string>{"present Welcome to Moorlane"});
    EXPECT_FALSE(manager->settings->didOnboard);
    EXPECT_TRUE(loginEntryExists());
    EXPECT_TRUE(updates.awaitingOnboarding());
    // Not even the completion is recorded: a closed welcome ends the chain instead of moving on to
    // the next question.
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(Onboarding::presentation());
}

TEST_F(StartupQuestionsTest, WithoutControlOfTheMacOSDockTheSecondButtonOpensItsSettings) {
    // Control of the Dock is refused here without a sandbox, so the choice of buttons follows the
    // refusal itself.
    AppEnvironment::setCurrent(environment(false, true, true, /*dockControlRefused=*/true));
    ASSERT_TRUE(app.record->loginItems->setEnabled(true));
    // In this variant the second button opens the system's settings, yet it still counts as an
    // answer: the first run is stored as done and the login checkbox is applied.
    answer({.response = first + 1, .checkboxOn = false});
    runWelcome();
    EXPECT_EQ(app.desktop->log().calls("dialogs").at(1).arguments.at(2), "OK");
    EXPECT_TRUE(manager->settings->didOnboard);
    EXPECT_FALSE(manager->settings->hideSystemDock);
    // Off while registered: the login item goes.
    EXPECT_FALSE(loginEntryExists());
    const auto opened = app.desktop->log().calls("workspace");
    // Stops the test before back() is called on an empty list, which would be undefined behaviour.
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().arguments.at(0),
              "x-apple.systempreferences:com.apple.Desktop-Settings.extension");
    // Both permissions granted: no permission alert.
    EXPECT_EQ(shown(), std::vector<std::string>{"present Welcome to Moorlane"});
    EXPECT_EQ(events.back(), "completion");
}

TEST_F(StartupQuestionsTest, KeepingTheMacOSDockOpensTheSettingsAtTheDockBesideIt) {
    AppEnvironment::setCurrent(environment(false, true, true));
    ASSERT_FALSE(manager->settings->docks.empty());
    // A copy and not a reference, because its id is read again after the welcome has changed the
    // settings.
    const DockConfig dock = manager->settings->docks.front();
    // Places the macOS Dock on the same display and edge as the first dock. This match is what
    // makes the settings open at that dock's id instead of at none.
    manager->systemDockEdges.set({{dock.displayUUID, dock.edge}});
    answer({.response = first + 1});
    runWelcome();
    EXPECT_EQ(events, (std::vector<std::string>{"hide declined", "settings " + dock.id.text(),
                                                "completion"}));

    // Using Moorlane hides the macOS Dock: no dock is singled out.
    events.clear();
    // The welcome runs a second time although the first run was completed, so Onboarding::run does
    // not look at that itself. The test leaves the Dock's edges as they are, so the missing dock
    // id comes from the different answer.
    answer({.response = first});
    runWelcome();
    EXPECT_EQ(events, (std::vector<std::string>{"hide agreed", "settings -", "completion"}));
}

TEST_F(StartupQuestionsTest, TheSandboxedBuildShowsNoPermissionAlert) {
    // Both permissions are missing, which outside a sandbox would bring up the permission alert.
    // Its absence is therefore due to the sandbox.
    AppEnvironment::setCurrent(environment(true, false, false));
    answer({.response = first});
    runWelcome();
    EXPECT_EQ(shown(), std::vector<std::string>{"present Welcome to Moorlane"});
    EXPECT_TRUE(manager->settings->didOnboard);
    EXPECT_EQ(events.back(), "completion");
}

TEST_F(StartupQuestionsTest, AFailedLoginItemChangeIsToldWithItsReason) {
    AppEnvironment::setCurrent(environment(false, true, true));
    // The autostart folder cannot be made: a file stands in its place.
    app.temp.write("home/.config/autostart", "not a folder");
    answer({.response = first, .checkboxOn = true});
    runWelcome();
    // The failure does not hold up the first run: it is stored as done, a notice tells of the
    // problem and the completion follows.
    EXPECT_TRUE(manager->settings->didOnboard);
    const auto notices = noticeTexts();
    ASSERT_FALSE(notices.empty());
    // Only the beginning is compared, since the reason in the brackets comes from the failed file
    // operation and its wording is not fixed here.
    EXPECT_TRUE(notices.back().starts_with(
        "Moorlane could not change its login item. Check System Settings › General › Login "
        "Items, then try “Open at login” in Moorlane again. (macOS says: "))
        << notices.back();
    EXPECT_EQ(events.back(), "completion");
}

TEST_F(StartupQuestionsTest, ADevelopmentBuildIsRefusedTheLoginItemInItsOwnWords) {
    AppEnvironment::setCurrent(environment(false, true, true));
    // The fixture set the channel to "live". Changing this one value, with the identifier left as
    // it was, is enough for the refusal.
    bundle().setInfo("MoorlaneChannel", "development");
    answer({.response = first, .checkboxOn = true});
    runWelcome();
    EXPECT_TRUE(manager->settings->didOnboard);
    EXPECT_FALSE(loginEntryExists());
    const auto notices = noticeTexts();
    ASSERT_FALSE(notices.empty());
    EXPECT_NE(notices.back().find(
                  "(macOS says: Nur Moorlane Live kann als Anmeldeobjekt eingerichtet werden.)"),
              std::string::npos)
        << notices.back();
}

TEST_F(StartupQuestionsTest, QuestionsRunInOrderOneAtATimeAndBeginOnce) {
    // An onboarded user: the hide confirmation, then the reminder after an update.
    DockSettings onboarded = manager->settings.value();
    onboarded.didOnboard = true;
    manager->applyChecked(onboarded, true, SettingsChange::edit);
    // Returning true stands for a user who accepts the reminder, and this is what makes the
    // request for Accessibility follow it.
    services.presentAccessibilityHint = [this] {
        events.emplace_back("reminder");
        return true;
    };
    services.askPermission = [this](Permission) { events.emplace_back("ask accessibility"); };
    StartupQuestions::AccessGate gate;
    StartupQuestions::begin(gate, manager, updates, services);
    // The same gate is passed again, so this call must add nothing. Without the gate each of the
    // three events below would appear twice.
    StartupQuestions::begin(gate, manager, updates, services);
    EXPECT_EQ(events, (std::vector<std::string>{"hide?", "reminder", "ask accessibility"}));
    EXPECT_EQ(MachineState::string(MachineState::Key::lastLaunchedVersion), "2.0");
    // The hide was never confirmed: asked modally, declined by the simulated user, so the
    // macOS Dock stays.
    EXPECT_EQ(shown(),
              std::vector<std::string>{"runModal Use Moorlane instead of the macOS Dock?"});
    EXPECT_FALSE(manager->settings->hideSystemDock);

    // A move that relaunches ends the questions before any is asked.
    events.clear();
    services.offerMove = [] { return true; };
    // A fresh gate is needed: with the used one begin would return at once, and the empty list
    // would prove nothing about the move.
    StartupQuestions::AccessGate another;
    StartupQuestions::begin(another, manager, updates, services);
    EXPECT_TRUE(events.empty());

    // A question that queues another does not start a second loop: it runs next.
    StartupQuestions::queue().push_back([this] {
        events.emplace_back("one");
        StartupQuestions::queue().push_back([this] { events.emplace_back("three"); });
        StartupQuestions::runAll();
        events.emplace_back("two");
    });
    StartupQuestions::runAll();
    EXPECT_EQ(events, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_FALSE(StartupQuestions::running());
}

TEST_F(StartupQuestionsTest, AFirstLaunchQueuesOnlyTheWelcomeAndItsReminderCannotFollowAtOnce) {
    answer({.response = first});
    answer({.response = first + 1});
    StartupQuestions::AccessGate gate;
    StartupQuestions::begin(gate, manager, updates, services);
    app.time.runUntilIdle();
    EXPECT_TRUE(gate.didBegin);
    // Exactly these two, both as ordinary windows: a hide confirmation or a reminder would add a
    // "runModal" entry.
    EXPECT_EQ(shown(), (std::vector<std::string>{"present Welcome to Moorlane",
                                                 "present Show window previews?"}));
    // Onboarded in this run: the reminder is not due, though the version is recorded.
    EXPECT_EQ(MachineState::string(MachineState::Key::lastLaunchedVersion), "2.0");
}

TEST_F(StartupQuestionsTest, TheReminderIsDueOncePerNewerVersion) {
    // Each row gives the recorded version, the running one, three conditions and whether the
    // reminder is due. The first row shows that versions are compared part by part as numbers: 10
    // is greater than 9, although as text "1.10" sorts before "1.9". With no recorded version the
    // reminder is due for an onboarded user who lacks the permission outside a sandbox.
    const struct {
        std::optional<std::string> last;
        const char *current;
        bool didOnboard;
        bool granted;
        bool sandboxed;
        bool due;
    } cases[] = {
        {"1.9", "1.10", true, false, false, true},
        {"1.10", "1.10", true, false, false, false},
        {"1.10", "1.9", true, false, false, false},
        {std::nullopt, "1.0", true, false, false, true},
        {std::nullopt, "1.0", false, false, false, false},
        {std::nullopt, "1.0", true, true, false, false},
        {std::nullopt, "1.0", true, false, true, false},
        {std::nullopt, "", true, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.last.value_or("none") << " -> " << c.current);
        MachineState::set(c.last, MachineState::Key::lastLaunchedVersion);
        AppEnvironment::setCurrent(environment(c.sandboxed, c.granted, false));
        bundle().setInfo("CFBundleShortVersionString", c.current);
        app.desktop->queueAlert({.answer = {.response = first + 1}});
        // The logs keep growing from case to case, so the checks compare sizes before and after
        // instead of totals.
        const std::size_t before = shown().size();
        const std::size_t asked = app.desktop->log().calls("permissions").size();
        EXPECT_EQ(AccessibilityUpdateHint::runIfNeeded(c.didOnboard, services), c.due);
        // A running version is recorded whether or not the reminder was due. An empty one leaves
        // the recorded value as it was, which the last row checks.
        EXPECT_EQ(MachineState::string(MachineState::Key::lastLaunchedVersion),
                  *c.current ? std::optional<std::string>(c.current) : c.last);
        // Shown modally when due, and "Later" asks for nothing.
        EXPECT_EQ(shown().size() - before, c.due ? 1U : 0U);
        EXPECT_EQ(app.desktop->log().calls("permissions").size(), asked);
        // Where no reminder was shown, the queued answer is still waiting. It is removed here, or
        // the leftovers would be taken before the answer queued after the loop.
        static_cast<void>(app.desktop->takeAlert());
    }
    MachineState::set("1.0", MachineState::Key::lastLaunchedVersion);
    bundle().setInfo("CFBundleShortVersionString", "1.1");
    AppEnvironment::setCurrent(environment(false, false, false));
    // The first button this time: accepting the reminder leads to the settings pane, where "Later"
    // asked for nothing.
    app.desktop->queueAlert({.answer = {.response = first}});
    EXPECT_TRUE(AccessibilityUpdateHint::runIfNeeded(true, services));
    EXPECT_EQ(shown().back(), "runModal Accessibility permission needed");
    EXPECT_EQ(app.desktop->log().calls("permissions").back().name, "openSettingsPane");
}

TEST_F(StartupQuestionsTest, AfterShutdownTheAnswerLeavesSettingsAndLoginItemAlone) {
    AppEnvironment::setCurrent(environment(false, true, true));
    answer({.response = first, .checkboxOn = true}, 5);
    Onboarding::run(manager, updates, services, [this] { events.emplace_back("completion"); });
    app.time.advance(1);
    // The manager shuts down 1 s into a welcome that is answered after 5 s, so the answer arrives
    // at a manager that must no longer change anything.
    manager->shutdown();
    app.time.advance(10);
    EXPECT_FALSE(manager->settings->didOnboard);
    EXPECT_FALSE(loginEntryExists());
    // The settings window and the completion still follow.
    EXPECT_EQ(events, (std::vector<std::string>{"hide agreed", "settings -", "completion"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
