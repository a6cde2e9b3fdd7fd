/*
 * Runs save_preset, load_preset, update_preset and clear_preset by name with JSON arguments and
 * checks what they leave in the settings as well as what they report. In most cases `fixture` is
 * filled with docks and presets, build() follows, ok() or refused() makes the call, and `settings`
 * is read for the outcome. One case goes through ControlSession and a store instead, because
 * opening a preset's targets happens there and not in the operation. Calls within a test work on
 * the same settings, so their order matters. Setting `style` to the command line changes the
 * wording of hints and summaries, not the effect.
 */
#include "control/engine/PresetOperations.h"

#include "control/engine/ControlSession.h"
#include "tests/control/engine/ItemCalls.h"
#include "tests/control/store/StoreMachine.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ItemCalls;
using testing::SettingsFixture;
using Names = std::vector<std::string>;
using Sets = std::vector<std::vector<std::string>>;

// Middle part of the summary that a first save and a replacing save share. It starts with a space
// and ends without punctuation because callers put a dock count before it and " as preset ..." or
// "; it is now called ..." after it.
constexpr const char *storedText =
    " with their lists and the settings of the pages Docks, Appearance and Behaviour";

struct PresetOperationsTest : ItemCalls {
    // Goes through value(), so the slot must hold a preset: an empty slot is an error here, while
    // a preset without bindings gives an empty list.
    Sets setsOf(std::int64_t slot) const { return settings.preset(slot).value().displaySets; }
};

TEST_F(PresetOperationsTest, SaveStoresTheScreenInASlotAndASecondSaveChangesNothing) {
    fixture.dock(studio, DockEdge::bottom).shared({SettingsFixture::app("Mail")});
    build();
    ControlResult saved = ok("save_preset", {{"slot", 1}, {"name", "Office"}});
    EXPECT_TRUE(saved.changed);
    EXPECT_EQ(saved.summary, std::string("Stored the current 1 dock") + storedText +
                                 " as preset Office in slot 1. undo brings the previous slot "
                                 "content back.");
    // A "replaced" entry is absent because slot 1 was empty before this save.
    EXPECT_EQ(saved.payload.keys(), Names{"preset"});
    EXPECT_EQ(*saved.payload["preset"]->operator[]("name")->stringValue(), "Office");
    EXPECT_EQ(saved.payload["preset"]->operator[]("loaded")->boolValue(), true);
    EXPECT_TRUE(saved.warnings.empty());
    ASSERT_TRUE(settings.preset(1));
    // Capturing the live settings again after the save must give the stored content, so saving
    // copies the screen without altering it.
    EXPECT_EQ(settings.preset(1)->content, PresetContent::capturing(settings));

    // Same slot, same name and same content, so nothing is written. The payload still carries
    // "replaced" to describe the preset found in the slot.
    const ControlResult again = ok("save_preset", {{"slot", 1}, {"name", "Office"}});
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.summary, "Nothing to change: slot 1 (Office) already holds exactly the current "
                             "docks and settings.");
    EXPECT_EQ(again.payload["replaced"]->serialized(), R"({"name":"Office","docks":1})");

    // Without a name an empty slot is shown by its number.
    const ControlResult unnamed = ok("save_preset", {{"slot", 2}});
    EXPECT_EQ(unnamed.summary, std::string("Stored the current 1 dock") + storedText +
                                   " as preset Preset 2 in slot 2. undo brings the previous slot "
                                   "content back.");
    // "Preset 2" is made up for display; the stored name stays empty.
    EXPECT_EQ(settings.preset(2)->name, "");
}

TEST_F(PresetOperationsTest, SaveReplacesAPresetKeepingItsSetsAndWarnsOfAnAdjustedName) {
    // The presets are put in before edit(), so they hold the earlier icon size and the screen with
    // size 40 differs from both.
    fixture.dock(studio, DockEdge::bottom)
        .preset(1, "Office")
        .preset(2, "Home", {{studio}}, {SettingsFixture::app("Mail")})
        .edit([](DockSettings &document) { document.iconSize = 40; });
    build();
    style = CallStyle::commandLine;
    const ControlResult result = ok("save_preset", {{"slot", 2}, {"name", "office"}});
    // Names are compared without regard to case: "office" collides with "Office" in slot 1 and
    // gets the suffix 2. The old name of slot 2 itself, "Home", plays no part.
    EXPECT_EQ(settings.preset(2)->name, "office 2");
    EXPECT_EQ(settings.preset(2)->content.iconSize, 40);
    // The bound displays and the items to open belong to the preset, not to its content, so
    // replacing the content must leave both in place.
    EXPECT_EQ(setsOf(2), Sets{{studio}});
    EXPECT_EQ(settings.preset(2)->openOnLoad.size(), 1u);
    EXPECT_EQ(result.summary, std::string("Replaced the preset in slot 2 (Home) with the current 1 "
                                          "dock") +
                                  storedText +
                                  "; it is now called office 2. radozov undo brings the previous "
                                  "slot content back.");
    EXPECT_EQ(result.payload.keys(), (Names{"preset", "replaced"}));
    // Describes the preset as it was before the save, hence "Home" and not the new name.
    EXPECT_EQ(result.payload["replaced"]->serialized(), R"({"name":"Home","docks":1})");
    EXPECT_EQ(result.warnings,
              Names{"The name was adjusted to \"office 2\": another preset already had the name "
                    "given, or it contained characters the app does not keep."});
}

TEST_F(PresetOperationsTest, EmptySlotsAndBadSlotsAreRefusedWithoutAChange) {
    fixture.dock(studio, DockEdge::bottom).preset(3, "Desk");
    build();
    for (const char *operation : {"load_preset", "update_preset", "clear_preset"}) {
        JSONObject arguments{{"slot", 1}};
        // With a slot alone, update_preset would be refused for having nothing to change. Passing
        // a name leaves the empty slot as the reason for the refusal.
        if (std::string_view(operation) == "update_preset") {
            arguments.set("name", "X");
        }
        const ControlError error = refused(operation, arguments);
        EXPECT_EQ(error.code, ControlErrorCode::presetNotFound) << operation;
        EXPECT_EQ(error.hint, "Stored presets are in slot 3 (see list_presets). Nothing was "
                              "changed.");
    }
    // Slot 4 is out of range, which is a different error from an empty slot. update_preset gets no
    // name this time and still answers invalidArgument rather than missingArgument, so the range
    // check comes first.
    for (const char *operation : {"save_preset", "load_preset", "update_preset", "clear_preset"}) {
        EXPECT_EQ(refused(operation, {{"slot", 4}}).code, ControlErrorCode::invalidArgument)
            << operation;
    }
}

TEST_F(PresetOperationsTest, LoadPutsThePresetOnScreenButNeverTheGlobalOptions) {
    // The preset is taken before edit(), so the screen then differs from it in the icon size, a
    // second dock and two document-wide options. Loading must undo the first two and leave the
    // other two.
    fixture.dock(studio, DockEdge::bottom)
        .shared({SettingsFixture::app("Mail")})
        .preset(1, "Office", {}, {SettingsFixture::app("Safari")})
        .edit([](DockSettings &document) {
            document.iconSize = 40;
            document.docks.emplace_back(DockConfig::Init{
                .id = Uuid::random(), .displayUUID = side, .edge = DockEdge::left});
            document.toggleShortcut = false;
            document.presetSwitching = PresetSwitching::ask;
        });
    build();
    // Copied before the load, so the later comparisons are against the preset as it was and would
    // show a load that altered the stored preset.
    const DockPreset office = settings.preset(1).value();
    const ControlResult loaded = ok("load_preset", {{"slot", 1}});
    EXPECT_TRUE(loaded.changed);
    EXPECT_EQ(PresetContent::capturing(settings), office.content);
    EXPECT_EQ(settings.docks.size(), 1u);
    // The document-wide options and the presets themselves stay.
    EXPECT_FALSE(settings.toggleShortcut);
    EXPECT_EQ(settings.presetSwitching, PresetSwitching::ask);
    EXPECT_EQ(settings.preset(1), office);

    EXPECT_EQ(loaded.payload.keys(), (Names{"preset", "changes", "docks"}));
    EXPECT_EQ(loaded.payload["preset"]->operator[]("loaded")->boolValue(), true);
    EXPECT_EQ(loaded.payload["docks"]->arrayValue()->size(), 1u);
    const JSONValue &changes = *loaded.payload["changes"];
    // The icon size and the extra dock account for two entries.
    ASSERT_GE(changes.arrayValue()->size(), 2u) << changes.serialized();
    EXPECT_NE(changes.serialized().find("dock side/left removed"), std::string::npos)
        << changes.serialized();
    // The value on screen stands left of the arrow and the one from the preset right of it.
    EXPECT_TRUE(loaded.summary.starts_with("Loaded preset Office from slot 1: iconSize 40 → "))
        << loaded.summary;
    EXPECT_TRUE(loaded.summary.ends_with(". undo takes this back.")) << loaded.summary;
    // The operation hands the targets back in the result without opening them; ControlSession does
    // that after the load.
    EXPECT_EQ(loaded.presetTargets, office.openOnLoad);
    ASSERT_EQ(loaded.presetTargets.size(), 1u);

    // The preset already on screen changes nothing but still names its targets.
    const ControlResult again = ok("load_preset", {{"slot", 1}});
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.summary, "Nothing to change: the docks and settings on screen already are "
                             "preset Office (slot 1).");
    EXPECT_TRUE(again.warnings.empty());
    EXPECT_EQ(again.payload["changes"]->serialized(), "[]");
    EXPECT_EQ(again.presetTargets, office.openOnLoad);
}

TEST_F(PresetOperationsTest, LoadNamesTheFirstEightDifferencesAndCountsTheRest) {
    // Ten settings are edited after the preset is taken, one difference each. The increments and
    // negations differ from the preset whatever its values are; the three fixed values must not
    // equal the defaults, or the count of 10 below fails.
    fixture.dock(studio, DockEdge::bottom).preset(1, "Office").edit([](DockSettings &document) {
        document.iconSize = 40;
        document.spacing += 2;
        document.edgeMargin += 2;
        document.backgroundOpacity = 0.5;
        document.fadeWhenOverlapped = !document.fadeWhenOverlapped;
        document.roundness = 0.5;
        document.showIndicators = !document.showIndicators;
        document.showLabels = !document.showLabels;
        document.showRunningApps = !document.showRunningApps;
        document.bounceOnLaunch = !document.bounceOnLaunch;
    });
    build();
    style = CallStyle::commandLine;
    const ControlResult loaded = ok("load_preset", {{"slot", 1}});
    std::vector<std::string> changes;
    for (const JSONValue &change : *loaded.payload["changes"]->arrayValue()) {
        changes.push_back(*change.stringValue());
    }
    // Must stop the test on failure, since the loop below reads entries 0 to 7 without a bounds
    // check.
    ASSERT_EQ(changes.size(), 10u) << loaded.payload["changes"]->serialized();
    std::string listed;
    // Rebuilds the expected list with "; " between entries and none in front of the first. With 10
    // changes, 8 are named and 10 - 8 = 2 are left for "and 2 more".
    for (std::size_t i = 0; i < 8; ++i) {
        listed += (i == 0 ? "" : "; ") + changes[i];
    }
    EXPECT_EQ(loaded.summary, "Loaded preset Office from slot 1: " + listed +
                                  "; and 2 more. radozov undo takes this back.");
}

// Skips build(): the settings are written to the store, and each session reads them from there.
TEST_F(PresetOperationsTest, TheSessionOpensTheTargetsOfACommittedLoadOnly) {
    fixture.dock(studio, DockEdge::bottom)
        .preset(1, "Office", {}, {SettingsFixture::app("Safari")})
        .edit([](DockSettings &document) { document.iconSize = 40; });
    StoreMachine files;
    fixture.write(files.temp);
    const std::string name(SettingsLocation::fileName);

    // The last constructor argument makes this a dry run, which reports success but must not open
    // anything.
    const ControlResult preview =
        ControlSession(files.store(name), machine, true).run("load_preset", {{"slot", 1}});
    ASSERT_TRUE(preview.ok()) << preview.error->message;
    EXPECT_TRUE(preview.dryRun);
    EXPECT_TRUE(machine->opened.empty());
    // The key is missing altogether in a dry run, so the lookup gives a null pointer rather than a
    // count of 0.
    EXPECT_EQ(preview.payload["opened"], nullptr);

    const ControlSession session(files.store(name), machine, false);
    const ControlResult loaded = session.run("load_preset", {{"slot", 1}});
    ASSERT_TRUE(loaded.ok()) << loaded.error->message;
    // Stops the test if nothing was opened, as the next line reads the first element.
    ASSERT_EQ(machine->opened.size(), 1u);
    EXPECT_EQ(machine->opened[0].name, std::optional<std::string>("Safari"));
    EXPECT_EQ(loaded.payload["opened"]->intValue(), 1);
    EXPECT_TRUE(loaded.summary.ends_with(" Opened 1 item set to open with this preset."))
        << loaded.summary;

    // Loading again changes nothing, and the targets open again.
    const ControlResult again = session.run("load_preset", {{"slot", 1}});
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again.changed);
    // The machine keeps adding to its list, so one item from each of the two loads makes 2.
    EXPECT_EQ(machine->opened.size(), 2u);
}

TEST_F(PresetOperationsTest, UpdateRenamesAndBindsDisplaysByReferenceOrAsConnectedNow) {
    fixture.dock(studio, DockEdge::bottom).preset(1, "Office").preset(3, "Desk");
    build();
    ControlResult renamed = ok("update_preset", {{"slot", 1}, {"name", "Desk"}});
    // Slot 3 is already called "Desk", so the name gets a suffix here just as it does when saving.
    EXPECT_EQ(settings.preset(1)->name, "Desk 2");
    EXPECT_EQ(renamed.summary,
              "Updated preset Desk 2 (slot 1): name Office → Desk 2. What the preset holds did "
              "not change.");
    EXPECT_EQ(renamed.warnings, Names{"The name was adjusted to \"Desk 2\": another preset "
                                      "already had the name given."});
    EXPECT_EQ(renamed.payload.keys(), (Names{"preset", "changes"}));

    // The displays by reference, in any order, bind one canonical set.
    ControlResult bound = ok(
        "update_preset", {{"slot", 3}, {"auto_displays", JSONValue::strings({"side", "studio"})}});
    // Given as side, studio but stored as studio, side. The fixed order lets the same displays
    // count as the same set however they were listed.
    EXPECT_EQ(setsOf(3), (Sets{{studio, side}}));
    EXPECT_EQ(bound.payload["changes"]->serialized(),
              R"(["bound to 1 set of displays: studio + side"])");
    EXPECT_EQ(bound.summary, "Updated preset Desk (slot 3): bound to 1 set of displays: studio + "
                             "side. What the preset holds did not change.");
    // Binding succeeds even while switching is manual; the warning says that it has no effect by
    // itself yet.
    EXPECT_EQ(bound.warnings,
              Names{"presetSwitching is manual, so no preset is loaded by itself yet. set_option "
                    "(key \"presetSwitching\", value \"ask\") lets the app ask when these displays "
                    "are connected; \"automatic\" loads the preset without asking."});

    // "Current" (any case) is the connected set, which slot 3 held: it moves to slot 1.
    settings.presetSwitching = PresetSwitching::ask;
    // Switching was set to ask just above, so the warning about manual switching drops out and the
    // one about the moved set stands alone.
    ControlResult current =
        ok("update_preset", {{"slot", 1}, {"auto_displays", JSONValue::strings({" Current "})}});
    // Spaces and case around "current" are ignored. A set belongs to at most one slot, so binding
    // it here takes it away from slot 3.
    EXPECT_EQ(setsOf(1), (Sets{{studio, side}}));
    EXPECT_TRUE(setsOf(3).empty());
    EXPECT_EQ(current.warnings, Names{"These displays (studio + side) were bound to preset Desk "
                                      "(slot 3); they now belong to slot 1 only."});

    // Removing the sets, then binding one again in one call.
    ControlResult cleared =
        ok("update_preset",
           {{"slot", 1}, {"clear_auto", true}, {"auto_displays", JSONValue::strings({"studio"})}});
    // clear_auto takes effect before auto_displays: the set of studio and side goes, then studio
    // alone is added, leaving one set. The other way round would leave none.
    EXPECT_EQ(setsOf(1), (Sets{{studio}}));
    EXPECT_EQ(cleared.payload["changes"]->serialized(),
              R"(["bound to 1 set of displays: studio"])");
    ControlResult released = ok("update_preset", {{"slot", 1}, {"clear_auto", true}});
    EXPECT_EQ(released.payload["changes"]->serialized(),
              R"(["no longer bound to any set of displays"])");
    EXPECT_TRUE(setsOf(1).empty());
}

TEST_F(PresetOperationsTest, UpdateWithNothingToChange) {
    fixture.dock(studio, DockEdge::bottom).preset(1, "Office");
    build();
    // A null name counts as not given.
    for (const JSONObject &arguments :
         {JSONObject{{"slot", 1}}, JSONObject{{"slot", 1}, {"name", JSONValue()}}}) {
        const ControlError error = refused("update_preset", arguments);
        EXPECT_EQ(error.code, ControlErrorCode::missingArgument);
        EXPECT_EQ(error.message, "update_preset was called without anything to change.");
        EXPECT_TRUE(error.hint.starts_with(
            "Pass at least one of: name, auto_displays, clear_auto. Example arguments: "))
            << error.hint;
        EXPECT_EQ(JSONValue(error.details).serialized(),
                  R"({"allowed":["name","auto_displays","clear_auto"]})");
    }
    // The command line gets the same refusal with flags in place of parameter names.
    style = CallStyle::commandLine;
    EXPECT_TRUE(refused("update_preset", {{"slot", 1}})
                    .hint.starts_with("Give at least one of: --name, --auto-displays, "
                                      "--clear-auto. Example: radozov preset update 1"));

    // An explicit false counts as an argument given, so the call is not refused; it succeeds and
    // reports that nothing changed.
    const ControlResult unchanged = ok("update_preset", {{"slot", 1}, {"clear_auto", false}});
    EXPECT_FALSE(unchanged.changed);
    EXPECT_EQ(unchanged.summary,
              "Nothing to change: preset Office (slot 1) already has these values.");
    EXPECT_TRUE(unchanged.warnings.empty());
}

TEST_F(PresetOperationsTest, UpdateRefusesDisplayListsThatCannotBeBound) {
    fixture.dock(studio, DockEdge::bottom).preset(1, "Office");
    build();
    const std::string hint =
        "Pass [\"current\"], or the displays by reference, e.g. [\"built-in\", \"studio\"]. To "
        "remove the bound sets pass clear_auto. Nothing was changed.";
    // One refused list and its expected answer. An empty `message` means that the error code alone
    // is checked.
    struct Case {
        Names entries;
        ControlErrorCode code;
        std::string message;
    };
    // Seventeen copies of one display break two rules at once. The expected limitReached shows
    // that the size is checked before duplicates.
    const Names seventeen(17, "studio");
    const std::vector<Case> cases = {
        {{}, ControlErrorCode::invalidArgument, "auto_displays is empty."},
        {{"current", "studio"},
         ControlErrorCode::invalidArgument,
         "\"current\" stands alone: it means all displays connected right now."},
        {seventeen, ControlErrorCode::limitReached,
         "A set of displays holds at most 16 displays, not 17."},
        {{"studio", "Studio"},
         ControlErrorCode::invalidArgument,
         "auto_displays names the same display twice."},
        {{"studio", "nowhere"}, ControlErrorCode::displayNotFound, ""},
    };
    for (const Case &row : cases) {
        // A valid new name goes along with each bad list, so the whole call has to be refused even
        // though one part of it could be carried out.
        const ControlError error = refused(
            "update_preset",
            {{"slot", 1}, {"name", "Renamed"}, {"auto_displays", JSONValue::strings(row.entries)}});
        EXPECT_EQ(error.code, row.code) << row.message;
        if (!row.message.empty()) {
            EXPECT_EQ(error.message, row.message);
            EXPECT_EQ(*error.details["parameter"]->stringValue(), "auto_displays");
        }
        // A duplicate is also an invalidArgument but has its own hint, so it must be matched
        // before the general branch. Hints of the other two codes are not compared.
        if (row.message == "auto_displays names the same display twice.") {
            EXPECT_EQ(error.hint, "Name every display once. Nothing was changed.");
        } else if (row.code == ControlErrorCode::invalidArgument) {
            EXPECT_EQ(error.hint, hint);
        }
    }
}

TEST_F(PresetOperationsTest, UpdateNeedsVisibleStableDisplaysForCurrent) {
    fixture.dock(studio, DockEdge::bottom).preset(1, "Office");
    build();
    const JSONObject current{{"slot", 1}, {"auto_displays", JSONValue::strings({"current"})}};

    // The second display stays connected but has no identifier, so the connected set cannot be
    // stored. The change comes after build() because the operation looks at the displays when it
    // is called.
    machine->displays_[1].uuid = "";
    ControlError error = refused("update_preset", current);
    EXPECT_EQ(error.code, ControlErrorCode::unavailable);
    EXPECT_EQ(error.hint, "Nothing was changed. Tell the user; the preset can still be loaded by "
                          "hand with load_preset.");

    // With no display at all the error is another one, and retryable, since displays may become
    // visible later.
    machine->displays_.clear();
    style = CallStyle::commandLine;
    error = refused("update_preset", current);
    EXPECT_EQ(error.code, ControlErrorCode::displaysUnavailable);
    EXPECT_TRUE(error.retryable());
    EXPECT_EQ(error.message, "No display is visible to this process, so the displays connected "
                             "now cannot be bound to a preset.");
    EXPECT_TRUE(error.hint.ends_with("or name the displays: --auto-displays built-in,studio."));
}

TEST_F(PresetOperationsTest, APresetHoldsAtMostEightSetsOfDisplays) {
    Sets eight;
    // Seven sets of one made-up display each. A single digit completes the last group to 12
    // characters, so the count must stay below 10 for the identifiers to keep their form. With
    // studio added the slot holds 7 + 1 = 8 sets, the maximum.
    for (int n = 1; n <= 7; ++n) {
        eight.push_back({"CCCCCCCC-0000-4000-8000-00000000000" + std::to_string(n)});
    }
    eight.push_back({studio});
    fixture.dock(studio, DockEdge::bottom).preset(1, "Office", eight);
    build();
    ASSERT_EQ(setsOf(1).size(), 8u);
    // side on its own would be a ninth set.
    const ControlError error =
        refused("update_preset", {{"slot", 1}, {"auto_displays", JSONValue::strings({"side"})}});
    EXPECT_EQ(error.code, ControlErrorCode::limitReached);
    EXPECT_EQ(error.message,
              "Slot 1 is already bound to 8 sets of displays; the app allows no more for one "
              "preset.");
    EXPECT_EQ(JSONValue(error.details).serialized(),
              R"({"parameter":"auto_displays","allowed":{"max":8}})");
    // A set the slot holds already is bound again without growing.
    const ControlResult held =
        ok("update_preset", {{"slot", 1}, {"auto_displays", JSONValue::strings({"studio"})}});
    // The limit applies to new sets: studio is already among the eight, so the call succeeds in a
    // full slot and changes nothing.
    EXPECT_FALSE(held.changed);
    EXPECT_EQ(setsOf(1).size(), 8u);
}

TEST_F(PresetOperationsTest, BindingIsRefusedInsideTheSandboxButRenamingIsNot) {
    fixture.dock(studio, DockEdge::bottom).preset(1, "Office");
    build();
    // Set after build() so that only the calls below run as if inside a sandbox.
    machine->facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    // The name alone would be accepted, but together with a list of displays the call fails as a
    // whole.
    const ControlError error =
        refused("update_preset",
                {{"slot", 1}, {"name", "Desk"}, {"auto_displays", JSONValue::strings({"studio"})}});
    EXPECT_EQ(error.code, ControlErrorCode::unavailable);
    EXPECT_EQ(
        JSONValue(error.details).serialized(),
        R"({"parameter":"auto_displays","unavailable_code":"unavailable:notVerifiedInSandbox"})");
    ok("update_preset", {{"slot", 1}, {"name", "Desk"}});
    EXPECT_EQ(settings.preset(1)->name, "Desk");
}

TEST_F(PresetOperationsTest, ClearEmptiesTheSlotAndDescribesWhatItHeld) {
    // The shared items come before preset() in the chain so that the preset includes both of them,
    // which the count of 2 below relies on.
    fixture.shared({SettingsFixture::app("Mail"), SettingsFixture::app("Safari")})
        .dock(studio, DockEdge::bottom)
        .preset(2, "Office", {{studio}, {studio, side}});
    build();
    const ControlResult result = ok("clear_preset", {{"slot", 2}});
    EXPECT_FALSE(settings.preset(2));
    const JSONValue &cleared = *result.payload["cleared_preset"];
    EXPECT_EQ(cleared.objectValue()->keys(),
              (Names{"slot", "stored", "name", "named_by_user", "display_sets", "auto_with",
                     "matches_connected_displays", "docks", "shared_items"}));
    EXPECT_EQ(cleared["shared_items"]->intValue(), 2);
    // The array is ordered by slot and starts at 0, so index 1 is slot 2. The emptied slot stays
    // listed, marked as not stored.
    EXPECT_EQ((*result.payload["presets"])[1]->operator[]("stored")->boolValue(), false);
    // Sets are counted, not displays: studio is in both, and the two sets still count as 2.
    EXPECT_EQ(result.warnings, Names{"The preset was bound to 2 sets of displays; nothing is "
                                     "loaded for them any more."});
    EXPECT_EQ(result.summary, "Emptied slot 2: preset Office with its 1 dock, lists and settings "
                              "is deleted. What is on screen did not change. undo brings the "
                              "preset back.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
