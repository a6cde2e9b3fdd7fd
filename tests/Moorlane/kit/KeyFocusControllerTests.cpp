// Key focus holders: tokens, pops by token (twice), endAll, and when onChange is called.
#include "Moorlane/kit/KeyFocusController.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(KeyFocusController, HoldersAreIndependentTokensAndEachChangeIsAnnouncedOnce) {
    KeyFocusController focus;
    int changes = 0;
    focus.onChange = [&] { ++changes; };

    const Uuid first = focus.push("menu");
    const Uuid second = focus.push("menu");
    EXPECT_NE(first, second);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(focus.stack(),
              (std::vector<KeyFocusController::Holder>{{first, "menu"}, {second, "menu"}}));

    focus.pop(first);
    EXPECT_TRUE(focus.isHeld());
    EXPECT_EQ(changes, 3);
    // Popped again, or never pushed: nothing changes, nobody is told.
    focus.pop(first);
    focus.pop(Uuid::random());
    EXPECT_EQ(changes, 3);
    focus.pop(second);
    EXPECT_FALSE(focus.isHeld());
    EXPECT_EQ(changes, 4);
}

TEST(KeyFocusController, EndAllEmptiesOnceAndIsSilentWhenEmpty) {
    KeyFocusController focus;
    int changes = 0;
    focus.onChange = [&] { ++changes; };
    focus.endAll();
    EXPECT_EQ(changes, 0);
    const Uuid popover = focus.push("popover");
    focus.push("keyboard");
    focus.endAll();
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(focus.isHeld());
    // A late pop of a token pushed before is harmless.
    focus.pop(popover);
    EXPECT_EQ(changes, 3);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
