// The "macOS Dock" page over a running manager's settings model: its sections in order with the
// helper's only while the link is active and a registered section last; the "Right now" block per
// plan; the visibility block by the availability of controlling the macOS Dock (with the tip that
// opening at login removes), the import row by the application's own reading; the permission
// rows in order or the sandbox note; and the Finder automation row over the live model, whose
// button asks and refreshes and which reaches the pin feature when the application becomes active.
#include "Moorlane/settings/systemdock/SystemDockPage.h"

#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/systemdock/PinFeature.h"
#include "QuilletUI/LayoutProbe.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Answers every check at once with the status the test chose, and counts the checks.
class AnsweringFinderAutomation final : public FinderAutomation {
  public:
    // Completes before it returns, so the caller has the status without the loop running. A test
    // must therefore set the answer before it triggers the check.
    void sync(Completion completion) override {
        ++checks;
        completion(answer);
    }
    // Unknown until a test says otherwise, which is the state where the row tells that macOS asks
    // at first use.
    Status answer = Status::unknown;
    int checks = 0;
};

class SystemDockPageTest : public testing::ManagerFixture {
  protected:
    SystemDockPageTest() {
        MachineState::forgetMemory();
        manager->seams.log = [](const std::string &) {};
        start();
        manager->pin()->finderAutomation = finder;
        LayoutProbe::setEnabled(true);
    }
    // The probe, the page's hooks and the machine state are shared by the whole process and would
    // leak into the next test. The hooks matter most: the Finder test installs one that refers to
    // a local of its own body.
    ~SystemDockPageTest() override {
        LayoutProbe::setEnabled(false);
        LayoutProbe::reset();
        SystemDockPageHooks::shared() = {};
        MachineState::forgetMemory();
    }
    SettingsModel &model() { return *manager->settingsModel(); }
    // Hosts a new page in place of the last one and settles it. The reference stays valid until
    // the next show() or until the host is reset. Without a link the page has no helper section.
    ui::Host &show(HelperLink *link = nullptr) {
        host = std::make_unique<ui::Host>(SystemDockPage{manager->settingsModel(), link},
                                          app.time.mainLoop(), *app.record->fonts);
        settle();
        return *host;
    }
    // Several rounds, because a layout can post work whose result changes the page, which then
    // needs another layout. The last run of the loop finishes what the final layout posted. Needs
    // a host, so call show() first.
    void settle() {
        for (int round = 0; round < 4; ++round) {
            app.time.runUntilIdle();
            host->layout({640, 8000});
        }
        app.time.runUntilIdle();
    }
    // The environment as the manager publishes it; the model reads it at its next refresh.
    void environment(const RuntimeFacts &facts) {
        // Publishing comes first and the model's refresh second: in the other order the model
        // would read the facts from before.
        manager->publishedEnvironment.set(RuntimeEnvironment(facts));
        model().refresh();
        settle();
    }
    // Takes the unrestricted facts and changes the sandbox evidence alone, so no helper operation
    // is offered until a test adds some.
    static RuntimeFacts sandboxed() {
        RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
        facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
        return facts;
    }
    // An empty plan stands for the time before the manager has decided on one. As with the
    // environment, the value must be set before the model refreshes.
    void plan(std::optional<Coexistence::Plan> plan) {
        manager->coexistence.set(std::move(plan));
        model().refreshEnvironment();
        settle();
    }
    // Looks for drawn text and spoken labels alike, since the rows and buttons expose some of
    // their wording just as a label. A negative check therefore rules out both.
    bool shows(const std::string &text) {
        return host->find(ui::Query::text(text)) || host->find(ui::Query::label(text));
    }

    // Initialised before the constructor's body runs, which hands it to the pin feature. The test
    // keeps its own share to change the answer and read the count.
    std::shared_ptr<AnsweringFinderAutomation> finder =
        std::make_shared<AnsweringFinderAutomation>();
    std::unique_ptr<ui::Host> host;
};

// Offers the full set, so the tests need not know which operations a capability asks for and stay
// right when one is added.
std::set<HelperOperation> everyHelperOperation() {
    const auto operations = allCases<HelperOperation>();
    return {operations.begin(), operations.end()};
}

const char *hideTitle = "Hide the macOS Dock while Moorlane is running";
const char *loginTip = "Tip: turn on “Open at login” under “General”. Should your Mac restart "
                       "while the macOS Dock is hidden, Moorlane is then running again right away.";
const char *sandboxNote = "This edition from the Mac App Store runs in the App Sandbox. It asks "
                          "for no permission: what the sandbox does not allow is shown greyed out "
                          "with the reason.";
const char *permissionsFooter =
    "Every permission is optional. The status updates by itself once you granted it.";

TEST(SystemDockPagePermissions, AccessibilityFirstThenEachOtherInUseOnceInCaseOrder) {
    using P = Permission;
    // Accessibility is there even when nothing uses it, as the empty first row shows. In the third
    // row the input order is screen recording, Finder, accessibility; the result puts
    // accessibility first and the other two in the order of the enum. The fourth row gives a
    // permission twice and gets it once.
    const struct {
        std::vector<P> inUse;
        std::vector<P> shown;
    } cases[] = {
        {{}, {P::accessibility}},
        {{P::accessibility}, {P::accessibility}},
        {{P::screenRecording, P::automationFinder, P::accessibility},
         {P::accessibility, P::automationFinder, P::screenRecording}},
        {{P::screenRecording, P::screenRecording}, {P::accessibility, P::screenRecording}},
        {{P::automationFinder}, {P::accessibility, P::automationFinder}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SystemDockPage::permissionsToShow(c.inUse), c.shown);
    }
}

TEST_F(SystemDockPageTest, SectionsStandInOrderAndTheHelperSectionOnlyWhileTheLinkIsActive) {
    // Registered before show(), so the page already finds the extra section when it is built.
    SettingsExtensionRegistry::shared().add(
        {"tests.systemDockExtra", SettingsPage::systemDock,
         [](SettingsModel &) { return probeFrame(ui::text("Extra"), "tests.extra"); }});
    show();
    const std::vector<const char *> order{"systemDock.mode",        "systemDock.visibility",
                                          "systemDock.coexistence", "systemDock.items",
                                          "systemDock.permissions", "tests.extra"};
    // Checks that each named section starts strictly lower than the one before it. Starting from
    // -1 lets the first section lie at 0, while two sections at the same height fail.
    const auto inOrder = [&](std::vector<const char *> names) {
        const ProbeFrames frames = LayoutProbe::frames();
        double last = -1;
        for (const char *name : names) {
            // Guards the at() calls below, which would throw for a missing name. A failure leaves
            // this lambda, not the whole test.
            ASSERT_TRUE(frames.count(name)) << name;
            EXPECT_GT(frames.at(name).origin.y, last) << name;
            last = frames.at(name).origin.y;
        }
    };
    inOrder(order);
    // No link was given to show(), so neither the section's probe nor its title may be there.
    EXPECT_FALSE(host->find(ui::Query::probe("systemDock.helper")));
    EXPECT_FALSE(shows("Moorlane Helper"));

    // A started link (only a sandboxed process starts one), no helper to answer.
    HelperLink::Services services;
    services.sandboxed = [] { return true; };
    // The link's delays, posts and repeats all go to the simulated main loop, so its timing moves
    // with the test's clock and not with real time.
    services.schedule = [this](double seconds, std::function<void()> work) {
        static_cast<void>(app.time.mainLoop().postAfter(seconds, std::move(work)));
    };
    services.toMain = [this](std::function<void()> work) {
        app.time.mainLoop().post(std::move(work));
    };
    services.repeat = [this](double interval, double tolerance, std::function<void()> fire) {
        return app.time.mainLoop().startRepeating(interval, tolerance, std::move(fire));
    };
    const std::shared_ptr<HelperLink> link = HelperLink::make(services);
    link->start({});
    ASSERT_TRUE(link->isStarted());
    // Drops the frames of the first page, so the order checked next rests on what the new page
    // recorded.
    LayoutProbe::reset();
    show(link.get());
    // The helper's section goes between the permissions and the registered one, which stays last.
    inOrder({"systemDock.permissions", "systemDock.helper", "tests.extra"});
    EXPECT_TRUE(shows("Moorlane Helper"));
    link->stop();
}

TEST_F(SystemDockPageTest, RightNowFollowsThePlan) {
    show();
    const char *overlap = "“Step aside where the macOS Dock is visible” is off: a dock of Moorlane "
                          "may lie on the macOS Dock.";
    // With no plan yet, the title is the neutral one and the overlap note is absent, since nothing
    // has been accepted.
    plan(std::nullopt);
    EXPECT_EQ(SystemDockPage::modeTitle(std::nullopt), "macOS Dock");
    EXPECT_TRUE(shows("macOS Dock"));
    EXPECT_TRUE(shows("Moorlane is still looking where the macOS Dock is."));
    EXPECT_FALSE(shows(overlap));

    // The same page follows the new plan without being shown again. Accepting the overlap is what
    // adds the note to the avoid texts.
    plan(Coexistence::Plan{.mode = Coexistence::Mode::avoid,
                           .reason = Coexistence::Reason::userKeepsSystemDock,
                           .overlapAccepted = true});
    EXPECT_TRUE(shows("Moorlane steps aside for the macOS Dock"));
    EXPECT_TRUE(shows("The macOS Dock keeps its place. Moorlane shows no dock where the macOS "
                      "Dock is or slides in."));
    EXPECT_TRUE(shows(overlap));

    // Replacing takes its explanation from the text of the plan's reason, and without an accepted
    // overlap the note from the plan before has to disappear.
    plan(Coexistence::Plan{.mode = Coexistence::Mode::replace,
                           .reason = Coexistence::Reason::hidingSystemDock,
                           .overlapAccepted = false});
    EXPECT_TRUE(shows("Moorlane replaces the macOS Dock"));
    EXPECT_TRUE(shows(DockManager::text(Coexistence::Reason::hidingSystemDock)));
    EXPECT_FALSE(shows(overlap));
}

TEST_F(SystemDockPageTest, HidingIsOfferedUnlessControllingTheMacOSDockIsUnavailable) {
    // True when the button is there and the instructions for doing it by hand are not, so a page
    // that showed both blocks at once would not pass as offering it.
    const auto offersHiding = [this] {
        return host->find(ui::Query::label("Bring the macOS Dock back now")) &&
               !shows("You can do it yourself in System Settings › Desktop & Dock:");
    };
    show();
    // Sandboxed, with the helper offering the capability's operations but lacking Accessibility.
    RuntimeFacts lacking = sandboxed();
    lacking.helperOperations = everyHelperOperation();
    lacking.helperMissingPermissions = {HelperPermission::accessibility};
    environment(lacking);
    // Makes sure the facts above really produce the case meant: with everything offered but
    // Accessibility missing, the capability needs a permission and is not unavailable. Otherwise
    // the next check could pass for another reason.
    ASSERT_EQ(model().state().environment().usable(Capability::systemDockControl).kind(),
              Availability::Kind::needsPermission);
    EXPECT_TRUE(offersHiding()) << "a missing permission keeps the switch";

    // Sandboxed, but the helper offers every operation of the capability and lacks nothing.
    RuntimeFacts helped = sandboxed();
    helped.helperOperations = everyHelperOperation();
    environment(helped);
    ASSERT_TRUE(model().state().environment().usable(Capability::systemDockControl).isAvailable());
    EXPECT_TRUE(offersHiding());

    // Without any helper operations the sandbox rules the capability out, and the instructions
    // take the place of the controls.
    environment(sandboxed());
    EXPECT_FALSE(offersHiding());
    EXPECT_TRUE(shows("To see only Moorlane: turn on “Automatically hide and show the Dock”."));
    EXPECT_TRUE(shows("Not available in this edition from the Mac App Store: the App Sandbox does "
                      "not allow it."));
    // The switch's title stays on the page beside the reason, so the user learns what this edition
    // cannot do.
    EXPECT_TRUE(shows(hideTitle));
    ASSERT_TRUE(host->click(ui::Query::label("Open Desktop & Dock Settings")));
    EXPECT_EQ(app.openedURLs().back(),
              "x-apple.systempreferences:com.apple.Desktop-Settings.extension");
}

TEST_F(SystemDockPageTest, TheSwitchesAreUndoableStepsAndTheTipGoesWithOpeningAtLogin) {
    // A click toggles, so hiding must be off beforehand. The edit comes before the page and the
    // count of steps, which keeps it out of the checks below.
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.hideSystemDock = false; }));
    show();
    EXPECT_FALSE(shows(loginTip));
    const std::size_t steps = model().undoStepCount();
    // One click does two things: it turns hiding on as a single step, and it makes the tip appear,
    // because hiding is now on while opening at login is still off.
    ASSERT_TRUE(host->click(ui::Query::label(hideTitle)));
    settle();
    EXPECT_TRUE(manager->settings->hideSystemDock);
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    EXPECT_TRUE(shows(loginTip));

    // Opening at login on (a release build may register): the tip is gone.
    auto &bundle = static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    bundle.setInfo("CFBundleIdentifier", "com.halvardsen.Moorlane");
    bundle.setInfo("MoorlaneChannel", "live");
    model().state().setLoginItemEnabled(true);
    settle();
    // Confirms that the login item was really registered; a refusal would leave the tip up for a
    // different reason.
    ASSERT_TRUE(model().state().loginItemEnabled());
    EXPECT_FALSE(shows(loginTip));

    // Bring Back turns hiding off as one step, with the toast that says so.
    ASSERT_TRUE(host->click(ui::Query::label("Bring the macOS Dock back now")));
    settle();
    EXPECT_FALSE(manager->settings->hideSystemDock);
    // The next line reads through the toast, so a missing one must end the test here.
    ASSERT_TRUE(model().toast());
    EXPECT_EQ(model().toast()->text, "The macOS Dock is back. Hiding it is now turned off.");

    // Confirms the starting value: the click below must turn stepping aside off, not on.
    ASSERT_TRUE(manager->settings->avoidSystemDock);
    const std::size_t before = model().undoStepCount();
    ASSERT_TRUE(host->click(ui::Query::label("Step aside where the macOS Dock is visible")));
    settle();
    EXPECT_FALSE(manager->settings->avoidSystemDock);
    EXPECT_EQ(model().undoStepCount(), before + 1);
    // Reads the settings file itself, to show that the switch reached the disk and not just the
    // settings in memory. A missing file becomes empty bytes, so the search fails cleanly instead
    // of reading an absent value.
    const Bytes written = fileBytes().value_or(Bytes{});
    EXPECT_NE(std::string(written.begin(), written.end()).find("\"avoidSystemDock\": false"),
              std::string::npos);
    ASSERT_TRUE(model().undo());
    EXPECT_TRUE(manager->settings->avoidSystemDock);
}

TEST_F(SystemDockPageTest, ImportingUsesTheApplicationsOwnReadingWithoutAHelperHint) {
    show();
    // Here availability() is asked, where the test for hiding asks usable(). The helper's offers
    // do not count for it, as the second half shows.
    ASSERT_TRUE(
        model().state().environment().availability(Capability::systemDockRead).isAvailable());
    // Answered "Replace": the shared list becomes the macOS Dock's, with a toast to undo it.
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.setSharedLayout({}); }));
    settle();
    // Queued before the click, because the import asks its question while the click is being
    // handled. One past the first button is the second, “Replace”.
    app.desktop->queueAlert({.answer = {.response = platform::Alert::firstButton + 1}});
    ASSERT_TRUE(host->click(ui::Query::label("Import…")));
    settle();
    EXPECT_FALSE(manager->settings->sharedLayout().items.empty());
    ASSERT_TRUE(model().toast());
    EXPECT_EQ(model().toast()->text, "List replaced with the items of the macOS Dock");

    // Not readable in the sandbox, even where the helper offers everything.
    RuntimeFacts helped = sandboxed();
    // Unreadable preferences together with every helper operation are the telling mix: if the
    // helper's offers counted for this row, it would still be available.
    helped.systemDockPreferencesReadable = false;
    helped.helperOperations = everyHelperOperation();
    environment(helped);
    ASSERT_EQ(model().state().environment().availability(Capability::systemDockRead).kind(),
              Availability::Kind::unavailable);
    // The button goes but the row's title remains, and the row does not send the user to the
    // helper, which could not help with this.
    EXPECT_FALSE(host->find(ui::Query::label("Import…")));
    EXPECT_TRUE(shows("Import the items of the macOS Dock"));
    EXPECT_FALSE(shows("Requires the free Moorlane Helper"));
}

TEST_F(SystemDockPageTest, PermissionRowsInOrderOrTheSandboxNoteAlone) {
    // The first launch's dock shows the Trash: Finder automation is in use.
    show();
    // A precondition: without Finder automation in use the page would have no automation row, and
    // the checks on it below would say nothing.
    ASSERT_EQ(SystemDockPage::permissionsToShow(
                  model().state().environment().permissionsInUse(model().state().settings())),
              (std::vector<Permission>{Permission::accessibility, Permission::automationFinder}));
    EXPECT_TRUE(shows(permissionsFooter));
    const ProbeFrames frames = LayoutProbe::frames();
    ASSERT_TRUE(frames.count("automationPermissionRow"));
    // Built from the model's own answer, so the test holds whether or not Accessibility is granted
    // in the simulated machine.
    const std::string accessibility =
        "Accessibility: " + std::string(model().state().isGranted(Permission::accessibility)
                                            ? "Granted"
                                            : "Not granted (optional)");
    EXPECT_TRUE(shows(accessibility));
    EXPECT_FALSE(shows(sandboxNote));

    environment(sandboxed());
    EXPECT_TRUE(shows(sandboxNote));
    EXPECT_FALSE(shows(permissionsFooter));
    EXPECT_FALSE(host->find(ui::Query::probe("automationPermissionRow")));
    // The grant has not changed in between, so the missing text means that the whole row is gone,
    // not that its status reads differently.
    EXPECT_FALSE(shows(accessibility));
}

TEST_F(SystemDockPageTest, TheFinderRowAsksRefreshesAndFollowsTheFinderWhenTheAppIsActivated) {
    std::vector<Permission> asked;
    // Takes the place of the page's real action, so the click is recorded and nothing is asked or
    // opened. Installed before show(), and cleared by the fixture's destructor.
    SystemDockPageHooks::shared().askOrOpenSettings = [&](Permission permission) {
        asked.push_back(permission);
    };
    show();
    EXPECT_TRUE(shows("Automation: macOS asks at first use"));
    EXPECT_TRUE(host->find(ui::Query::anchor("Automation")));
    ASSERT_TRUE(host->find(ui::Query::probe("automation.openSettings")));
    ASSERT_TRUE(host->click(ui::Query::label("Open System Settings for Automation")));
    // Comparing the whole list also proves that one click asks exactly once.
    EXPECT_EQ(asked, std::vector<Permission>{Permission::automationFinder});

    // Back from System Settings, the permission refused there: the pin feature reads the Finder
    // again, notes the refusal, and the row shows it.
    const int checks = finder->checks;
    finder->answer = FinderAutomation::Status::declined;
    app.record->systemEvents->post(platform::SystemEvent::appDidBecomeActive);
    settle();
    EXPECT_EQ(finder->checks, checks + 1);
    EXPECT_TRUE(shows("Automation: Not granted (optional)"));

    finder->answer = FinderAutomation::Status::granted;
    app.record->systemEvents->post(platform::SystemEvent::appDidBecomeActive);
    settle();
    EXPECT_TRUE(shows("Automation: Granted"));
    // Once granted there is nothing left to do in System Settings, so the button goes with the old
    // status.
    EXPECT_FALSE(host->find(ui::Query::probe("automation.openSettings")));

    // A row no longer shown no longer asks.
    host.reset();
    const int shownChecks = finder->checks;
    app.record->systemEvents->post(platform::SystemEvent::appDidBecomeActive);
    // The loop is run directly because settle() would lay out the host that was just dropped.
    app.time.runUntilIdle();
    EXPECT_EQ(finder->checks, shownChecks);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
