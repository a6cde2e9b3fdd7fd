// The helper's status texts and next steps for every link state, the "Moorlane Helper" section
// over a link to the simulated helper (a hello on appearing, the step's button acting on the
// link, the untranslated title) and the hint's spoken button name.
#include "Moorlane/settings/pages/HelperHint.h"
#include "Moorlane/settings/pages/HelperText.h"

#include "Moorlane/support/PermissionNames.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/helper/HelperLinkFixture.h"

#include <optional>
#include <string>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

using Step = HelperText::Step;

class HelperSectionTest : public HelperLinkFixture {
  protected:
    // Lays the tree out, drains the main loop and lays it out again, so work that the first pass
    // posts, such as a section's hello on appearing, has finished and its result is in the tree
    // the caller searches. The caller owns the host; held in a local of the test body, it goes
    // before the fixture's fonts and clock do.
    std::unique_ptr<ui::Host> host(ui::Node root) {
        auto made = std::make_unique<ui::Host>(std::move(root), time.mainLoop(), fonts);
        made->layout({600, 400});
        time.runUntilIdle();
        made->layout({600, 400});
        return made;
    }
    platform::sim::SimulatedFonts fonts;
};

TEST_F(HelperSectionTest, EveryStateHasItsSentenceAndStep) {
    using State = HelperLinkState;
    using Failure = HelperLinkState::Failure;
    // The permission's title is looked up rather than spelled out, so the expected sentence
    // follows a renamed title.
    const std::string screen = PermissionNames::title(Permission::screenRecording);
    // The first row lacks two permissions, screen recording and accessibility, yet its sentence
    // and its step name screen recording alone: the user is led to one switch at a time. An empty
    // list of missing permissions is a case of its own and leads to the helper, not to System
    // Settings.
    const struct {
        State state;
        std::string message;
        // Empty where the state offers no button: when connected there is nothing to do, and an
        // outdated Moorlane gets advice in the sentence alone.
        std::optional<Step> step;
    } cases[] = {
        {State::notReady({Perm::screenRecording, Perm::accessibility}),
         "Moorlane Helper is missing a permission. Turn on “Moorlane Helper” under System "
         "Settings › Privacy & Security › " +
             screen + ".",
         Step{Step::Kind::openSettings, Perm::screenRecording}},
        {State::notReady({}),
         "Moorlane Helper is installed but is not yet allowed to run in the background. Open it "
         "and follow its instructions.",
         Step{Step::Kind::openHelper}},
        {State::failed(Failure::untrusted),
         "Moorlane Helper on this Mac could not be verified. Download it again from the support "
         "page.",
         Step{Step::Kind::learnMore}},
        {State::failed(Failure::appOutdated),
         "Moorlane Helper is newer than this version of Moorlane. Update Moorlane in the App "
         "Store.",
         std::nullopt},
        {State::failed(Failure::noAnswer), "Moorlane Helper does not respond.",
         Step{Step::Kind::retry}},
        {State::absent(), "Requires the free Moorlane Helper", Step{Step::Kind::learnMore}},
        {State::connected(), "Connected. Functions that need Moorlane Helper are available.",
         std::nullopt},
        {State::outdated(), "This version of Moorlane Helper is too old. Open it to update it.",
         Step{Step::Kind::openHelper}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state.description());
        EXPECT_EQ(HelperText::message(c.state), c.message);
        EXPECT_EQ(HelperText::step(c.state), c.step);
    }
    const struct {
        Step::Kind kind;
        const char *title;
    } titles[] = {{Step::Kind::openSettings, "Open System Settings"},
                  {Step::Kind::learnMore, "Learn More"},
                  {Step::Kind::openHelper, "Open Moorlane Helper"},
                  {Step::Kind::retry, "Try Again"}};
    // The steps are built from the kind alone here, so the button titles must not depend on a
    // permission being set, not even for openSettings.
    for (const auto &t : titles) {
        EXPECT_EQ(Step{t.kind}.title(), t.title);
    }
}

TEST_F(HelperSectionTest, TheSectionSaysHelloOnAppearingAndItsButtonActsOnTheLink) {
    startLink();
    // A precondition for the rest: the texts below belong to the connected state, and the later
    // change to notReady means something only when starting from here.
    ASSERT_EQ(link->state(), HelperLinkState::connected());
    auto shown = host(HelperSection{*link});
    EXPECT_NE(shown->find(ui::Query::text("Moorlane Helper")), nullptr);
    EXPECT_NE(shown->find(
                  ui::Query::text("Connected. Functions that need Moorlane Helper are available.")),
              nullptr);
    EXPECT_EQ(shown->find(ui::Query::label("Try Again")), nullptr) << "no step when connected";

    // The helper's answer changes; only a fresh hello learns it, and showing the section sends
    // one.
    helper->setHelloAnswer({4, {"windowList", "quitApp"}, {"accessibility"}});
    // The first section is still on screen while the loop runs, and the link stays connected:
    // neither passing time nor a section already shown asks the helper again.
    time.runUntilIdle();
    ASSERT_EQ(link->state(), HelperLinkState::connected());
    auto again = host(HelperSection{*link});
    ASSERT_EQ(link->state().kind, HelperLinkState::Kind::notReady) << link->state().description();
    // Redraws from the link's new state before the click, so the button looked for is the one that
    // belongs to notReady.
    again->invalidate();
    time.runUntilIdle();
    again->layout({600, 400});
    ASSERT_TRUE(again->click(ui::Query::label("Open System Settings")));
    time.runUntilIdle();
    // Stops the test here if nothing was opened, since back() on an empty list is undefined.
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "x-apple.systempreferences:pane?accessibility");
}

TEST_F(HelperSectionTest, TheHintsButtonIsNamedByBothLookedUpTexts) {
    bool learned = false;
    // The closure writes to a local by reference. That local is declared before the host, so it
    // outlives the hint that holds the closure.
    auto shown = host(HelperHint{[&learned] { learned = true; }});
    // The spoken name joins the step's title and the absent state's sentence with a colon, which
    // tells this button from a bare “Learn More” elsewhere.
    ASSERT_TRUE(shown->click(ui::Query::label("Learn More: Requires the free Moorlane Helper")));
    EXPECT_TRUE(learned);
    const ui::Node *symbol = shown->find(ui::Query::text("Requires the free Moorlane Helper"));
    EXPECT_NE(symbol, nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
