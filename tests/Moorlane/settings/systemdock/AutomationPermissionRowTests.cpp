// The Finder automation row over the standing of the environment's facts: a refusal wins over a
// confirmation, each standing's status, steps, notes and button, and the button asking first and
// refreshing after.
#include "Moorlane/settings/systemdock/AutomationPermissionRow.h"

#include "QuilletUI/SettingsMetrics.h"
#include "core/environment/RuntimeEnvironment.h"
#include "tests/QuilletUI/KitFixture.h"

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Hosts one Finder permission row at a standing the test chooses, with services that only record.
// Because calls belongs to the fixture, it collects across all rows built within one test.
struct FinderRow : KitFixture {
    std::vector<std::string> calls;
    // isGranted says yes throughout, so a row that reads "Not granted" must have taken its status
    // from the standing passed in and not from this service.
    PermissionServices services{.isGranted = [](Permission) { return true; },
                                .ask = [this](Permission) { calls.push_back("ask"); },
                                .refreshEnvironment = [this] { calls.push_back("refresh"); }};

    // Settles the layout before returning, so the caller can search and click at once. The caller
    // owns the host and has to keep it while using nodes found in it.
    std::unique_ptr<ui::Host> row(PermissionStanding standing) {
        auto host =
            makeHost(PermissionRow{Permission::automationFinder, std::nullopt, services, standing});
        settle(*host, {700, 600});
        return host;
    }
};

// Compared as the text of a whole node, so the two literals must join to exactly what the row
// shows, curly quotes included. The same string also proves the note's absence at the other
// standings.
const char *missingNote = "Moorlane may not control the Finder right now. Turn on “Finder” as in "
                          "step 2; the status here then changes by itself.";

// Covers all four combinations of the two facts. With both set the standing is missing, so an
// earlier confirmation cannot hide a refusal.
TEST_F(FinderRow, TheStandingFollowsTheFactsWithARefusalWinning) {
    const struct {
        bool refused;
        bool confirmed;
        PermissionStanding standing;
    } cases[] = {
        {false, false, PermissionStanding::askedAtFirstUse},
        {false, true, PermissionStanding::granted},
        {true, false, PermissionStanding::missing},
        {true, true, PermissionStanding::missing},
    };
    for (const auto &c : cases) {
        // Fresh facts for each case, so nothing carries over from the one before.
        RuntimeFacts facts;
        facts.automationFinderRefused = c.refused;
        facts.automationFinderConfirmed = c.confirmed;
        EXPECT_EQ(RuntimeEnvironment(facts).standing(Permission::automationFinder), c.standing);
    }
    EXPECT_EQ(PermissionRow::statusText(PermissionStanding::granted), "Granted");
    EXPECT_EQ(PermissionRow::statusText(PermissionStanding::missing), "Not granted (optional)");
    EXPECT_EQ(PermissionRow::statusText(PermissionStanding::askedAtFirstUse),
              "macOS asks at first use");
}

TEST_F(FinderRow, EachStandingShowsItsStatusStepsAndButton) {
    const std::string button = "Open System Settings for Automation";
    {
        auto host = row(PermissionStanding::askedAtFirstUse);
        EXPECT_NE(host->find(ui::Query::label("Automation: macOS asks at first use")), nullptr);
        // The symbol is not looked up by label or text, so the test searches the host's textual
        // dump for its name.
        EXPECT_NE(host->dump().find("questionmark.circle"), std::string::npos);
        EXPECT_NE(host->find(ui::Query::label("Step 3: Come back here: the status changes to "
                                              "“Granted” by itself.")),
                  nullptr);
        EXPECT_EQ(host->find(ui::Query::text(missingNote)), nullptr);
        ASSERT_TRUE(host->click(ui::Query::label(button)));
        // The order is the point: refreshing before asking would read the facts as they stood
        // before the user's answer.
        EXPECT_EQ(calls, (std::vector<std::string>{"ask", "refresh"}));
    }
    {
        // Here the button and the note appear together, whereas the row asked at first use has the
        // button without the note.
        auto host = row(PermissionStanding::missing);
        EXPECT_NE(host->find(ui::Query::label("Automation: Not granted (optional)")), nullptr);
        EXPECT_NE(host->find(ui::Query::text(missingNote)), nullptr);
        EXPECT_NE(host->find(ui::Query::label(button)), nullptr);
    }
    {
        auto host = row(PermissionStanding::granted);
        EXPECT_NE(host->find(ui::Query::label("Automation: Granted")), nullptr);
        EXPECT_NE(host->find(ui::Query::text("You can withdraw it at any time under System "
                                             "Settings › Privacy & Security › Automation.")),
                  nullptr);
        // Once granted there is nothing left to ask for, so the button goes and the hint about
        // withdrawing the permission is shown.
        EXPECT_EQ(host->find(ui::Query::label(button)), nullptr);
        EXPECT_EQ(host->find(ui::Query::text(missingNote)), nullptr);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
