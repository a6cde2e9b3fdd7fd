/*
 * Checks by table what a click on an application does and which window comes next when stepping
 * through its windows. ClickPolicy::resolve is given states built by frontmost, and
 * ClickPolicy::effective is asked to narrow a chosen action when its flag is true. Each run of the
 * cycle test feeds one WindowCycle its steps in time order, because a step's answer depends on the
 * order and time kept from earlier steps. Both the returned window and the order held afterwards
 * are checked.
 */
#include "core/windows/ClickPolicy.h"
#include "core/windows/WindowCycle.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Action = ActiveAppClickAction;
using Resolution = AppClickResolution;

// Running, active and visible: the state in which the action decides.
ClickPolicy::AppState frontmost(bool canControl, std::optional<std::int64_t> windows,
                                std::optional<bool> onScreen) {
    // An empty optional means not known, which the policy treats differently from a count of 0 or
    // a plain false. The field isHidden is not set here and keeps its default.
    return {.isRunning = true,
            .isActive = true,
            .canControlWindows = canControl,
            .openWindows = windows,
            .hasOnScreenWindow = onScreen};
}

TEST(ClickPolicy, ResolvesTheActionOnlyForARunningActiveVisibleApplication) {
    struct Case {
        Action action;
        ClickPolicy::AppState app;
        Resolution expected;
    };
    // Hiding needs no control over windows and gives way to activate only when it is known that
    // none is on screen. Minimizing needs control and a known count of at least 1, and cycling a
    // known count of at least 2: with 1 window a cycle click activates, with 2 it cycles.
    const Case cases[] = {
        {Action::activate, frontmost(true, 3, true), Resolution::activate},
        {Action::hide, frontmost(false, std::nullopt, std::nullopt), Resolution::hide},
        {Action::hide, frontmost(false, std::nullopt, true), Resolution::hide},
        {Action::hide, frontmost(true, 2, false), Resolution::activate},
        {Action::minimize, frontmost(true, 1, true), Resolution::minimizeAll},
        {Action::minimize, frontmost(true, 0, true), Resolution::activate},
        {Action::minimize, frontmost(true, std::nullopt, true), Resolution::activate},
        {Action::minimize, frontmost(false, 4, true), Resolution::activate},
        {Action::cycleWindows, frontmost(true, 1, true), Resolution::activate},
        {Action::cycleWindows, frontmost(true, 2, true), Resolution::cycle},
        {Action::cycleWindows, frontmost(false, 5, true), Resolution::activate},
        {Action::cycleWindows, frontmost(true, std::nullopt, true), Resolution::activate},
    };
    for (const Case &c : cases) {
        // An unknown window count is printed as -1, to tell it from a real 0.
        EXPECT_EQ(ClickPolicy::resolve(c.action, c.app), c.expected)
            << rawValue(c.action) << " windows " << c.app.openWindows.value_or(-1);
    }
    // Hidden, inactive or not running: activate, whatever the action.
    for (const Action action :
         {Action::activate, Action::hide, Action::minimize, Action::cycleWindows}) {
        // With control, 5 windows and one on screen, each action would get its own result. An
        // answer of activate can therefore come only from the one flag changed in each copy.
        ClickPolicy::AppState hidden = frontmost(true, 5, true);
        hidden.isHidden = true;
        ClickPolicy::AppState inactive = frontmost(true, 5, true);
        inactive.isActive = false;
        ClickPolicy::AppState notRunning = frontmost(true, 5, true);
        notRunning.isRunning = false;
        for (const ClickPolicy::AppState &app : {hidden, inactive, notRunning}) {
            EXPECT_EQ(ClickPolicy::resolve(action, app), Resolution::activate) << rawValue(action);
        }
    }
}

TEST(ClickPolicy, TheSandboxedBuildDropsTheChoicesThatActOnWindows) {
    // Under the flag a click that would act on windows falls back to activate, so the click still
    // does something. Hiding stays.
    const std::pair<Action, Action> clicks[] = {{Action::activate, Action::activate},
                                                {Action::hide, Action::hide},
                                                {Action::minimize, Action::activate},
                                                {Action::cycleWindows, Action::activate}};
    for (const auto &[chosen, sandboxed] : clicks) {
        EXPECT_EQ(ClickPolicy::effective(chosen, true), sandboxed) << rawValue(chosen);
        EXPECT_EQ(ClickPolicy::effective(chosen, false), chosen) << rawValue(chosen);
    }
    // For scrolling the fallback is none instead of activate, and showHide is kept.
    const std::pair<IconScrollAction, IconScrollAction> scrolls[] = {
        {IconScrollAction::none, IconScrollAction::none},
        {IconScrollAction::cycleWindows, IconScrollAction::none},
        {IconScrollAction::showHide, IconScrollAction::showHide}};
    for (const auto &[chosen, sandboxed] : scrolls) {
        EXPECT_EQ(ClickPolicy::effective(chosen, true), sandboxed) << rawValue(chosen);
        EXPECT_EQ(ClickPolicy::effective(chosen, false), chosen) << rawValue(chosen);
    }
}

using Windows = std::vector<std::string>;
using Focused = std::optional<std::string>;

TEST(WindowCycle, KeepsTheSessionsOrderWhileStepsFollowWithinTheTimeout) {
    struct Step {
        int direction;
        Windows windows;
        Focused focused;
        double now;
        // The answer is empty only when the window list is empty.
        Focused expected;
        Windows order;
    };
    struct Run {
        const char *name;
        std::vector<Step> steps;
    };
    // In the third step of the first run the list is a, c, b with a focused. The list alone would
    // give c, but the session's a, b, c gives b. In the third run a direction of 0 steps back: no
    // focused window counts as a, and one back from a wraps to c. In the fourth, d replaces c
    // after only 0.25 s, which drops the old order without waiting for the timeout.
    const Run runs[] = {
        {
            "a raised window reorders the list, not the session",
            {{1, {"a", "b", "c"}, "b", 10, "c", {"a", "b", "c"}},
             {1, {"c", "a", "b"}, "c", 11, "a", {"a", "b", "c"}},
             // 1.5 s after the last step is still the session; 1.6 s later starts afresh.
             {1, {"a", "c", "b"}, "a", 12.5, "b", {"a", "b", "c"}},
             {1, {"c", "a", "b"}, "c", 14.125, "a", {"c", "a", "b"}}},
        },
        {"backwards from the focused window wraps",
         {{-1, {"a", "b", "c"}, "a", 0, "c", {"a", "b", "c"}},
          {-1, {"a", "b", "c"}, "a", 0.5, "b", {"a", "b", "c"}}}},
        {"an unknown focused window counts as the first",
         {{1, {"a", "b", "c"}, "z", 0, "b", {"a", "b", "c"}},
          {0, {"a", "b", "c"}, std::nullopt, 5, "c", {"a", "b", "c"}}}},
        {"another set of windows starts a new session at once",
         {{1, {"a", "b", "c"}, "a", 0, "b", {"a", "b", "c"}},
          {1, {"a", "b", "d"}, "d", 0.25, "a", {"a", "b", "d"}},
          {1, {"a", "b", "d", "e"}, "a", 0.5, "b", {"a", "b", "d", "e"}},
          {1, {"a", "b", "b"}, "a", 0.75, "b", {"a", "b", "b"}}}},
        {"one window always comes back; none empties the order",
         {{1, {"a"}, "a", 0, "a", {"a"}},
          {-1, {"a"}, std::nullopt, 0.25, "a", {"a"}},
          {1, {}, std::nullopt, 0.5, std::nullopt, {}},
          {1, {"b", "a"}, "b", 0.75, "a", {"b", "a"}}}},
    };
    for (const Run &run : runs) {
        // A new cycle for each run keeps one run's session out of the next, whose times may start
        // again at 0.
        WindowCycle<std::string> cycle;
        for (std::size_t i = 0; i < run.steps.size(); ++i) {
            const Step &s = run.steps[i];
            // The step must come first, since order() then reports what that step left behind.
            EXPECT_EQ(cycle.step(s.direction, s.windows, s.focused, s.now), s.expected)
                << run.name << ", step " << i;
            EXPECT_EQ(cycle.order(), s.order) << run.name << ", step " << i;
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
