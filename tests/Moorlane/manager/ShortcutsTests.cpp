// The manager's shortcuts on the simulated desktop: hiding all docks or holding auto-hiding ones
// revealed, and the window switcher's and launcher's hot keys: when they may open and register,
// why not, registration following the settings and the conditions, and their edits.
#include "Moorlane/launcher/LauncherPanelController.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "platform/input/HotKeys.h"
#include "platform/sim/SimulatedHotKeyCenter.h"
#include "Moorlane/systemdock/PinFeature.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Reason = WindowShortcutInactiveReason;
using StatusKind = WindowShortcutStatus::Kind;
using platform::HotKeyModifiers;

const WindowSwitcherShortcut optionTab{48, ShortcutModifiers{ShortcutModifiers::option}};
const WindowSwitcherShortcut controlSpace{49, ShortcutModifiers{ShortcutModifiers::control}};
// The same modifiers in the form the hot key center takes. The settings keep a shortcut as one
// value, while registrations and presses are checked by key code and modifier bits.
const std::uint32_t optionBits = HotKeyModifiers::option;
const std::uint32_t controlBits = HotKeyModifiers::control;

// Starts from unrestricted facts and changes only trust and sandbox evidence, so a difference
// between two environments in a test comes from one of these.
RuntimeEnvironment environment(bool trusted, bool sandboxed = false) {
    RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
    facts.accessibilityTrusted = trusted;
    facts.sandboxEvidence = sandboxed ? RuntimeFacts::SandboxEvidence::entitlement
                                      : RuntimeFacts::SandboxEvidence::none;
    return RuntimeEnvironment(facts);
}

// Runs a started manager with its announcements and switcher openings recorded instead of carried
// out, and lets each test choose the environment the shortcuts depend on.
class Shortcuts : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        hideSystemDock();
        // The hooks go in before start, so that nothing the manager does while starting gets past
        // them.
        manager->seams.postAnnouncement = [this](const std::string &text) {
            spoken.push_back(text);
        };
        manager->windowSwitcherOpen = [this](std::optional<Uuid> dock) {
            switcherOpened.push_back(dock);
        };
        // Trusted, so that the environment polls find window tracking usable too.
        app.desktop->change(
            [](platform::sim::DesktopWorld &world) { world.accessibilityTrusted = true; });
        // No answer on Finder automation changes the environment set here.
        manager->pin()->finderAutomation = nullptr;
        start();
        reconcile();
        // Set after the start has settled, so that it replaces the environment the manager found
        // for itself. Then the announcements so far are dropped, and the tests can compare the
        // whole list.
        setEnvironment(environment(true));
        spoken.clear();
    }
    // Publishes the environment and reconciles at once, so that the checks that follow need not
    // wait for a poll.
    void setEnvironment(const RuntimeEnvironment &next) {
        manager->publishedEnvironment.set(next);
        manager->reconcileWindowSwitcherShortcut();
    }
    platform::sim::SimulatedHotKeyCenter &hotKeys() {
        // The cast is unchecked: it relies on the fixture's application record holding the
        // simulated hot key center.
        return static_cast<platform::sim::SimulatedHotKeyCenter &>(*app.record->hotKeys);
    }
    // A second dock on the same display; the first one auto-hides when asked.
    void twoDocks(bool firstAutoHides) {
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            const std::string display = s.docks.front().displayUUID;
            s.addDock(display, DockEdge::left);
            // Read after the second dock is added. The new dock goes to the end, so the first
            // stays at the front; first() and second() depend on that order.
            const Uuid first = s.docks.front().id;
            s.updateDock(first, [&](DockConfig &dock) { dock.autohide = firstAutoHides; });
        }));
        // The edit only queues the work that builds the new dock's controller, so it has to run
        // before the controllers are counted.
        app.time.runUntilIdle();
        ASSERT_EQ(manager->controllerCount(), 2U);
    }
    // Looks the controller up anew at each call, since a rebuild may replace it. A test that needs
    // one beyond a rebuild has to keep the shared pointer itself.
    std::shared_ptr<DockPanelController> first() {
        return manager->controller(manager->settings->docks.front().id);
    }
    std::shared_ptr<DockPanelController> second() {
        return manager->controller(manager->settings->docks.back().id);
    }

    std::vector<std::string> spoken;
    // The dock each opening came from; an empty entry means that it came from no dock, as with the
    // hot key.
    std::vector<std::optional<Uuid>> switcherOpened;
};

TEST_F(Shortcuts, WithoutAutoHidingDocksTheToggleHidesAndShowsEveryDock) {
    // Starting has already rebuilt the docks, so the checks count from here: each toggle adds
    // exactly one rebuild.
    const int rebuilds = manager->counters().rebuilds;
    manager->toggleDocksByShortcut();
    EXPECT_TRUE(manager->docksHiddenByShortcut.value());
    // Hiding takes the controllers away altogether instead of keeping them with hidden panels,
    // which is why showing the docks needs a rebuild too.
    EXPECT_EQ(manager->controllerCount(), 0U);
    EXPECT_EQ(manager->counters().rebuilds, rebuilds + 1);
    manager->toggleDocksByShortcut();
    EXPECT_FALSE(manager->docksHiddenByShortcut.value());
    EXPECT_GT(manager->controllerCount(), 0U);
    EXPECT_EQ(manager->counters().rebuilds, rebuilds + 2);
    EXPECT_EQ(spoken, (std::vector<std::string>{"Docks hidden", "Docks shown"}));
    EXPECT_EQ(manager->lastAnnouncement(), "Docks shown");
}

TEST_F(Shortcuts, WithAnAutoHidingDockTheToggleHoldsItAndReleasesIt) {
    twoDocks(true);
    // parks tells that the dock is of the kind that slides away, isParked that it is away right
    // now. Both must hold, or the reveal below would prove nothing.
    ASSERT_TRUE(first()->parks);
    ASSERT_TRUE(first()->isParked);
    // No toggle rebuilds (the polls that run meanwhile may; a revealed dock runs the macOS
    // Dock's poll at once, which rebuilds only when the macOS Dock changed).
    const auto toggle = [this] {
        const auto ownRebuilds = [this] { return manager->counters().rebuilds; };
        const auto rebuilds = ownRebuilds();
        manager->toggleDocksByShortcut();
        EXPECT_EQ(ownRebuilds(), rebuilds);
    };

    toggle();
    EXPECT_TRUE(first()->isHeldByShortcut);
    EXPECT_FALSE(first()->isParked);
    // Only the auto-hiding dock is held. The flag for hidden docks stays false, because with an
    // auto-hiding dock present the toggle works through holds and hides nothing.
    EXPECT_FALSE(second()->isHeldByShortcut);
    EXPECT_FALSE(manager->docksHiddenByShortcut.value());
    // Held: its usual delay passes and it stays.
    app.time.advance(5);
    EXPECT_FALSE(first()->isParked);

    // Released while the pointer is over it: it stays until the pointer leaves.
    const Rect frame = first()->panel()->frame();
    movePointer({frame.midX(), frame.midY()});
    // The simulated pointer and the controller's own flag are set together, here and when the
    // pointer leaves, so that position and flag agree.
    first()->pointerInside = true;
    toggle();
    EXPECT_FALSE(first()->isHeldByShortcut);
    app.time.advance(5);
    EXPECT_FALSE(first()->isParked);
    movePointer({frame.midX(), frame.maxY() + 400});
    first()->pointerInside = false;

    // The first toggle holds the dock again and the second releases it, this time with the pointer
    // away, so the usual delay ends in parking.
    toggle();
    toggle();
    app.time.advance(5);
    EXPECT_TRUE(first()->isParked);
    // Four toggles give four announcements. The second says hidden although the dock was still in
    // view under the pointer: the words follow the hold, not the moment of parking.
    EXPECT_EQ(spoken, (std::vector<std::string>{"Docks shown", "Docks hidden", "Docks shown",
                                                "Docks hidden"}));
}

TEST_F(Shortcuts, SettingTheStateAnswersAndReleasesHoldsOnlyWhenHiding) {
    twoDocks(true);
    manager->toggleDocksByShortcut();
    ASSERT_TRUE(first()->isHeldByShortcut);
    spoken.clear();
    // Taken while a hold is active, so the checks show that a call with the present value neither
    // rebuilds nor speaks.
    const int rebuilds = manager->counters().rebuilds;

    // The value it has: nothing changes, the hold stays.
    EXPECT_TRUE(manager->setDocksHiddenByShortcut(false));
    EXPECT_TRUE(first()->isHeldByShortcut);
    EXPECT_EQ(manager->counters().rebuilds, rebuilds);
    EXPECT_TRUE(spoken.empty());

    // Keeps the controller alive through the hiding. Afterwards the manager has no controllers
    // left, so first() could no longer be used to ask whether the hold was released.
    const auto held = first();
    EXPECT_TRUE(manager->setDocksHiddenByShortcut(true));
    EXPECT_FALSE(held->isHeldByShortcut);
    EXPECT_EQ(manager->controllerCount(), 0U);
    EXPECT_TRUE(manager->setDocksHiddenByShortcut(true));
    EXPECT_TRUE(manager->setDocksHiddenByShortcut(false));
    EXPECT_EQ(manager->controllerCount(), 2U);
    // Of the four calls since the baseline only two change the value, false to true and back, so
    // there are two rebuilds and two announcements. The repeated values still return true, because
    // the requested state holds.
    EXPECT_EQ(manager->counters().rebuilds, rebuilds + 2);
    EXPECT_EQ(spoken, (std::vector<std::string>{"Docks hidden", "Docks shown"}));

    // After shutdown: refused, and the flag is back to false for the next launch.
    manager->setDocksHiddenByShortcut(true);
    manager->shutdown();
    // Drops the announcement made by the hiding just before shutdown, so that anything spoken from
    // here on comes from the refused calls.
    spoken.clear();
    EXPECT_FALSE(manager->setDocksHiddenByShortcut(true));
    manager->toggleDocksByShortcut();
    EXPECT_FALSE(manager->docksHiddenByShortcut.value());
    EXPECT_TRUE(spoken.empty());
}

// Whether a panel may open and whether its hot key is usable are separate answers. Without
// Accessibility the switcher can still open while its shortcut names the missing permission; the
// launcher is not affected. A sandbox stops both.
TEST_F(Shortcuts, OpeningAndUsableConditionsFollowTheEnvironment) {
    struct Case {
        const char *name;
        RuntimeEnvironment environment;
        bool switcherCanOpen;
        bool launcherCanOpen;
        std::optional<Reason> switcher;
        std::optional<Reason> launcher;
    } cases[] = {
        {"trusted", environment(true), true, true, std::nullopt, std::nullopt},
        {"without Accessibility", environment(false), true, true,
         Reason::capability(Availability::needsPermission(Permission::accessibility)),
         std::nullopt},
        // Never registered in a sandbox, so the launcher says why.
        {"sandboxed", environment(true, true), false, false,
         Reason::capability(environment(true, true).usable(Capability::windowTracking)),
         Reason::capability(Availability::unavailable(Unavailability::sandbox))},
    };
    for (const Case &c : cases) {
        // All rows use the same manager, so each environment has to replace the answers of the row
        // before it.
        setEnvironment(c.environment);
        EXPECT_EQ(manager->windowSwitcherCanOpen(), c.switcherCanOpen) << c.name;
        EXPECT_EQ(manager->launcherCanOpen(), c.launcherCanOpen) << c.name;
        EXPECT_EQ(manager->windowSwitcherInactivity(), c.switcher) << c.name;
        EXPECT_EQ(manager->launcherInactivity(), c.launcher) << c.name;
    }
}

TEST_F(Shortcuts, RegistrationFollowsTheSettingsIdleAndShutdown) {
    // Each edit saves the shortcut and registers its key before it returns: the checks below run
    // without advancing time.
    ASSERT_TRUE(manager->editWindowSwitcherShortcut(optionTab));
    ASSERT_TRUE(manager->editLauncherShortcut(controlSpace));
    EXPECT_TRUE(hotKeys().isRegistered(48, optionBits));
    EXPECT_TRUE(hotKeys().isRegistered(49, controlBits));
    EXPECT_EQ(manager->windowSwitcherShortcutStatus().kind, StatusKind::active);
    EXPECT_EQ(manager->settings->windowSwitcherShortcut, optionTab);

    // A press opens the switcher with no dock.
    EXPECT_TRUE(hotKeys().press(48, optionBits));
    // The press only queues the opening, so the queue has to run before the result can be seen.
    // The switcher ends in the fixture's hook, the launcher in its real panel.
    app.time.runUntilIdle();
    EXPECT_EQ(switcherOpened, (std::vector<std::optional<Uuid>>{std::nullopt}));
    EXPECT_TRUE(hotKeys().press(49, controlBits));
    app.time.runUntilIdle();
    ASSERT_TRUE(manager->launcherPanel());
    EXPECT_TRUE(manager->launcherPanel()->isOpen());

    // Moved to another key.
    const WindowSwitcherShortcut moved{50, ShortcutModifiers{ShortcutModifiers::option}};
    ASSERT_TRUE(manager->editWindowSwitcherShortcut(moved));
    // The old key has to be given up when the new one is taken, or both would open the switcher.
    EXPECT_FALSE(hotKeys().isRegistered(48, optionBits));
    EXPECT_TRUE(hotKeys().isRegistered(50, optionBits));

    // Asleep: the switcher's key is released, the launcher's kept.
    manager->handleDisplayLifecycle(DisplayLifecycle::Event::screensSleep);
    EXPECT_FALSE(hotKeys().isRegistered(50, optionBits));
    EXPECT_TRUE(hotKeys().isRegistered(49, controlBits));
    // The optional holds a plain reason, so the shortcut counts as inactive, yet the setting is
    // kept: the status says saved but inactive.
    EXPECT_EQ(manager->windowSwitcherInactivity(), Reason{});
    EXPECT_EQ(manager->windowSwitcherShortcutStatus().kind, StatusKind::savedInactive);
    manager->handleDisplayLifecycle(DisplayLifecycle::Event::screensWake);
    // The key is not expected back at the moment of waking, only after some seconds have passed.
    app.time.advance(6);
    EXPECT_TRUE(hotKeys().isRegistered(50, optionBits));

    // Shutdown releases both keys, including the launcher's, which sleep had left registered.
    manager->shutdown();
    EXPECT_FALSE(hotKeys().isRegistered(50, optionBits));
    EXPECT_FALSE(hotKeys().isRegistered(49, controlBits));
}

TEST_F(Shortcuts, EditsThatConflictOrCannotBeStoredAreRefused) {
    ASSERT_TRUE(manager->editLauncherShortcut(controlSpace));
    const auto before = fileBytes();
    // The other shortcut's keys, and a rule's conflicts, are refused before anything is written.
    EXPECT_FALSE(manager->editWindowSwitcherShortcut(controlSpace));
    ASSERT_TRUE(manager->editWindowSwitcherShortcut(optionTab));
    EXPECT_FALSE(manager->editLauncherShortcut(optionTab));
    // The accepted edit above changed the file, so the comparison starts again from here: the two
    // refused edits below must leave these bytes alone.
    const auto afterSwitcher = fileBytes();
    EXPECT_NE(before, afterSwitcher);
    EXPECT_FALSE(manager->editWindowSwitcherShortcut(
        WindowSwitcherShortcut{48, ShortcutModifiers{ShortcutModifiers::command}}));
    EXPECT_FALSE(manager->editLauncherShortcut(WindowSwitcherShortcut{
        2, ShortcutModifiers{ShortcutModifiers::control, ShortcutModifiers::shift,
                             ShortcutModifiers::command}}));
    EXPECT_EQ(fileBytes(), afterSwitcher);

    // A saved shortcut that breaks a rule reports its conflict even when all else holds.
    ASSERT_TRUE(manager->edit([](DockSettings &s) {
        // The general edit stores the shortcut without the check that editLauncherShortcut makes,
        // which is how a saved value can break a rule.
        s.launcherShortcut = WindowSwitcherShortcut{49, ShortcutModifiers{}};
    }));
    EXPECT_EQ(manager->launcherInactivity(),
              Reason::conflictWith(WindowShortcutConflict::missingModifier));
    // Never registered: a bare key held globally would be taken from every application.
    EXPECT_FALSE(hotKeys().isRegistered(49, 0));
    // The key registered earlier with Control is gone as well: the saved shortcut has been
    // replaced, and the new one gives nothing to register.
    EXPECT_FALSE(hotKeys().isRegistered(49, controlBits));
    EXPECT_EQ(manager->launcherShortcutStatus().kind, StatusKind::savedInactive);

    // Read-only: refused once, reported, the registration left as it was.
    manager->enterReadOnly("read-only for the test");
    const auto notices = manager->noticeLog->size();
    // An empty value would remove the shortcut. Since the edit is refused, both the key and the
    // saved value stay, and exactly one notice tells of it.
    EXPECT_FALSE(manager->editWindowSwitcherShortcut(std::nullopt));
    EXPECT_EQ(manager->noticeLog->size(), notices + 1);
    EXPECT_TRUE(hotKeys().isRegistered(48, optionBits));
    EXPECT_EQ(manager->settings->windowSwitcherShortcut, optionTab);
}

TEST_F(Shortcuts, RegistrationTurnedOffRegistersNothing) {
    // Turned off before the edit, so the shortcuts are saved but no key is taken at any point.
    manager->allowsWindowShortcutRegistration = false;
    ASSERT_TRUE(manager->edit([](DockSettings &s) {
        s.windowSwitcherShortcut = optionTab;
        s.launcherShortcut = controlSpace;
    }));
    EXPECT_FALSE(hotKeys().isRegistered(48, optionBits));
    EXPECT_FALSE(hotKeys().isRegistered(49, controlBits));
    const Reason disabled{.kind = Reason::Kind::registrationDisabled};
    EXPECT_EQ(manager->windowSwitcherInactivity(), disabled);
    EXPECT_EQ(manager->launcherInactivity(), disabled);
    // A capability comes first.
    setEnvironment(environment(false));
    // Two reasons hold at once here: registration is still off, and the permission is missing. The
    // missing permission is the one reported.
    EXPECT_EQ(manager->windowSwitcherInactivity(),
              Reason::capability(Availability::needsPermission(Permission::accessibility)));
}

TEST_F(Shortcuts, TheLauncherOpensClosesAndStaysShutInASandbox) {
    manager->openLauncher();
    ASSERT_TRUE(manager->launcherPanel());
    EXPECT_TRUE(manager->launcherPanel()->isOpen());
    EXPECT_TRUE(manager->keyFocus().isHeld());
    // The same call closes an open launcher, so it works as a toggle.
    manager->openLauncher();
    EXPECT_FALSE(manager->launcherPanel()->isOpen());

    manager->openWindowSwitcher(manager->settings->docks.front().id);
    ASSERT_TRUE(manager->windowSwitcherPanel());
    // The panel remembers the dock it was opened from, in contrast to a press of the hot key,
    // which passes none.
    EXPECT_EQ(manager->windowSwitcherPanel()->openedFrom(), manager->settings->docks.front().id);

    setEnvironment(environment(true, true));
    // Saving a shortcut still works in a sandbox; only its registration is held back.
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.launcherShortcut = controlSpace; }));
    EXPECT_FALSE(hotKeys().isRegistered(49, controlBits));
    // The launcher is closed at this point, so by its toggling this call would open it. That it
    // stays closed shows the refusal.
    manager->openLauncher();
    EXPECT_FALSE(manager->launcherPanel()->isOpen());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
