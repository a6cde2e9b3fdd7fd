// The toast: its parts per action and what each button runs, the fixed frames at any text scale,
// focus reported on changes but not on first show, and the same look in either appearance.
#include "Moorlane/kit/ToastView.h"

#include "QuilletUI/SettingsMetrics.h"
#include "platform/graphics/DrawnSymbols.h"
#include "platform/ui/HtmlRenderer.h"
#include "tests/QuilletUI/KitFixture.h"

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Shows a toast in a simulated host and checks its buttons, its frames, its focus reports and its
// rendered look. One helper builds the view, with four callbacks that write to a single list, so
// tests compare both which callbacks ran and in what order. Layout and focus are examined after
// settling, because frames and focus changes are read from the updated tree. The look is compared
// as rendered HTML, once per appearance.
#define TOAST_FILL "rgba(43,43,43"

struct Toasts : KitFixture {
    std::vector<std::string> calls;

    // Every call makes a toast with a new random identifier, so two views from here are never the
    // same toast. The callbacks capture the fixture, whose list outlives the hosts in the test
    // bodies.
    ToastView view(SettingsToast::Action action, std::string text = "Icon size changed") {
        return ToastView{
            .toast = SettingsToast{Uuid::random(), std::move(text), action},
            .undo = [this] { calls.push_back("undo"); },
            .redo = [this] { calls.push_back("redo"); },
            .dismiss = [this] { calls.push_back("dismiss"); },
            .focusChanged = [this](bool f) { calls.push_back(f ? "focus" : "no focus"); },
        };
    }
};

TEST_F(Toasts, EachActionShowsItsButtonAndEveryButtonRunsItsCallbackOnce) {
    const struct {
        SettingsToast::Action action;
        const char *button;
        const char *tooltip;
    } cases[] = {
        {SettingsToast::Action::undo, "Undo", "Undo the last change (⌘Z)"},
        {SettingsToast::Action::redo, "Redo", "Redo the change (⇧⌘Z)"},
        {SettingsToast::Action::none, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button ? c.button : "none");
        // The list belongs to the fixture and would otherwise carry calls from one case into the
        // next.
        calls.clear();
        // The message holds a format placeholder on purpose: it must come out unchanged and not be
        // filled in.
        auto host = makeHost(view(c.action, "Dock \"%@\" removed"));
        settle(*host, {420, 100});
        EXPECT_NE(host->find(ui::Query::text("Dock \"%@\" removed")), nullptr) << "shown as given";
        EXPECT_EQ(host->find(ui::Query::label("Undo")) != nullptr,
                  c.action == SettingsToast::Action::undo);
        EXPECT_EQ(host->find(ui::Query::label("Redo")) != nullptr,
                  c.action == SettingsToast::Action::redo);
        // Expected calls are gathered in click order, for example "undo" then "dismiss". The
        // comparison also shows that the action button does not dismiss the toast by itself and
        // that clicking reports no focus. Without an action only "dismiss" remains.
        std::vector<std::string> expected;
        if (c.button) {
            const ui::Node *button = host->find(ui::Query::label(c.button));
            EXPECT_NE(host->dump().find(c.tooltip), std::string::npos);
            ASSERT_TRUE(host->click(*button));
            expected.push_back(c.action == SettingsToast::Action::undo ? "undo" : "redo");
        }
        ASSERT_TRUE(host->click(ui::Query::label("Close message")));
        expected.push_back("dismiss");
        EXPECT_EQ(calls, expected);
    }
}

TEST_F(Toasts, FramesStayFixedWhileTheTextsGrowWithTheTextScale) {
    // Filled in the pass at scale 1 and compared in the pass at scale 2, so the order of the
    // scales matters. The message size is needed once more after the loop.
    Size closeAtOne{}, actionAtOne{}, messageAtOne{};
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        auto host = makeHost(
            ui::Node(view(SettingsToast::Action::undo)).environment(settingsTextScaleKey(), scale));
        settle(*host, {600, 200});
        const ui::Node *close = host->find(ui::Query::label("Close message"));
        const ui::Node *action = host->find(ui::Query::label("Undo"));
        const ui::Node *message = host->find(ui::Query::text("Icon size changed"));
        ASSERT_TRUE(close && action && message);
        // The close button has the same frame at both scales, while the action button has only a
        // minimum height and widens with its text.
        EXPECT_EQ(close->placedFrame.size, (Size{28, 28}));
        EXPECT_GE(action->placedFrame.size.height, 24);
        if (scale == 1.0) {
            closeAtOne = close->placedFrame.size;
            actionAtOne = action->placedFrame.size;
            messageAtOne = message->placedFrame.size;
        } else {
            EXPECT_EQ(close->placedFrame.size, closeAtOne);
            EXPECT_GT(action->placedFrame.size.width, actionAtOne.width);
            EXPECT_GT(message->placedFrame.size.height, messageAtOne.height);
        }
        // The buttons stand centred against the message.
        EXPECT_DOUBLE_EQ(close->placedFrame.origin.y + close->placedFrame.size.height / 2,
                         action->placedFrame.origin.y + action->placedFrame.size.height / 2);
    }
    // A long message wraps and makes the toast taller; nothing is cut.
    auto host = makeHost(
        view(SettingsToast::Action::none, std::string(40, 'w') + " " + std::string(40, 'w')));
    settle(*host, {300, 400});
    const ui::Node *message =
        host->find(ui::Query::text(std::string(40, 'w') + " " + std::string(40, 'w')));
    ASSERT_NE(message, nullptr);
    // The stored height is that of one line at scale 1, the scale used here too. More than one and
    // a half times as much can only come from wrapping.
    EXPECT_GT(message->placedFrame.size.height, messageAtOne.height * 1.5);
    // Each word, wider than the toast, breaks where it must: two lines each.
    EXPECT_EQ(message->placedLines.size(), 4U);
}

TEST_F(Toasts, FocusIsReportedOnChangesOnly) {
    auto host = makeHost(view(SettingsToast::Action::undo));
    settle(*host, {420, 100});
    EXPECT_TRUE(calls.empty()) << "showing tells nothing";
    // The host is settled after each move so that the change is delivered before focus moves
    // again.
    ASSERT_TRUE(host->focus(ui::Query::label("Undo")));
    settle(*host, {420, 100});
    ASSERT_TRUE(host->focus(ui::Query::label("Close message")));
    settle(*host, {420, 100});
    // Moving from one button to the other reports "focus" a second time with no "no focus"
    // between. A receiver must therefore accept repeated gains and not count them against losses.
    EXPECT_EQ(calls, (std::vector<std::string>{"focus", "focus"}));
}

TEST_F(Toasts, TheToastLooksTheSameInEitherAppearance) {
    platform::DrawnSymbols symbols;
    const ui::HtmlRenderer renderer{symbols};
    // One toast serves both appearances. Building it inside the loop would give each page another
    // identifier, a difference that has nothing to do with the look.
    const ToastView toast = view(SettingsToast::Action::redo, "Same");
    std::vector<std::string> pages;
    for (const auto scheme : {platform::Appearance::light, platform::Appearance::dark}) {
        ui::Environment environment;
        environment.colorScheme = scheme;
        auto host = makeHost(toast, environment);
        settle(*host, {420, 100});
        pages.push_back(renderer.render(host->tree()).html);
    }
    EXPECT_EQ(pages[0], pages[1]);
    // Equal pages alone could both lack the background. The searched text stops before the alpha
    // value, so the fill is recognised at any opacity.
    EXPECT_NE(pages[0].find(TOAST_FILL), std::string::npos) << pages[0];
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
