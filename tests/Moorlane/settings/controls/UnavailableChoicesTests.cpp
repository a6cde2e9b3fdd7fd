// The withheld choices of a setting: grouped by reason and helper flag in the order of their
// first choice, one line per group, the helper's "Learn More", one spoken element.
#include "Moorlane/settings/controls/UnavailableChoices.h"

#include "Moorlane/helper/HelperLink.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/QuilletUI/KitFixture.h"

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Group = UnavailableChoices::Group;

const Availability sandbox = Availability::unavailable(Unavailability::sandbox);
const Availability refused = Availability::unavailable(Unavailability::systemRefused);
const Availability permission = Availability::needsPermission(Permission::accessibility);

TEST(UnavailableChoicesGroups, ChoicesGroupByReasonAndHelperInTheOrderOfTheirFirstChoice) {
    const std::set<HelperOperation> used = HelperLink::usedOperations();
    UnavailableChoices::Builder builder(true, used);
    builder.add("Minimize its windows", refused, std::nullopt);
    builder.add("Keyboard A", sandbox, Capability::keyboardCommands);
    builder.add("Show its next window", refused, std::nullopt);
    // The same reason, but the helper does not serve this capability, or the setting says so.
    builder.add("Read Dock", sandbox, Capability::systemDockRead);
    builder.add("Keyboard B", sandbox, Capability::keyboardCommands, false);
    builder.add("Keyboard C", sandbox, Capability::keyboardCommands);
    builder.add("Grant it", permission, std::nullopt);
    const std::vector<Group> expected = {
        {{"Minimize its windows", "Show its next window"}, refused, false},
        {{"Keyboard A", "Keyboard C"}, sandbox, true},
        {{"Read Dock", "Keyboard B"}, sandbox, false},
        {{"Grant it"}, permission, false},
    };
    EXPECT_EQ(builder.groups(), expected);

    // Without an active link, or with an operation the application does not use, no flag.
    UnavailableChoices::Builder inactive(false, used);
    inactive.add("Keyboard A", sandbox, Capability::keyboardCommands);
    UnavailableChoices::Builder unused(true, {});
    unused.add("Keyboard A", sandbox, Capability::keyboardCommands);
    EXPECT_FALSE(inactive.groups().at(0).helper);
    EXPECT_FALSE(unused.groups().at(0).helper);
}

struct UnavailableChoicesView : KitFixture {};

TEST_F(UnavailableChoicesView, EachLineJoinsItsTitlesThenTheReason) {
    const struct {
        Group group;
        std::string line;
    } cases[] = {
        {{{"Minimize its windows", "Show its next window"}, refused, false},
         "Minimize its windows · Show its next window: Not available: macOS refused it to "
         "Moorlane."},
        {{{"Keyboard A"}, sandbox, true}, "Keyboard A: Requires the free Moorlane Helper"},
        // A needed permission gives no reason text.
        {{{"Grant it"}, permission, false}, "Grant it: "},
        // Titles are filled in, never read as a format.
        {{{"100%@ %d"}, permission, false}, "100%@ %d: "},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(UnavailableChoices::line(c.group), c.line);
    }
}

TEST_F(UnavailableChoicesView, OneSpokenElementWithLearnMoreOnlyForTheHelpersGroup) {
    int opened = 0;
    UnavailableChoices block{"Click action",
                             "Some choices are withheld",
                             {{{"Minimize its windows", "Show its next window"}, refused, false},
                              {{"Keyboard A"}, sandbox, true}},
                             [&opened] { ++opened; }};
    auto host = makeHost(block);
    settle(*host, {500, 300});
    const std::string lineOne = UnavailableChoices::line(block.groups[0]);
    const std::string lineTwo = UnavailableChoices::line(block.groups[1]);
    EXPECT_NE(host->find(ui::Query::label("Click action, Some choices are withheld, " + lineOne +
                                          ", " + lineTwo)),
              nullptr);
    EXPECT_NE(host->find(ui::Query::text(lineOne)), nullptr);
    EXPECT_NE(host->find(ui::Query::text(lineTwo)), nullptr);
    ASSERT_TRUE(host->click(ui::Query::text("Learn More")));
    EXPECT_EQ(opened, 1);

    // Without a title, a subtitle or a helper group: the lines alone and no button.
    auto bare = makeHost(UnavailableChoices{std::nullopt, std::nullopt, {block.groups[0]}, {}});
    settle(*bare, {500, 300});
    EXPECT_NE(bare->find(ui::Query::label(lineOne)), nullptr);
    EXPECT_EQ(bare->find(ui::Query::text("Learn More")), nullptr);
    EXPECT_EQ(bare->find(ui::Query::text("Click action")), nullptr);
}

// Without a hook of its own, "Learn More" opens the helper's support page through the link.
TEST_F(UnavailableChoicesView, LearnMoreOpensTheHelpersSupportPage) {
    HelperLink::Services &services = HelperLink::shared().services();
    const HelperLink::Services saved = services;
    std::vector<std::string> opened;
    services.openURL = [&opened](const Url &url) { opened.push_back(url.absoluteString()); };
    services.language = [] { return std::string("en"); };
    static_cast<platform::sim::SimulatedAppBundle &>(*platform->bundle)
        .setInfo("MoorlaneWebSite", "https://moorlane.example");
    auto host =
        makeHost(UnavailableChoices{std::nullopt, std::nullopt, {{{"Keyboard A"}, sandbox, true}}});
    settle(*host, {500, 300});
    const bool clicked = host->click(ui::Query::text("Learn More"));
    services = saved;
    ASSERT_TRUE(clicked);
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://moorlane.example/en/moorlane-helper.html"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
