// The settings model's presets over a backend without preset switching: saving into an empty
// slot and over a stored one (asked, and only over the preset asked about), loading with one undo
// for arrangement and slot, renaming, clearing (asked, and only the preset asked about), and the
// preset on screen.
#include "Moorlane/settings/model/SettingsModelState.h"
#include "tests/Moorlane/settings/model/SettingsStateRig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsStateRig;

// Drives SettingsModelState through a new SettingsStateRig per test and reads the outcome from the
// backend document, the remembered slot, the defaults and the messages. A request either acts at
// once or leaves a confirmation, whose action the tests run by hand as the user's answer. edit
// makes a change between two requests: it goes through the rig's history, and sealing the last
// step first keeps the change a step of its own. The rig's start comes before the requests, since
// it hands the state its defaults.
void edit(SettingsStateRig &rig, const std::function<void(DockSettings &)> &change) {
    rig.history.sealLastStep();
    rig.history.mutate(std::nullopt, change);
}

TEST(SettingsPresets, SavingIntoAnEmptySlotAsksNothingAndOverAPresetOnlyWhatWasAsked) {
    SettingsStateRig rig;
    rig.start();
    rig.state.requestSavePreset(1);
    EXPECT_FALSE(rig.messages.confirmation());
    ASSERT_TRUE(rig.backend.document->preset(1));
    EXPECT_EQ(rig.state.presetTitle(1), "Preset 1");
    EXPECT_EQ(rig.messages.toast()->text, "Saved as “Preset 1”");
    EXPECT_EQ(rig.slot.get(), std::optional<std::int64_t>(1));
    EXPECT_EQ(rig.defaults.value(SettingsModelState::Keys::lastLoadedPresetSlot), 1);
    // An empty slot has the same numbered title as an unnamed preset, so a title alone does not
    // tell that something is stored.
    EXPECT_EQ(rig.state.presetTitle(2), "Preset 2");

    rig.state.renamePreset(1, "Desk");
    EXPECT_EQ(rig.messages.toast()->text, "Saved as “Desk”");
    edit(rig, [](DockSettings &s) { s.iconSize = 40; });
    rig.state.requestSavePreset(1);
    ASSERT_TRUE(rig.messages.confirmation());
    EXPECT_EQ(rig.messages.confirmation()->title, "Replace preset “Desk”?");
    EXPECT_FALSE(rig.messages.confirmation()->isDestructive);
    const ConfirmationRequest replace = *rig.messages.confirmation();

    // Another preset put into the slot meanwhile: the answer replaces nothing.
    rig.state.renamePreset(1, "Travel");
    // Taken after the rename, so the comparison covers name and content. Slot number and content
    // are still those asked about; the new name alone is enough to void the answer.
    const std::optional<DockPreset> travel = rig.backend.document->preset(1);
    replace.action();
    EXPECT_EQ(rig.backend.document->preset(1), travel);

    rig.state.requestSavePreset(1);
    rig.messages.confirmation()->action();
    EXPECT_EQ(rig.backend.document->preset(1)->name, "Travel");
    EXPECT_TRUE(rig.backend.document->preset(1)->content.matches(*rig.backend.document));
    EXPECT_EQ(rig.state.presetOnScreen(), (SettingsModelState::PresetOnScreen{1, false}));
    edit(rig, [](DockSettings &s) { s.iconSize = 44; });
    rig.state.refresh();
    // Size 40 was saved and 44 is in the document now: slot 1 still counts as on screen, with the
    // second field true for changed.
    EXPECT_EQ(rig.state.presetOnScreen(), (SettingsModelState::PresetOnScreen{1, true}));
}

TEST(SettingsPresets, ALoadIsOneStepForTheArrangementAndTheSlot) {
    SettingsStateRig rig;
    rig.start();
    rig.state.requestSavePreset(3);
    edit(rig, [](DockSettings &s) { s.iconSize = 40; });
    // Saving has already left 3 here. Emptying the slot gives the load a slot change to make, so
    // the undo has to bring back the empty slot along with size 40.
    rig.slot.reset();
    const DockSettings before = *rig.backend.document;
    rig.state.loadPreset(3);
    EXPECT_NE(*rig.backend.document, before);
    EXPECT_EQ(rig.slot.get(), std::optional<std::int64_t>(3));
    EXPECT_EQ(rig.messages.toast()->text, "Loaded “Preset 3”");
    ASSERT_TRUE(rig.history.undo());
    EXPECT_EQ(*rig.backend.document, before);
    EXPECT_FALSE(rig.slot.get());
    EXPECT_FALSE(rig.defaults.value(SettingsModelState::Keys::lastLoadedPresetSlot));

    // An empty slot loads nothing and says nothing.
    rig.messages.dismissToast();
    rig.state.loadPreset(2);
    EXPECT_FALSE(rig.messages.toast());
}

TEST(SettingsPresets, RenamesAreCleanedAndMadeUnique) {
    SettingsStateRig rig;
    rig.start();
    rig.state.requestSavePreset(1);
    rig.state.renamePreset(1, "Desk");
    edit(rig, [](DockSettings &s) { s.iconSize = 40; });
    rig.state.requestSavePreset(2);
    // Equal to “Desk” when case is ignored, so a 2 is added; the capitals stay as typed.
    rig.state.renamePreset(2, "DESK");
    EXPECT_EQ(rig.state.presetTitle(2), "DESK 2");
    rig.state.renamePreset(2, "   ");
    EXPECT_EQ(rig.state.presetTitle(2), "Preset 2");
}

TEST(SettingsPresets, ClearingAsksAndClearsOnlyThePresetAskedAbout) {
    SettingsStateRig rig;
    rig.start();
    rig.state.requestClearPreset(1);
    EXPECT_FALSE(rig.messages.confirmation());
    rig.state.requestSavePreset(1);
    rig.state.requestClearPreset(1);
    ASSERT_TRUE(rig.messages.confirmation());
    EXPECT_EQ(rig.messages.confirmation()->title, "Clear preset “Preset 1”?");
    EXPECT_TRUE(rig.messages.confirmation()->isDestructive);
    const ConfirmationRequest clear = *rig.messages.confirmation();
    // The copied question was about “Preset 1”. With another name in the slot its action clears
    // nothing.
    rig.state.renamePreset(1, "Other");
    clear.action();
    EXPECT_TRUE(rig.backend.document->preset(1));

    rig.state.requestClearPreset(1);
    rig.messages.confirmation()->action();
    EXPECT_FALSE(rig.backend.document->preset(1));
    // The slot is empty by now and would be titled “Preset 1”, so the toast's name has to come
    // from before the clearing.
    EXPECT_EQ(rig.messages.toast()->text, "Cleared “Other”");
    // The remembered slot stays but is no longer on screen.
    rig.state.refresh();
    EXPECT_EQ(rig.slot.get(), std::optional<std::int64_t>(1));
    EXPECT_FALSE(rig.state.presetOnScreen());
    EXPECT_TRUE(rig.state.connectedDisplaySet().set.empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
