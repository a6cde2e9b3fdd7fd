// The settings model's toast: spoken once per toast with its action's key hint, dismissed by id
// or outright, and raised as an undo toast only after a recorded step.
#include "Moorlane/settings/model/SettingsMessages.h"
#include "tests/Moorlane/settings/model/SettingsFakeBackend.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsHistoryRig;

TEST(SettingsToasts, EachToastIsSpokenOnceWithItsActionsHint) {
    struct Case {
        SettingsToast::Action action;
        const char *spoken;
    };
    // A toast text may hold a percent sign: it is filled in, never used as a format.
    for (const Case c :
         {Case{SettingsToast::Action::undo, "100% done Press Command-Z to undo."},
          Case{SettingsToast::Action::redo, "100% done Press Shift-Command-Z to redo."},
          Case{SettingsToast::Action::none, "100% done"}}) {
        SettingsHistoryRig rig;
        const SettingsToast toast{Uuid::random(), "100% done", c.action};
        rig.messages.setToast(toast);
        rig.messages.setToast(toast);
        rig.messages.setToast(SettingsToast{toast.id, "changed", c.action});
        EXPECT_EQ(rig.backend.spoken, std::vector<std::string>{c.spoken});
    }
}

TEST(SettingsToasts, ALateDismissalLeavesANewerToast) {
    SettingsHistoryRig rig;
    rig.messages.raise("first", SettingsToast::Action::none);
    const Uuid first = rig.messages.toast()->id;
    rig.messages.raise("second", SettingsToast::Action::none);
    rig.messages.dismissToast(first);
    ASSERT_TRUE(rig.messages.toast());
    EXPECT_EQ(rig.messages.toast()->text, "second");
    rig.messages.dismissToast(rig.messages.toast()->id);
    EXPECT_FALSE(rig.messages.toast());
    rig.messages.raise("third", SettingsToast::Action::none);
    rig.messages.dismissToast();
    EXPECT_FALSE(rig.messages.toast());
    // Clearing says nothing.
    EXPECT_EQ(rig.backend.spoken.size(), 3U);
}

TEST(SettingsToasts, AnUndoToastNeedsARecordedStep) {
    SettingsHistoryRig rig;
    const std::uint64_t before = rig.history.changeCount();
    rig.history.mutate(std::nullopt, [](DockSettings &s) { s.iconSize = s.iconSize; });
    rig.messages.announce("Removed", before, rig.history.changeCount());
    EXPECT_FALSE(rig.messages.toast());
    rig.history.mutate(std::nullopt, [](DockSettings &s) { s.iconSize = 40; });
    rig.messages.announce("Removed", before, rig.history.changeCount());
    ASSERT_TRUE(rig.messages.toast());
    EXPECT_EQ(rig.messages.toast()->action, SettingsToast::Action::undo);
    EXPECT_EQ(rig.backend.spoken, std::vector<std::string>{"Removed Press Command-Z to undo."});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
