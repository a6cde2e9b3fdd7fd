// An alert as a person answers it: which button Return and Escape press, what the answer
// carries, and that it ends once.
#include "platform/desktop/AlertWindow.h"

#include <gtest/gtest.h>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// Acts on alerts through their own calls and reads back what they hold. The first test walks a
// table of button sets, asking one window which index each key takes and pressing Escape on a
// second. The second test gathers answers and ends from two windows in one list and one count, so
// its later totals build on the earlier ones.
TEST(AlertWindow, ReturnAndEscapePressTheButtonsThatTakeThem) {
    // Indexes count from 0, and nullopt means the key presses nothing. In the third row Discard
    // names Escape (\x1b) and takes it ahead of Cancel, giving 1, not 2; in the last, Cancel has
    // the key c, so Escape finds no button.
    const struct {
        std::vector<AlertButton> buttons;
        std::optional<std::size_t> byReturn;
        std::optional<std::size_t> byEscape;
    } cases[] = {
        // None given: "OK" alone, which Return presses.
        {{}, 0, std::nullopt},
        {{{"OK"}, {"Cancel"}}, 0, 1},
        {{{"Keep"}, {"Discard", true, "\x1b"}, {"Cancel"}}, 0, 1},
        // A first button given another key leaves Return to the one that names it.
        {{{"Send", false, "s"}, {"Later", false, "\r"}}, 1, std::nullopt},
        {{{"Send", false, "s"}, {"Cancel", false, "c"}}, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        AlertWindow window({.message = "Question", .buttons = c.buttons});
        // front() has a title to show even for the row without buttons, since the window puts in
        // OK.
        EXPECT_EQ(window.returnButton(), c.byReturn) << window.buttons().front().title;
        EXPECT_EQ(window.escapeButton(), c.byEscape) << window.buttons().front().title;
        AlertWindow escaped({.message = "Question", .buttons = c.buttons});
        EXPECT_EQ(escaped.pressEscape(), c.byEscape.has_value());
        EXPECT_EQ(escaped.finished(), c.byEscape.has_value());
        if (c.byEscape) {
            EXPECT_EQ(escaped.answer().response,
                      Alert::firstButton + static_cast<int>(*c.byEscape));
        }
    }
    EXPECT_EQ(AlertWindow({}).buttons(), std::vector<AlertButton>{{"OK"}});
}

TEST(AlertWindow, TheAnswerCarriesTheFieldsAndBoxesAndComesOnce) {
    AlertWindow window({.message = "Name the link",
                        .buttons = {{"Save"}, {"Cancel"}},
                        .fields = {{.initialText = "https://"}, {.placeholder = "Title"}},
                        .checkbox = Checkbox{"Remember", true}});
    std::vector<AlertAnswer> answers;
    int ended = 0;
    window.answered = [&answers](const AlertAnswer &answer) { answers.push_back(answer); };
    window.ended = [&ended] { ++ended; };
    EXPECT_TRUE(window.setFieldText(1, "Example"));
    EXPECT_FALSE(window.setFieldText(2, "none"));
    EXPECT_FALSE(window.setAccessoryCheckbox(true)) << "the alert has no such box";
    EXPECT_TRUE(window.setCheckbox(false));
    // Two buttons take indexes 0 and 1. A refused press must leave the alert open, or press(0)
    // below would be refused too.
    EXPECT_FALSE(window.press(2));
    EXPECT_TRUE(window.press(0));
    EXPECT_FALSE(window.press(1));
    window.close();
    window.dismiss();
    EXPECT_FALSE(window.setFieldText(0, "late"));
    // Field 0 was never set and keeps its initial text; the box started on and was turned off.
    EXPECT_EQ(answers, (std::vector<AlertAnswer>{{.response = Alert::firstButton,
                                                  .fieldTexts = {"https://", "Example"},
                                                  .checkboxOn = false}}));
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(window.dismissed());

    AlertWindow gone({.message = "Gone"});
    gone.answered = [&answers](const AlertAnswer &answer) { answers.push_back(answer); };
    gone.ended = [&ended] { ++ended; };
    gone.dismiss();
    EXPECT_TRUE(gone.finished() && gone.dismissed());
    // Return would press the default OK if this alert were still open.
    EXPECT_FALSE(gone.pressReturn());
    EXPECT_EQ(answers.size(), 1U) << "a dismissed alert is not answered";
    EXPECT_EQ(ended, 2);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
