/*
 * Checks the JSON, error texts and summaries that describe the three preset slots and the two
 * shortcuts. Tests that need stored presets describe docks and presets on `fixture`, call
 * `build()`, and then read the result through `reports()` or a whole `list_presets` call. Changes
 * to `settings`, `style` or `machine` come after `build()`, so they act on what is on screen or on
 * the wording, while the stored presets stay as they were. Key order and full sentences are
 * compared exactly, so rewording a message or moving a key fails here.
 */
#include "control/engine/PresetReports.h"

#include "control/foundation/OperationTable.h"
#include "tests/control/engine/ItemCalls.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ItemCalls;
using testing::SettingsFixture;
using Names = std::vector<std::string>;

struct PresetReportsTest : ItemCalls {
    // Builds a new object on each call from the current `style`, so a test can switch the style
    // between two calls and see the other wording.
    PresetReports reports() { return PresetReports(*machine, style); }

    // Reads the slot against the parameters of `load_preset`, so that operation must stay in the
    // table: the result of `find` is dereferenced unchecked.
    Arguments slotArguments(const JSONValue &slot) {
        return Arguments(*OperationTable::find("load_preset"), JSONObject{{"slot", slot}},
                         machine->runtime(), style);
    }
};

TEST_F(PresetReportsTest, EmptyAndStoredSlotsKeepTheirKeysInOrder) {
    fixture.dock(studio, DockEdge::bottom).preset(2, "");
    build();
    // An empty slot still reports a name made from its number, but leaves out the keys that only a
    // stored preset has.
    const JSONValue empty = reports().presetJSON(1, settings);
    EXPECT_EQ(empty.serialized(), R"({"slot":1,"stored":false,"name":"Preset 1","loaded":false})");

    // This preset has no apps to open, so `open_on_load` is absent from the keys instead of being
    // an empty list.
    const JSONValue stored = reports().presetJSON(2, settings);
    EXPECT_EQ(stored.objectValue()->keys(),
              (Names{"slot", "stored", "name", "named_by_user", "display_sets", "auto_with",
                     "matches_connected_displays", "docks", "loaded"}));
    // Storing an empty name gives the same "Preset 2" an empty slot would show; `named_by_user` is
    // what tells it apart from a name someone typed.
    EXPECT_EQ(*stored["name"]->stringValue(), "Preset 2");
    EXPECT_EQ(stored["named_by_user"]->boolValue(), false);
    EXPECT_EQ(stored["docks"]->intValue(), 1);
    EXPECT_EQ(stored["loaded"]->boolValue(), true);
}

TEST_F(PresetReportsTest, DisplaySetsShowAliasesAndMatchOnlyAStableConnectedSet) {
    // No connected display has this UUID, so it has no alias and must appear in full in
    // `auto_with`.
    const std::string unplugged = "BBBBBBBB-0000-4000-8000-000000000009";
    fixture.dock(studio, DockEdge::bottom)
        .preset(1, "Office", {{studio, unplugged}}, {SettingsFixture::app("Mail")})
        .preset(3, "Desk", {{studio, side}});
    build();
    // The edit after storing makes the screen differ from both presets.
    settings.iconSize += 4;
    // One missing display is enough to fail the match: studio is connected, but the set also asks
    // for the unplugged one.
    const JSONValue office = reports().presetJSON(1, settings);
    EXPECT_EQ(office["auto_with"]->serialized(), "[[\"studio\",\"" + unplugged + "\"]]");
    EXPECT_EQ(office["matches_connected_displays"]->boolValue(), false);
    EXPECT_EQ(office["open_on_load"]->serialized(), R"(["Mail"])");
    EXPECT_EQ(office["loaded"]->boolValue(), false);

    const JSONObject presets = reports().presetsJSON(settings);
    EXPECT_EQ(presets.keys(),
              (Names{"switching", "loaded_slot", "matching_connected_displays", "slots"}));
    EXPECT_EQ(presets["switching"]->serialized(), "\"manual\"");
    EXPECT_TRUE(presets["loaded_slot"]->isNull());
    EXPECT_EQ(presets["matching_connected_displays"]->intValue(), 3);
    // The list counts from 0, so index 2 is slot 3, the one bound to studio and side.
    EXPECT_EQ((*presets["slots"])[2]->operator[]("matches_connected_displays")->boolValue(), true);

    // Two displays that cannot be told apart make the connected set unstable.
    machine->displays_[1].uuid = "";
    // With an unstable set no preset may match, not even slot 3, whose match was true just before;
    // the overall answer becomes null, not 0.
    const JSONObject unstable = reports().presetsJSON(settings);
    EXPECT_TRUE(unstable["matching_connected_displays"]->isNull());
    EXPECT_EQ((*unstable["slots"])[2]->operator[]("matches_connected_displays")->boolValue(),
              false);
    EXPECT_EQ(PresetReports::displaySetText({studio, unplugged},
                                            DisplayDirectory(*machine, settings, style)),
              "studio + " + unplugged);
}

TEST_F(PresetReportsTest, SlotArgumentAcceptsOnlyWholeNumbersFromOneToThree) {
    // A double without a fraction and a numeric text both count as whole numbers.
    EXPECT_EQ(PresetReports::presetSlot(slotArguments(3.0)), 3);
    EXPECT_EQ(PresetReports::presetSlot(slotArguments("2")), 2);
    // A fraction, the nearest value on either side of the range, and a number far too large for an
    // int: all must end in the same error, so the range has to be tested before any narrowing.
    for (const JSONValue &bad : {JSONValue(2.5), JSONValue(0), JSONValue(4), JSONValue(1e300)}) {
        const ControlError error =
            testing::controlErrorOf([&] { PresetReports::presetSlot(slotArguments(bad)); });
        EXPECT_EQ(error.code, ControlErrorCode::invalidArgument);
        EXPECT_EQ(error.message, "slot must be 1, 2 or 3, not " + bad.serialized() + ".");
        EXPECT_EQ(error.hint, "Pass the slot number: 1, 2 or 3. " + slotArguments(1).exampleText());
        EXPECT_EQ(JSONValue(error.details).serialized(),
                  R"({"parameter":"slot","allowed":{"min":1,"max":3}})");
    }
    // 50 digits and ".5" make 52 characters. `exactNumber` keeps them as written, so the message
    // can quote the first 40 and give the full length.
    const std::string longNumber = "12345678901234567890123456789012345678901234567890.5";
    const ControlError error = testing::controlErrorOf(
        [&] { PresetReports::presetSlot(slotArguments(JSONValue::exactNumber(longNumber))); });
    EXPECT_EQ(error.message,
              "slot must be 1, 2 or 3, not " + longNumber.substr(0, 40) + "… (52 characters).");
}

TEST_F(PresetReportsTest, EmptySlotNamesTheStoredSlotsInTheCallStyle) {
    // Slot 3 is stored before slot 2, yet the hint and the candidates list 2 first: they follow
    // slot numbers, not storing order.
    fixture.dock(studio, DockEdge::bottom).preset(3, "B").preset(2, "A");
    build();
    ControlError error = reports().presetNotFound(1, settings);
    EXPECT_EQ(error.code, ControlErrorCode::presetNotFound);
    EXPECT_EQ(error.message, "Slot 1 is empty; no preset is stored there.");
    EXPECT_EQ(error.hint,
              "Stored presets are in slot 2, 3 (see list_presets). Nothing was changed.");
    EXPECT_EQ(testing::candidatesOf(error), (Names{"2", "3"}));
    style = CallStyle::commandLine;
    EXPECT_EQ(reports().presetNotFound(1, settings).hint,
              "Stored presets are in slot 2, 3 (see radozov preset list). Nothing was changed.");

    // The style is still the command line here, hence the command in the hint. `candidates` stays
    // present as an empty list when there is nothing to offer.
    settings.presets.clear();
    error = reports().presetNotFound(1, settings);
    EXPECT_EQ(error.hint, "No slot holds a preset yet. Store one with radozov preset save. "
                          "Nothing was changed.");
    EXPECT_EQ(error.details["candidates"]->serialized(), "[]");
}

TEST_F(PresetReportsTest, ListPresetsSummarisesStoredLoadedAndBoundPresets) {
    fixture.dock(studio, DockEdge::bottom);
    build();
    ControlResult result = ok("list_presets", {});
    EXPECT_EQ(result.summary, "No preset is stored; all 3 slots are empty. save_preset stores the "
                              "current docks and settings in a slot.");
    // The operation's payload has its own key names and order: the list is `presets` here but
    // `slots` in `presetsJSON`.
    EXPECT_EQ(result.payload.keys(),
              (Names{"presets", "loaded_slot", "switching", "matching_connected_displays"}));
    EXPECT_TRUE(result.warnings.empty());

    fixture.preset(3, "").preset(1, "Office");
    build();
    settings.iconSize += 4;
    EXPECT_EQ(ok("list_presets", {}).summary,
              "2 presets stored of 3 slots: 1: Office, 3: Preset 3. None of them is loaded right "
              "now (the settings on screen differ from every stored preset).");

    fixture.preset(2, "Desk", {{studio}});
    build();
    // The switching mode enters the summary only now that a preset is bound to displays; the two
    // summaries above do not mention it.
    settings.presetSwitching = PresetSwitching::ask;
    result = ok("list_presets", {});
    // The first preset in document order that equals the screen counts as loaded.
    EXPECT_EQ(result.summary, "3 presets stored of 3 slots: 1: Office, 2: Desk, 3: Preset 3. Slot "
                              "3 is loaded right now. 1 preset bound to sets of displays; "
                              "presetSwitching is ask.");
    // Slot 3 was stored first, so it is reported ahead of the lower slots.
    EXPECT_EQ(result.payload["loaded_slot"]->intValue(), 3);
}

TEST_F(PresetReportsTest, FocusShortcutFollowsKeyboardNavigation) {
    build();
    JSONObject shortcuts = reports().shortcutsJSON(settings);
    EXPECT_EQ(JSONValue(shortcuts).serialized(),
              R"({"toggle_docks":{"keys":"⌃⇧⌘D","spelled_out":"Control-Shift-Command-D",)"
              R"("enabled":true,"option":"toggleShortcut"},"focus_docks":{"keys":"⌃⇧⌘F",)"
              R"("spelled_out":"Control-Shift-Command-F","enabled":true,"configured":true,)"
              R"("available":true,"reason":null,"option":"focusShortcut"}})");

    // Sandboxing takes away the availability but not the user's setting: `configured` stays true,
    // `enabled` drops to false, and `reason` is filled in where it was null before.
    testing::sandbox(*machine);
    shortcuts = reports().shortcutsJSON(settings);
    const JSONValue &focus = *shortcuts["focus_docks"];
    EXPECT_EQ(focus["configured"]->boolValue(), true);
    EXPECT_EQ(focus["available"]->boolValue(), false);
    EXPECT_EQ(focus["enabled"]->boolValue(), false);
    EXPECT_FALSE(focus["reason"]->isNull());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
