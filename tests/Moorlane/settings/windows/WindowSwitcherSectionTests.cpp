// The Windows page's window switcher section over a running manager and the simulated hot keys:
// the status and reason lines as the shortcut controller and the environment produce them, the
// button that opens the switcher, the recorder's refusals, read-only settings and the preview
// form; and the texts of statuses and reasons as tables.
#include "Moorlane/settings/windows/WindowSwitcherSection.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/manager/ShortcutInactivity.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/pages/WindowSwitcherCopy.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/switcher/WindowSwitcher.h"
#include "Moorlane/switcher/WindowSwitcherPanelController.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/input/HotKeys.h"
#include "platform/sim/SimulatedHotKeyCenter.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = WindowShortcutStatus::Kind;
using Reason = WindowShortcutInactiveReason;

// The shortcut the tests save when nothing should object to it: with accessibility trusted it
// registers and the section shows Active. The same key with the command modifier is the
// conflicting one further down.
const WindowSwitcherShortcut optionTab{48, ShortcutModifiers{ShortcutModifiers::option}};
const char *const sessionInactive =
    "The window switcher is unavailable while this session is inactive.";
const char *const needsAccessibility = "Accessibility permission is required to switch windows.";
const char *const sandboxReason =
    "Not available in this edition from the Mac App Store: the App Sandbox does not allow it.";

// Starts from the unrestricted facts and overrides only accessibility and sandbox evidence, so a
// test that flips one of them changes nothing else in the environment. A call with one argument
// describes a process without sandbox evidence.
RuntimeEnvironment switcherEnvironment(bool trusted, bool sandboxed = false) {
    RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
    facts.accessibilityTrusted = trusted;
    facts.sandboxEvidence = sandboxed ? RuntimeFacts::SandboxEvidence::entitlement
                                      : RuntimeFacts::SandboxEvidence::none;
    return RuntimeEnvironment(facts);
}

TEST(WindowSwitcherTexts, EveryStatusHasItsLineAndAnUnassignedShortcutNone) {
    SimulatedApplication app;
    const struct {
        WindowShortcutStatus status;
        // An empty optional means that there is no line at all, which is not the same as a line
        // with empty text; the unassigned row relies on that difference.
        std::optional<std::string> line;
    } cases[] = {
        {{Kind::registrationFailed, -9878},
         "macOS could not register the new shortcut (code -9878)."},
        {{Kind::unassigned}, std::nullopt},
        {{Kind::active}, "Active"},
        {{Kind::savedInactive}, "Saved, inactive"},
        {{Kind::storageFailed}, "The shortcut edit could not be saved."},
    };
    for (const auto &row : cases) {
        // The rows have no names, so the number of the kind tells which one failed.
        EXPECT_EQ(WindowSwitcherCopy::statusLine(row.status), row.line)
            << static_cast<int>(row.status.kind);
    }
}

TEST(WindowSwitcherTexts, EveryReasonHasItsLine) {
    SimulatedApplication app;
    const Availability sandbox = Availability::unavailable(Unavailability::sandbox);
    const struct {
        Reason reason;
        // The link matters only where the helper could stand in. The same sandbox reason gives the
        // helper line with true and the edition line with false, while the missing permission
        // keeps its own text even with true.
        bool helperLinkActive;
        const char *line;
    } cases[] = {
        {Reason::conflictWith(WindowShortcutConflict::voiceOver), false,
         "Control-Option is reserved for VoiceOver."},
        // The free helper could track windows for a sandboxed process once its link is active.
        {Reason::capability(sandbox), true, "Requires the free Moorlane Helper"},
        {Reason::capability(sandbox), false, sandboxReason},
        {Reason::capability(Availability::unavailable(Unavailability::strippedBuild)), false,
         "Not available in this edition: it does not contain the code for it."},
        {Reason::capability(Availability::needsPermission(Permission::accessibility)), true,
         needsAccessibility},
        {Reason{}, false, sessionInactive},
        {Reason{.kind = Reason::Kind::registrationDisabled}, false, sessionInactive},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(WindowSwitcherCopy::inactivity(row.reason, row.helperLinkActive), row.line)
            << row.line;
    }
}

// Hosts the section over the manager's own settings model. Tests change state through the manager,
// the model or the simulated desktop, and call settle() before they look at the host again.
class WindowSwitcherSectionTest : public ManagerFixture {
  protected:
    void SetUp() override {
        // Has to come first: the next statement already takes the settings model from the running
        // manager.
        startOnSharedTabs();
        host = std::make_unique<ui::Host>(WindowSwitcherSettingsSection{manager->settingsModel()},
                                          app.time.mainLoop(), *app.record->fonts);
        settle();
    }
    SettingsModel &model() { return *manager->settingsModel(); }
    // The first run finishes queued work so that refresh() sees its result, and the second
    // delivers whatever refresh() queued. Layout comes last, so the tree the tests search reflects
    // both.
    void settle() {
        app.time.runUntilIdle();
        model().refresh();
        app.time.runUntilIdle();
        host->layout({700, 900});
    }
    // Trusted: window tracking works, so the shortcut may be registered.
    void trust(bool trusted) {
        // The simulated desktop and the published environment get the same answer, so the two
        // sources cannot contradict each other. Reconciling comes after both, because it decides
        // about the registration from the new state, and settle() then brings the outcome to the
        // host.
        app.desktop->change([trusted](platform::sim::DesktopWorld &world) {
            world.accessibilityTrusted = trusted;
        });
        manager->publishedEnvironment.set(switcherEnvironment(trusted));
        manager->reconcileWindowSwitcherShortcut();
        settle();
    }
    // The cast is unchecked and relies on the fixture having installed the simulated center. Tests
    // need the concrete type for occupy().
    platform::sim::SimulatedHotKeyCenter &hotKeys() {
        return static_cast<platform::sim::SimulatedHotKeyCenter &>(*app.record->hotKeys);
    }
    bool shows(const std::string &text) { return host->find(ui::Query::text(text)) != nullptr; }
    // Null when no node carries the label, which is why tests assert on the result before they
    // first read the node.
    const ui::Node *button(const std::string &label) { return host->find(ui::Query::label(label)); }

    // A member of the derived class is destroyed before those of ManagerFixture, so the host goes
    // before the main loop and fonts it was given.
    std::unique_ptr<ui::Host> host;
};

// trust() is not called here, so the environment is the one the fixture starts with, in which the
// permission is missing.
TEST_F(WindowSwitcherSectionTest, WithoutAccessibilityTheReasonSaysSoAndTheSwitcherStillOpens) {
    EXPECT_TRUE(shows("Window switcher"));
    // Nothing saved: no status line.
    EXPECT_FALSE(shows("Saved, inactive"));
    EXPECT_FALSE(shows("Active"));
    EXPECT_TRUE(shows(needsAccessibility));
    const ui::Node *open = button("Open window switcher");
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->enabled);
    // The node found above is used before settle() runs, while the tree it came from is still the
    // current one.
    EXPECT_TRUE(host->click(*open));
    settle();
    // The panel itself, for no particular dock.
    ASSERT_NE(manager->windowSwitcherPanel(), nullptr);
    EXPECT_TRUE(manager->windowSwitcherPanel()->isOpen());
    EXPECT_EQ(manager->windowSwitcherPanel()->openedFrom(), std::nullopt);
}

TEST_F(WindowSwitcherSectionTest, StatusAndReasonFollowTheRegistrationOfTheSavedShortcut) {
    trust(true);
    // Everything in order and nothing saved: neither line.
    EXPECT_FALSE(shows(needsAccessibility));
    EXPECT_FALSE(shows(sessionInactive));
    EXPECT_FALSE(shows("Active"));

    // The setter registers and stores in one step, and true means that both worked. The refusal
    // below and the storage test show the two ways it returns false.
    ASSERT_TRUE(model().state().setWindowSwitcherShortcut(optionTab));
    settle();
    EXPECT_TRUE(shows("Active"));
    EXPECT_EQ(manager->settings->windowSwitcherShortcut, optionTab);

    // Another application holds the next one: the refusal's code shows, the saved one stays.
    const WindowSwitcherShortcut taken{49, ShortcutModifiers{ShortcutModifiers::option}};
    // Must precede the edit: it makes the simulated center answer alreadyTaken for this key with
    // option, and the edit is what asks for the registration.
    hotKeys().occupy(49, platform::HotKeyModifiers::option, platform::HotKeyStatus::alreadyTaken);
    EXPECT_FALSE(model().state().setWindowSwitcherShortcut(taken));
    settle();
    // The expected code comes from the constant the center was told to return, so the line must
    // carry the refusal's own code.
    EXPECT_TRUE(shows(formatText("macOS could not register the new shortcut (code %d).",
                                 {platform::HotKeyStatus::alreadyTaken})));
    EXPECT_EQ(manager->settings->windowSwitcherShortcut, optionTab);

    // Without the permission the saved shortcut is inactive, and the reason says why.
    trust(false);
    // This line instead of none also shows that losing the permission did not discard the saved
    // shortcut.
    EXPECT_TRUE(shows("Saved, inactive"));
    EXPECT_TRUE(shows(needsAccessibility));
}

TEST_F(WindowSwitcherSectionTest, AnEditThatCannotBeStoredSaysSo) {
    // With the permission in place registration is not the obstacle, which leaves the failed write
    // as the cause of the status.
    trust(true);
    // A folder where the settings file belongs: the next write fails.
    std::filesystem::remove(settingsFile().native());
    std::filesystem::create_directory(settingsFile().native());
    EXPECT_FALSE(model().state().setWindowSwitcherShortcut(optionTab));
    settle();
    EXPECT_TRUE(shows("The shortcut edit could not be saved."));
    // The failed write leaves the settings in memory as they were, so no shortcut appears saved
    // that a restart would lose.
    EXPECT_EQ(manager->settings->windowSwitcherShortcut, std::nullopt);
}

TEST_F(WindowSwitcherSectionTest, AConflictingSavedShortcutIsTheReason) {
    trust(true);
    const WindowSwitcherShortcut commandTab{48, ShortcutModifiers{ShortcutModifiers::command}};
    // Written with the manager's general edit, not with the model's shortcut setter as in the
    // other tests, so the reconcile that judges the shortcut is requested explicitly afterwards.
    ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.windowSwitcherShortcut = commandTab; }));
    manager->reconcileWindowSwitcherShortcut();
    settle();
    EXPECT_TRUE(shows("Command-Tab is reserved for the macOS app switcher."));
}

TEST_F(WindowSwitcherSectionTest, AnInactiveSessionClosesTheButtonAndSaysSo) {
    trust(true);
    app.record->systemEvents->post(platform::SystemEvent::screensDidSleep);
    app.time.runUntilIdle();
    // A precondition: if the manager could still open the switcher, the checks below would say
    // nothing about an inactive session.
    ASSERT_FALSE(manager->windowSwitcherCanOpen());
    // Sleeping screens change nothing the model publishes: the next drawing reads them.
    host = std::make_unique<ui::Host>(WindowSwitcherSettingsSection{manager->settingsModel()},
                                      app.time.mainLoop(), *app.record->fonts);
    settle();
    EXPECT_TRUE(shows(sessionInactive));
    const ui::Node *open = button("Open window switcher");
    ASSERT_NE(open, nullptr);
    // The button stays in the tree and is only disabled, so a lookup that finds it does not mean
    // it can be used.
    EXPECT_FALSE(open->enabled);
}

TEST_F(WindowSwitcherSectionTest, ReadOnlySettingsDisableTheRecorderOnly) {
    trust(true);
    ASSERT_NE(button("Record Shortcut…"), nullptr);
    EXPECT_TRUE(button("Record Shortcut…")->enabled);
    // Read-only settings block the recorder, which would change a stored value, but not the
    // opening of the switcher.
    manager->enterReadOnly("Read-only for the test.");
    settle();
    EXPECT_FALSE(button("Record Shortcut…")->enabled);
    EXPECT_TRUE(button("Open window switcher")->enabled);
}

TEST_F(WindowSwitcherSectionTest, APreviewWithoutTheServicesDisablesBothAndSaysSo) {
    // The model is the running manager's and only the second argument is null, so that null alone
    // turns the content into a preview.
    ui::Host preview(ui::component("Preview",
                                   [model = manager->settingsModel()](ui::Context &) {
                                       return WindowSwitcherSettingsSection::content(model,
                                                                                     nullptr);
                                   }),
                     app.time.mainLoop(), *app.record->fonts);
    // Laid out directly, because settle() only lays out the fixture's own host.
    preview.layout({700, 900});
    // Nothing is saved here, and the hosted section would show no status line in that state; the
    // preview shows this one regardless.
    EXPECT_NE(preview.find(ui::Query::text("Saved, inactive")), nullptr);
    EXPECT_NE(preview.find(
                  ui::Query::text("The window switcher is unavailable in this settings preview.")),
              nullptr);
    // The permission is missing in this test too, yet the preview's own reason takes the place of
    // the accessibility one.
    EXPECT_EQ(preview.find(ui::Query::text(needsAccessibility)), nullptr);
    EXPECT_FALSE(preview.find(ui::Query::label("Open window switcher"))->enabled);
    EXPECT_FALSE(preview.find(ui::Query::label("Record Shortcut…"))->enabled);
}

TEST(WindowSwitcherRegistration, TheSectionIsRegisteredOnceForTheWindowsPage) {
    SettingsExtensionRegistry registry;
    WindowSwitcherSection::registerSection(registry);
    // The second call must add nothing, otherwise the section would stand on the page twice.
    WindowSwitcherSection::registerSection(registry);
    // Fatal on purpose, since front() on an empty list would be undefined.
    ASSERT_EQ(registry.all().size(), 1U);
    EXPECT_EQ(registry.all().front().id, "windows.switcher");
    EXPECT_EQ(registry.all().front().page, SettingsPage::windows);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
