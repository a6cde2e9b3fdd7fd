// What the application says of each permission (titles by system version, purposes, steps with
// the bundle's own name, pane addresses), and asking for one: the prompt and the pane outside
// the sandbox, the helper inside it while its link is active, the older pane when the current
// one does not open, and nothing ever granted by asking.
#include "Moorlane/shell/PermissionCenter.h"

#include "Moorlane/support/AppEnvironment.h"
#include "platform/desktop/Permissions.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/settings/systemdock/SystemDockPage.h"
#include "Moorlane/support/MachineState.h"
#include "platform/sim/Helper.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Flattens the recorded calls of the "permissions" seam into one string each: the name, then the
// first argument after a space, then " -> " and the result. Empty parts are left out, so a call
// that went through is just "promptAccessibility" or "openSettingsPane" with its address, while a
// refused one ends in " -> refused". The log adds up over a test, so later checks see the earlier
// calls too.
std::vector<std::string> permissionCalls(const SimulatedApplication &app) {
    std::vector<std::string> calls;
    for (const auto &call : app.desktop->log().calls("permissions")) {
        calls.push_back(call.name + (call.arguments.empty() ? "" : " " + call.arguments[0]) +
                        (call.result.empty() ? "" : " -> " + call.result));
    }
    return calls;
}

struct PermissionFixture : ::testing::Test {
    // The services and the current environment are shared by the whole process. Tests put in
    // lambdas that refer to their own locals, so both must be put back here before another test
    // asks for a permission.
    void TearDown() override {
        PermissionCenter::services() = PermissionCenter::Services::system();
        AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted());
    }
    // The cast is unchecked: it relies on the record holding a simulated bundle, which is what
    // offers setInfo.
    platform::sim::SimulatedAppBundle &bundle() {
        return static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    }
    SimulatedApplication app;
};

TEST_F(PermissionFixture, TitlesFollowTheSystemVersionAndTheFirstStepNamesThePane) {
    const struct {
        int version;
        Permission permission;
        const char *title;
    } cases[] = {
        {26, Permission::accessibility, "Accessibility"},
        {26, Permission::automationFinder, "Automation"},
        {26, Permission::screenRecording, "Screen Recording"},
        {27, Permission::accessibility, "Device Control and Data Access"},
        {27, Permission::automationFinder, "Automation"},
        {27, Permission::screenRecording, "Screen & System Audio Recording"},
    };
    for (const auto &c : cases) {
        // One application serves all rows, so the names have to follow the version at the time of
        // each call; a title kept from the rows for 26 would fail those for 27.
        app.record->systemMajorVersion = c.version;
        SCOPED_TRACE(::testing::Message() << c.version << " " << c.title);
        EXPECT_EQ(PermissionNames::title(c.permission), c.title);
        const auto steps = PermissionNames::steps(c.permission);
        // Automation has no pane to open first, since the system's own question comes from using
        // the Finder. Its first step therefore differs and stays the same under both versions.
        if (c.permission == Permission::automationFinder) {
            EXPECT_EQ(steps[0], "Use “Empty Trash…” in the menu of the Trash once. macOS asks "
                                "whether Moorlane may control the Finder; click “OK”.");
        } else {
            // The row's title is used again here, so the step and the title cannot drift apart:
            // under 27 the accessibility step must read "The pane “Device Control and Data Access”
            // opens."
            EXPECT_EQ(steps[0], std::string("Click “Open System Settings”. The pane “") + c.title +
                                    "” opens.");
            EXPECT_EQ(steps[2], "Come back here: the status changes to “Granted” by itself. You "
                                "can turn the switch off again at any time.");
        }
    }
    // The last row left the version at 27, so both purposes are read under it. Only the end of one
    // and the start of the other are fixed; the wording between is free to change.
    EXPECT_TRUE(PermissionNames::purpose(Permission::accessibility)
                    .ends_with("turned on. With this permission Moorlane can also move windows "
                               "to the display you clicked on and bring back a minimised window "
                               "of an app that does not react to the click."));
    EXPECT_TRUE(PermissionNames::purpose(Permission::automationFinder).starts_with("Optional."));
}

TEST_F(PermissionFixture, PaneAddressesCarryThePermissionsAnchor) {
    const struct {
        Permission permission;
        const char *anchor;
    } cases[] = {
        {Permission::accessibility, "Privacy_Accessibility"},
        {Permission::automationFinder, "Privacy_Automation"},
        {Permission::screenRecording, "Privacy_ScreenCapture"},
    };
    for (const auto &c : cases) {
        // The current and the older address share the anchor and differ only before the question
        // mark, so a permission whose two addresses disagree on the anchor fails in one of the two
        // checks.
        EXPECT_EQ(PermissionNames::settingsURL(c.permission)->absoluteString(),
                  std::string("x-apple.systempreferences:com.apple.settings.PrivacySecurity."
                              "extension?") +
                      c.anchor);
        EXPECT_EQ(PermissionNames::legacySettingsURL(c.permission)->absoluteString(),
                  std::string("x-apple.systempreferences:com.apple.preference.security?") +
                      c.anchor);
    }
}

TEST_F(PermissionFixture, StepsNameTheProductAsTheBundleDoesOnlyForALongerNameOfIt) {
    const struct {
        const char *displayName;
        const char *expected;
    } cases[] = {
        {"Moorlane Pro", "If you declined: click “Open System Settings”, find “Moorlane Pro” "
                         "under “Automation” and turn on “Finder”."},
        // Not longer, or not beginning with the product's name: unchanged.
        {"Moorlane", "If you declined: click “Open System Settings”, find “Moorlane” under "
                     "“Automation” and turn on “Finder”."},
        {"Harbour", "If you declined: click “Open System Settings”, find “Moorlane” under "
                    "“Automation” and turn on “Finder”."},
    };
    for (const auto &c : cases) {
        // Each row overwrites the name on the same bundle, so no row depends on the one before.
        // "Harbour" must fall back to “Moorlane”, not keep an earlier row's name.
        bundle().setInfo("CFBundleDisplayName", c.displayName);
        EXPECT_EQ(PermissionNames::steps(Permission::automationFinder)[1], c.expected);
    }
    // The table ended with "Harbour", so the longer name is set again. Both occurrences must be
    // replaced, and the inserted name, which itself begins with "Moorlane", must not be replaced a
    // second time into "Moorlane Pro Pro".
    bundle().setInfo("CFBundleDisplayName", "Moorlane Pro");
    EXPECT_EQ(PermissionNames::namingProduct("Moorlane and Moorlane"),
              "Moorlane Pro and Moorlane Pro");
}

TEST_F(PermissionFixture, AskingPromptsWhereTheSystemHasAPromptAndOpensThePane) {
    const std::string pane =
        "openSettingsPane x-apple.systempreferences:com.apple.settings.PrivacySecurity."
        "extension?";
    PermissionCenter::askOrOpenSettings(Permission::accessibility);
    PermissionCenter::askOrOpenSettings(Permission::screenRecording);
    // Automation never prompts: the system asks by itself when the Finder is first addressed.
    PermissionCenter::askOrOpenSettings(Permission::automationFinder);
    // Comparing the whole list fixes order and number: each prompt comes before its pane, each
    // request opens one pane, and Automation adds a pane without a prompt.
    EXPECT_EQ(permissionCalls(app), (std::vector<std::string>{
                                        "promptAccessibility",
                                        pane + "Privacy_Accessibility",
                                        "requestScreenCapture",
                                        pane + "Privacy_ScreenCapture",
                                        pane + "Privacy_Automation",
                                    }));
    // Asking grants nothing.
    EXPECT_FALSE(app.record->permissions->accessibilityTrusted(false));
    EXPECT_FALSE(app.record->permissions->screenCaptureGranted());
}

TEST_F(PermissionFixture, WhenTheCurrentPaneDoesNotOpenTheOlderOneOpensOnce) {
    // Only the first pane call is refused, so the second attempt, at the older address, goes
    // through and is logged without a result.
    app.desktop->script().add(
        {.seam = "permissions", .name = "openSettingsPane", .nthCall = 1, .refuse = true});
    PermissionCenter::askOrOpenSettings(Permission::automationFinder);
    EXPECT_EQ(permissionCalls(app),
              (std::vector<std::string>{
                  "openSettingsPane x-apple.systempreferences:com.apple.settings.PrivacySecurity."
                  "extension?Privacy_Automation -> refused",
                  "openSettingsPane "
                  "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation",
              }));
}

TEST_F(PermissionFixture, TheSandboxedBuildAsksThroughAnActiveHelperLinkOnlyForItsPermissions) {
    RuntimeFacts facts;
    // This evidence alone makes the environment a sandboxed one; it has to be current before the
    // first request, because the way of asking is chosen from it.
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    AppEnvironment::setCurrent(RuntimeEnvironment(facts));
    std::vector<HelperPermission> askedHelper;
    // A reference to the shared services, not a copy: replacing a function further down changes
    // how the next request is handled.
    auto &services = PermissionCenter::services();
    services.helperLinkActive = [] { return true; };
    services.askHelper = [&](HelperPermission permission) { askedHelper.push_back(permission); };

    PermissionCenter::askOrOpenSettings(Permission::screenRecording);
    PermissionCenter::askOrOpenSettings(Permission::accessibility);
    EXPECT_EQ(askedHelper, (std::vector<HelperPermission>{HelperPermission::screenRecording,
                                                          HelperPermission::accessibility}));
    // Neither a prompt nor a pane was recorded in this process; both requests went to the helper
    // alone.
    EXPECT_TRUE(permissionCalls(app).empty());

    // Automation still goes to its pane; the sandbox shows no prompt.
    PermissionCenter::askOrOpenSettings(Permission::automationFinder);
    // Still the two from before: an active link does not take over Automation.
    EXPECT_EQ(askedHelper.size(), 2U);
    EXPECT_EQ(permissionCalls(app),
              std::vector<std::string>{"openSettingsPane x-apple.systempreferences:com.apple."
                                       "settings.PrivacySecurity.extension?Privacy_Automation"});

    // Without the link, the sandboxed build prompts for nothing and only opens the pane.
    services.helperLinkActive = [] { return false; };
    PermissionCenter::askOrOpenSettings(Permission::accessibility);
    EXPECT_EQ(askedHelper.size(), 2U);
    // The Automation pane is still in the log, so the newest entry is the one to look at. The
    // total of two, one pane from each request, then shows that no prompt was recorded in between.
    EXPECT_EQ(permissionCalls(app).back(),
              "openSettingsPane x-apple.systempreferences:com.apple.settings.PrivacySecurity."
              "extension?Privacy_Accessibility");
    EXPECT_EQ(permissionCalls(app).size(), 2U);
}

// With sandbox evidence the live services ask through the started link: the helper gets a
// request that needs the permission, and the pane opens.
TEST_F(PermissionFixture, WithSandboxEvidenceThePermissionCentreAsksThroughTheLink) {
    RuntimeFacts facts;
    // Inherited evidence counts as a sandbox just as the entitlement does in the test above. The
    // services are left as they are here, so the real path to the link is exercised.
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::inherited;
    AppEnvironment::setCurrent(RuntimeEnvironment(facts));
    // The helper works on the simulated main loop, so its answers arrive only when the test lets
    // that loop run.
    auto helper = platform::sim::Helper::make(*app.record->mainLoop);
    // The last list names accessibility as missing, which the link later reports as the reason it
    // is not ready.
    helper->setHelloAnswer({4, {"badges", "windowPicture"}, {"accessibility"}});
    std::vector<HelperRequest> asked;
    // Notes every request the helper receives and answers it as done. The greeting does not pass
    // through here, or the list compared below would hold more than one request.
    helper->setService([&](const Bytes &bytes) {
        asked.push_back(HelperProtocol::decodeRequest(bytes));
        return HelperProtocol::encode(HelperReply::done());
    });
    app.record->helper = helper->connector();
    HelperLink &link = HelperLink::shared();
    link.services().settingsURL = [](Permission permission) {
        return PermissionNames::settingsURL(permission);
    };
    // Starting only begins the exchange; the state can be checked once the loop has run dry.
    link.start({});
    app.time.runUntilIdle();
    // A link waiting for a permission is not ready, yet it still has to carry the request for that
    // very permission.
    ASSERT_EQ(link.state(), HelperLinkState::notReady({HelperPermission::accessibility}));

    PermissionCenter::askOrOpenSettings(Permission::accessibility);
    app.time.runUntilIdle();
    // The list was never cleared, so a single badges request also shows that starting the link
    // sent none by itself.
    EXPECT_EQ(asked, std::vector<HelperRequest>{HelperRequest::badges()});
    EXPECT_EQ(permissionCalls(app),
              std::vector<std::string>{"openSettingsPane x-apple.systempreferences:com.apple."
                                       "settings.PrivacySecurity.extension?Privacy_Accessibility"});
    // The shared link outlives this test, while the helper and the list its service writes to are
    // locals, so the link is stopped before they go.
    link.stop();
}

// The macOS Dock page's Finder row through the installed permission center: the Automation pane
// at its current address, and the older address when that one does not open; never a prompt.
class PermissionRowFixture : public testing::ManagerFixture {
  protected:
    PermissionRowFixture() {
        MachineState::forgetMemory();
        manager->seams.log = [](const std::string &) {};
        start();
        // The page reaches the permission centre through these shared hooks, so they are filled
        // before the page is built and clicked.
        PermissionCenter::install(SystemDockPageHooks::shared());
        host = std::make_unique<ui::Host>(SystemDockPage{manager->settingsModel()},
                                          app.time.mainLoop(), *app.record->fonts);
        // Work on the loop can change what the page shows, and a layout can bring new work, so the
        // two take turns for a fixed number of rounds.
        for (int round = 0; round < 3; ++round) {
            app.time.runUntilIdle();
            host->layout({640, 8000});
        }
    }
    // The host still exists while this body runs and is destroyed right after it, before the base
    // fixture's manager and application that it was built from.
    ~PermissionRowFixture() override {
        SystemDockPageHooks::shared() = {};
        MachineState::forgetMemory();
    }
    // Reports whether the click found its target, then settles the page, so that a second click
    // meets an up-to-date layout.
    bool clickOpenSystemSettings() {
        const bool clicked = host->click(ui::Query::label("Open System Settings for Automation"));
        app.time.runUntilIdle();
        host->layout({640, 8000});
        return clicked;
    }
    std::unique_ptr<ui::Host> host;
};

TEST_F(PermissionRowFixture, TheFinderRowOpensTheAutomationPaneOrItsOlderAddress) {
    const std::string current = "openSettingsPane x-apple.systempreferences:com.apple.settings."
                                "PrivacySecurity.extension?Privacy_Automation";
    const std::string older =
        "openSettingsPane x-apple.systempreferences:com.apple.preference.security?"
        "Privacy_Automation";
    ASSERT_TRUE(clickOpenSystemSettings());
    EXPECT_EQ(permissionCalls(app), std::vector<std::string>{current});

    // The count starts when the rule is added: the first click already opened a pane, yet it is
    // the next call that gets refused.
    app.desktop->script().add(
        {.seam = "permissions", .name = "openSettingsPane", .nthCall = 1, .refuse = true});
    ASSERT_TRUE(clickOpenSystemSettings());
    // One entry from the first click and two from the second: the refused current address, then
    // the older one.
    EXPECT_EQ(permissionCalls(app),
              (std::vector<std::string>{current, current + " -> refused", older}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
