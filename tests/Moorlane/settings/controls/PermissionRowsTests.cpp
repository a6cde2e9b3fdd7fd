// Permission rows (granted or with steps and hint, the product's name in use, the button asking
// then refreshing, what assistive technology reads), availability rows (the reason, or the
// helper line under its five conditions) and the permission hint.
#include "Moorlane/settings/shell/AvailabilityRow.h"

#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/support/PermissionNames.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/QuilletUI/KitFixture.h"

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Builds permission rows, availability rows and the permission hint in a simulated host and checks
// their text, spoken labels and button effects. The fixture supplies the callbacks a row needs and
// records their calls in one shared list, so the order between asking and refreshing can be
// compared. Its flag decides what the rows are told about the grant and has to be set before a
// host is built. Static helpers such as the name substitution and the helper line's condition are
// checked by direct calls, without a host.
struct PermissionRows : KitFixture {
    std::vector<std::string> calls;
    bool granted = false;

    // The callbacks capture the fixture and not copies of its members, so a change to granted
    // reaches services handed out earlier. Hosts are locals of a test body and end before the
    // fixture does, which keeps the captured pointer valid.
    PermissionServices services() {
        return {.isGranted = [this](Permission) { return granted; },
                .ask =
                    [this](Permission p) {
                        // Only accessibility is told apart in the log. Every other permission
                        // records a plain "ask", which is what the screen recording hint expects
                        // below.
                        calls.push_back(p == Permission::accessibility ? "ask accessibility"
                                                                       : "ask");
                    },
                .refreshEnvironment = [this] { calls.push_back("refresh"); }};
    }
    // Settles the host before dumping it, so text searches run on a tree that has been laid out.
    // The result is a copy and stays usable when the host changes later.
    std::string all(ui::Host &host) {
        settle(host, {640, 900});
        return host.dump();
    }
};

// The replacement names contain the very word that is replaced. Reading inserted text again would
// find "Moorlane" inside "Moorlane Helper" and substitute once more. With "MoorlaneMoorlane" the
// single match must give two words and stop there. "Other App" has to leave the sentence alone, so
// this is not a plain substitution of whatever name is given.
TEST_F(PermissionRows, NamesTheProductInUseInOnePass) {
    const struct {
        const char *name;
        const char *text;
        const char *result;
    } cases[] = {
        {"Moorlane Helper", "Turn on Moorlane, then Moorlane again.",
         "Turn on Moorlane Helper, then Moorlane Helper again."},
        {"Moorlane", "Turn on Moorlane.", "Turn on Moorlane."},
        {"Other App", "Turn on Moorlane.", "Turn on Moorlane."},
        {"MoorlaneMoorlane", "Moorlane", "MoorlaneMoorlane"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PermissionRow::naming(c.text, c.name), c.result) << c.name;
    }
}

TEST_F(PermissionRows, ARowNotGrantedShowsStepsHintAndAButtonThatAsksThenRefreshes) {
    auto host = makeHost(PermissionRow{Permission::accessibility, "Moorlane Helper", services()});
    const std::string page = all(*host);
    const std::string title = PermissionNames::title(Permission::accessibility);
    ASSERT_NE(host->find(ui::Query::anchor(title)), nullptr);
    EXPECT_NE(host->find(ui::Query::label(title + ": Not granted (optional)")), nullptr);
    // Expected steps come from the same raw list and the same substitution as the row's name, so
    // rewording a step needs no change here. Each named step has to occur somewhere in the page;
    // their order is not checked.
    for (const std::string &step : PermissionNames::rawSteps(Permission::accessibility)) {
        const std::string named = PermissionRow::naming(step, "Moorlane Helper");
        EXPECT_NE(page.find(named), std::string::npos) << named;
    }
    EXPECT_NE(page.find("If Moorlane Helper is already turned on under “" + title +
                        "”: remove the entry there with “–”, then choose “Open System Settings” "
                        "here."),
              std::string::npos);
    EXPECT_NE(page.find("circle.dashed"), std::string::npos);
    // The spoken label carries the permission's title, which tells the buttons of several rows
    // apart.
    ASSERT_TRUE(host->click(ui::Query::label("Open System Settings for " + title)));
    // Comparing the whole list fixes the order and the number of calls: one request, then one
    // refresh. A missing, repeated or swapped call fails.
    EXPECT_EQ(calls, (std::vector<std::string>{"ask accessibility", "refresh"}));

    // Automation: the steps without the hint.
    auto automation =
        makeHost(PermissionRow{Permission::automationFinder, std::nullopt, services()});
    // The fragment searched for is the middle of the hint, which holds neither the product's name
    // nor the title. Its absence therefore shows that the hint is gone, whatever name would have
    // been filled in.
    const std::string automationPage = all(*automation);
    EXPECT_EQ(automationPage.find("is already turned on under"), std::string::npos);
    EXPECT_NE(automationPage.find("Step 1: "), std::string::npos);

    // Granted: only the withdrawal caption and the green badge.
    granted = true;
    // A new host is built after the flag has changed, so this row is created in the granted state.
    // The two earlier hosts are not read again.
    auto done = makeHost(PermissionRow{Permission::accessibility, std::nullopt, services()});
    const std::string donePage = all(*done);
    EXPECT_NE(donePage.find("You can withdraw it at any time under System Settings › Privacy & "
                            "Security › " +
                            title + "."),
              std::string::npos);
    EXPECT_NE(done->find(ui::Query::label(title + ": Granted")), nullptr);
    EXPECT_EQ(done->find(ui::Query::label("Open System Settings for " + title)), nullptr);
    EXPECT_EQ(donePage.find("Step 1: "), std::string::npos);
    EXPECT_NE(donePage.find("checkmark.circle.fill"), std::string::npos);
}

// The helper line is first shown to appear for one full set of arguments. The table then breaks
// that set, and the hosts at the end show what the user reads in each case.
TEST_F(PermissionRows, AnUnavailableSettingSaysWhyUnlessTheHelperProvidesIt) {
    const Availability sandbox = Availability::unavailable(Unavailability::sandbox);
    const std::set<HelperOperation> used = HelperLink::usedOperations();
    // A capability the helper serves, and one it cannot.
    EXPECT_TRUE(
        AvailabilityRow::showsHelperLine(sandbox, Capability::keyboardCommands, true, used));
    // Each case differs from the positive call above in a single argument, so a failure points at
    // one condition. The last two both concern the availability: neither a needed permission nor
    // an available setting may show the line.
    const struct {
        const char *name;
        Availability availability;
        std::optional<Capability> capability;
        bool active;
        std::set<HelperOperation> used;
    } without[] = {
        {"no capability", sandbox, std::nullopt, true, used},
        {"link inactive", sandbox, Capability::keyboardCommands, false, used},
        {"nothing the helper does", sandbox, Capability::systemDockRead, true, used},
        {"an operation not used", sandbox, Capability::keyboardCommands, true, {}},
        {"needs a permission", Availability::needsPermission(Permission::accessibility),
         Capability::keyboardCommands, true, used},
        {"available", Availability::available(), Capability::keyboardCommands, true, used},
    };
    for (const auto &c : without) {
        EXPECT_FALSE(
            AvailabilityRow::showsHelperLine(c.availability, c.capability, c.active, c.used))
            << c.name;
    }

    // No capability is given, so the helper line cannot apply although the link is active. The
    // spoken label joins title, subtitle and reason with commas.
    auto refused = makeHost(AvailabilityRow{
        "Hide the macOS Dock", "While Moorlane runs",
        Availability::unavailable(Unavailability::systemRefused), std::nullopt, true});
    settle(*refused, {500, 300});
    const ui::Node *row = refused->find(ui::Query::anchor("Hide the macOS Dock"));
    ASSERT_NE(row, nullptr);
    EXPECT_NE(refused->find(ui::Query::label("Hide the macOS Dock, While Moorlane runs, Not "
                                             "available: macOS refused it to Moorlane.")),
              nullptr);
    EXPECT_NE(refused->dump().find("lock"), std::string::npos);

    // This row and the next differ only in the last argument, the active link. With it the helper
    // line takes the place of the sandbox reason; without it the reason returns. The two texts
    // never appear together.
    auto helped = makeHost(AvailabilityRow{"Keyboard commands", std::nullopt, sandbox,
                                           Capability::keyboardCommands, true});
    settle(*helped, {500, 300});
    EXPECT_NE(helped->find(ui::Query::text("Requires the free Moorlane Helper")), nullptr);
    EXPECT_EQ(helped->dump().find("App Sandbox does not allow it"), std::string::npos);
    auto notHelped = makeHost(AvailabilityRow{"Keyboard commands", std::nullopt, sandbox,
                                              Capability::keyboardCommands, false});
    settle(*notHelped, {500, 300});
    EXPECT_EQ(notHelped->find(ui::Query::text("Requires the free Moorlane Helper")), nullptr);
    EXPECT_NE(notHelped->dump().find("App Sandbox does not allow it"), std::string::npos);
}

TEST_F(PermissionRows, TheHintNamesThePermissionAndItsButtonAsksThenRefreshes) {
    auto host = makeHost(PermissionHint{Permission::screenRecording, services()});
    settle(*host, {500, 200});
    const std::string title = PermissionNames::title(Permission::screenRecording);
    EXPECT_NE(host->find(ui::Query::text("Takes effect only after you grant “" + title +
                                         "”. The steps are under “macOS Dock”.")),
              nullptr);
    // The hint's button has no permission title in its label, unlike the button of a full row.
    // Searching for the row's longer label would miss it.
    ASSERT_TRUE(host->click(ui::Query::label("Open System Settings")));
    EXPECT_EQ(calls, (std::vector<std::string>{"ask", "refresh"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
