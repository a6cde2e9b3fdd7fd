// Alerts presented as ordinary windows on the simulated desktop: the loop keeps turning while
// one is open, the answer comes later on the main loop and only once, closed by default, as
// queued, or as the test answers or closes it; a dismissed alert is never answered.
#include "platform/desktop/AlertWindow.h"
#include "platform/desktop/Dialogs.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopServices.h"
#include "tests/platform/SimulatedRecord.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

struct PresentedAlertTest : ::testing::Test, testing::SimulatedRecord {
    PresentedAlertTest() : SimulatedRecord({.desktopFiles = false}) {}

    DesktopDialogs &dialogs() { return static_cast<DesktopDialogs &>(*platform->dialogs); }
    std::shared_ptr<PresentedAlert> present(const Alert &alert) {
        return dialogs().present(alert, [this](const AlertAnswer &answer) {
            answers.push_back(answer);
            times.push_back(time.now());
        });
    }

    std::vector<AlertAnswer> answers;
    std::vector<double> times;
};

TEST_F(PresentedAlertTest, UnansweredItCountsAsClosedOnTheNextTurnWithItsBoxesAsShown) {
    const auto shown = present({.message = "Welcome",
                                .buttons = {{"OK"}},
                                .checkbox = Checkbox{"At login", true},
                                .accessoryCheckbox = Checkbox{"Updates", false}});
    // Never inside present: the caller keeps its window first.
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(shown->isOpen());
    time.runUntilIdle();
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(
        answers[0],
        (AlertAnswer{.response = Alert::closed, .checkboxOn = true, .accessoryCheckboxOn = false}));
    EXPECT_FALSE(shown->isOpen());
    EXPECT_TRUE(dialogs().openAlerts().empty());
}

// Held for a person who cannot be asked yet (the live desktop's page before it is served): the
// alert stays open rather than counting as closed, and the answerer given later shows it; the
// person's click is its answer.
TEST_F(PresentedAlertTest, HeldForAPersonItWaitsUntilAnAnswererShowsIt) {
    dialogs().holdAlertsForAPerson(true);
    const auto shown = present({.message = "Welcome", .buttons = {{"Use"}, {"Keep"}}});
    time.advance(5);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(shown->isOpen());
    std::vector<std::shared_ptr<AlertWindow>> asked;
    dialogs().answerAlertsWith([&asked](const std::shared_ptr<AlertWindow> &window, bool modal) {
        EXPECT_FALSE(modal);
        asked.push_back(window);
        return true;
    });
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0]->alert().message, "Welcome");
    EXPECT_TRUE(asked[0]->press(1));
    time.runUntilIdle();
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0].response, Alert::firstButton + 1);
    EXPECT_FALSE(shown->isOpen());
    dialogs().answerAlertsWith(nullptr);
}

TEST_F(PresentedAlertTest, AQueuedAnswerComesLaterWhileTheLoopTurns) {
    const double start = time.now();
    desktop->queueAlert(
        {.answer = {.response = Alert::firstButton + 1, .checkboxOn = true}, .openFor = 2});
    const auto shown = present({.message = "Replace?", .buttons = {{"Replace"}, {"Keep"}}});
    bool ranMeanwhile = false;
    time.mainLoop().postAfter(1, [&] { ranMeanwhile = true; });
    time.advance(1.5);
    EXPECT_TRUE(ranMeanwhile);
    EXPECT_TRUE(answers.empty());
    time.advance(1);
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0].response, 1001);
    EXPECT_TRUE(answers[0].checkboxOn);
    EXPECT_EQ(times[0] - start, 2);
    const auto logged = desktop->log().calls("dialogs");
    ASSERT_EQ(logged.size(), 3U);
    EXPECT_EQ(logged[1].name, "present");
    EXPECT_EQ(logged[1].arguments, (std::vector<std::string>{"Replace?", "", "Replace", "Keep"}));
    EXPECT_EQ(logged[2].name, "answer");
    EXPECT_EQ(logged[2].result, "1001");
}

TEST_F(PresentedAlertTest, HeldOpenItWaitsForTheTestAndAnswersOnlyOnce) {
    const double held = std::numeric_limits<double>::infinity();
    desktop->queueAlert({.answer = {}, .openFor = held});
    desktop->queueAlert({.answer = {}, .openFor = held});
    desktop->queueAlert({.answer = {}, .openFor = held});
    const auto clicked = present({.message = "A"});
    const auto closed = present({.message = "B"});
    const auto dismissed = present({.message = "C"});
    time.advance(100);
    EXPECT_TRUE(answers.empty());
    ASSERT_EQ(dialogs().openAlerts().size(), 3U);

    dialogs().openAlerts()[0]->answer({.response = Alert::firstButton});
    dialogs().openAlerts()[0]->answer({.response = Alert::firstButton + 1});
    dialogs().openAlerts()[1]->close();
    dismissed->dismiss();
    EXPECT_FALSE(dismissed->isOpen());
    time.runUntilIdle();
    ASSERT_EQ(answers.size(), 2U);
    // The first click closed the window: the second found nothing to click.
    EXPECT_EQ(answers[0].response, Alert::firstButton);
    EXPECT_EQ(answers[1].response, Alert::closed);
    EXPECT_TRUE(dialogs().openAlerts().empty());
    clicked->orderFrontRegardless();
    EXPECT_EQ(static_cast<SimulatedPresentedAlert &>(*clicked).timesOrderedFront(), 1);
    static_cast<SimulatedPresentedAlert &>(*closed).close();
    time.runUntilIdle();
    EXPECT_EQ(answers.size(), 2U);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim
