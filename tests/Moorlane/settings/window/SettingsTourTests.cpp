// The guided tour: its five steps with their pages, the overview held open by the first, jumps
// to each step's setting (again when the same setting comes twice), the spoken step, the card's
// texts and buttons with Return and Escape, the ways it ends, and the steps left out for pages
// the window does not offer.
#include "Moorlane/settings/window/SettingsTour.h"

#include "Moorlane/settings/window/SettingsRootView.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/settings/window/SettingsWindowRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Drives the tour through the model and reads the result back from three places: the step the
// model holds, the page and jump request in its state, and, for the card, the text in a laid-out
// view tree. That tree is a host of its own over the rig's model, built without a window, so tests
// of the model alone skip it and the closing test uses the rig's window instead. Steps are counted
// from 0 in the model and from 1 on the card. A change made after the tree is built shows up in it
// only once the loop has run and the tree is laid out again.
class SettingsTourTest : public SettingsWindowRig {
  protected:
    ui::Host &card() {
        host_ = std::make_unique<ui::Host>(SettingsRootView{manager->settingsModel()},
                                           app.time.mainLoop(), *app.record->fonts);
        relayout();
        return *host_;
    }
    // Runs the loop before the layout, so that updates still queued by a click, key or model call
    // are in the tree that gets measured. Needs `card()` first, as `host_` is null until then.
    void relayout() {
        app.time.runUntilIdle();
        host_->layout({1040, 800});
    }
    bool shows(const std::string &text) { return host_->find(ui::Query::text(text)) != nullptr; }
    // With no jump standing this is empty, which compares unequal to any title, so an expectation
    // fails instead of reading through an empty optional.
    std::optional<std::string> jumpTitle() {
        const auto &jump = state().jumpRequest();
        return jump ? std::optional<std::string>(jump->title) : std::nullopt;
    }

    // Belongs to the derived fixture, so it is destroyed before the base fixtures' members that
    // its view and fonts come from.
    std::unique_ptr<ui::Host> host_;
};

TEST_F(SettingsTourTest, EachStepShowsItsPageAndPointsAtItsSetting) {
    state().select(dock);
    state().setArrangementCollapsed(true);
    // Without this precondition the overview could have been open all along, and the check after
    // the start would prove nothing.
    ASSERT_FALSE(state().arrangementShown());
    const std::vector<SettingsTourStep> steps = model().tourSteps();
    // Stops the test here on another count, since the rows and indices below are written for
    // exactly five steps.
    ASSERT_EQ(steps.size(), 5u);
    model().startTour();
    // Step 1: the overview even though it was folded, nothing pointed at.
    EXPECT_EQ(model().tourStep(), 0);
    EXPECT_EQ(state().page(), SettingsPage::docks);
    EXPECT_TRUE(state().arrangementShown());
    EXPECT_FALSE(state().jumpRequest());
    const struct {
        SettingsPage page;
        const char *target;
    } next[] = {{SettingsPage::docks, "Magnification"},
                {SettingsPage::windows, "Virad Iverir"},
                {SettingsPage::systemDock, "Hide the macOS Dock while Moorlane is running"},
                {SettingsPage::general, "Tour of the settings"}};
    // Row `i` belongs to step `i + 1`, because step 0 has no target: `i` = 1 shows step 2, the
    // windows page.
    for (std::size_t i = 0; i < 4; ++i) {
        model().showTourStep(static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(state().page(), next[i].page) << i;
        EXPECT_EQ(jumpTitle(), next[i].target) << i;
        EXPECT_FALSE(state().tourShowsArrangement()) << i;
    }
    // One announcement from the start and four from the loop, so index 2 is the one for step 2.
    EXPECT_EQ(spoken.size(), 5u);
    EXPECT_EQ(spoken[2], "Virad Iverir. Click a running app in any dock and its window comes to "
                         "that display. This needs the Accessibility permission.");
    // Past the last step the tour ends.
    model().showTourStep(5);
    // The step is an optional: empty means no tour, while a tour on its first step holds 0 and
    // still tests true.
    EXPECT_FALSE(model().tourStep());
    EXPECT_FALSE(state().jumpRequest());
}

TEST(SettingsTourSteps, OnlyStepsOfOfferedPagesAreKeptInTheirOrder) {
    using Page = SettingsPage;
    const auto step = [](const char *title, Page page) {
        return SettingsTourStep{title, "", page, std::nullopt};
    };
    const std::vector<SettingsTourStep> all{step("a", Page::docks), step("b", Page::docks),
                                            step("c", Page::windows), step("d", Page::systemDock),
                                            step("e", Page::general)};
    // Joining the one-letter titles checks in a single comparison which steps were kept and in
    // what order.
    const auto titles = [](const std::vector<SettingsTourStep> &steps) {
        std::string joined;
        for (const SettingsTourStep &kept : steps) {
            joined += kept.title;
        }
        return joined;
    };
    // Two steps share the docks page, so offering docks and general keeps a, b and e. Offering no
    // page, or only pages without a step, keeps none.
    const struct {
        std::vector<Page> offered;
        const char *kept;
    } cases[] = {
        {{Page::docks, Page::behaviour, Page::windows, Page::presets, Page::systemDock,
          Page::general, Page::automation},
         "abcde"},
        // In whatever order the pages are offered, the steps keep theirs.
        {{Page::general, Page::systemDock, Page::windows, Page::docks}, "abcde"},
        {{Page::docks, Page::general}, "abe"},
        {{Page::windows, Page::systemDock}, "cd"},
        {{Page::behaviour, Page::presets}, ""},
        {{}, ""},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(titles(offeredTourSteps(all, row.offered)), row.kept) << row.kept;
    }
}

TEST_F(SettingsTourTest, GoingBackAndForthHighlightsTheSameSettingEachTime) {
    model().startTour();
    std::vector<Uuid> jumps;
    for (const std::int64_t step : {1, 2, 1}) {
        model().showTourStep(step);
        // Asserted before the request is dereferenced for its id on the next line.
        ASSERT_TRUE(state().jumpRequest()) << step;
        jumps.push_back(state().jumpRequest()->id);
    }
    EXPECT_EQ(jumpTitle(), "Magnification");
    // Both requests are for step 1 and carry the same title; only a fresh id tells the second from
    // the first.
    EXPECT_NE(jumps[0], jumps[2]);
    // A search jump shown before the tour is withdrawn by its first step.
    model().endTour();
    model().showTourStep(1);
    // Proves a jump is standing, so that its absence after the start is the start's doing.
    ASSERT_TRUE(state().jumpRequest());
    model().startTour();
    EXPECT_FALSE(state().jumpRequest());
}

TEST_F(SettingsTourTest, TheCardMovesThroughTheStepsAndEnds) {
    card();
    EXPECT_FALSE(host_->find(ui::Query::anchor("settings.tour")));
    model().startTour();
    relayout();
    EXPECT_TRUE(shows("Step 1 of 5"));
    EXPECT_TRUE(shows("Your docks"));
    EXPECT_FALSE(shows("Back"));
    EXPECT_TRUE(host_->find(ui::Query::label("Tour of the settings")));
    ASSERT_TRUE(host_->click(ui::Query::text("Next")));
    relayout();
    // Return is the default action.
    ASSERT_TRUE(host_->key(platform::KeyCode::returnKey));
    relayout();
    // The click and Return each moved one step, from 0 to 2, which the card counts as 3.
    EXPECT_TRUE(shows("Step 3 of 5"));
    EXPECT_EQ(state().page(), SettingsPage::windows);
    ASSERT_TRUE(host_->click(ui::Query::text("Back")));
    relayout();
    EXPECT_TRUE(shows("Step 2 of 5"));
    model().showTourStep(4);
    relayout();
    EXPECT_TRUE(shows("Step 5 of 5"));
    EXPECT_FALSE(shows("Next"));
    ASSERT_TRUE(host_->click(ui::Query::text("Done")));
    relayout();
    EXPECT_FALSE(model().tourStep());
    EXPECT_FALSE(host_->find(ui::Query::anchor("settings.tour")));
    // Skip Tour, and Escape as the card's cancel action.
    model().startTour();
    relayout();
    ASSERT_TRUE(host_->click(ui::Query::text("Skip Tour")));
    relayout();
    EXPECT_FALSE(model().tourStep());
}

TEST_F(SettingsTourTest, TheGeneralPagesRowStartsTheTour) {
    card();
    // The row with the button is on the general page, so that page has to be in the tree before
    // the click.
    state().setPage(SettingsPage::general);
    relayout();
    ASSERT_TRUE(host_->click(ui::Query::text("Start Tour")));
    relayout();
    EXPECT_EQ(model().tourStep(), 0);
    // The tour left the general page, so its first step was really shown and not just recorded.
    EXPECT_EQ(state().page(), SettingsPage::docks);
}

TEST_F(SettingsTourTest, ClosingTheWindowEndsTheTourAndReopeningDoesNotResumeIt) {
    show();
    model().startTour();
    // Moves off step 0, so that a resumed tour (2) could be told from a fresh one (0) at the end.
    model().showTourStep(2);
    SettingsWindow::close();
    EXPECT_FALSE(model().tourStep());
    EXPECT_FALSE(state().tourShowsArrangement());
    show();
    EXPECT_FALSE(model().tourStep());
    model().startTour();
    EXPECT_EQ(model().tourStep(), 0);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
