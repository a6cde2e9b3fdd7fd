/*
 * Exercises get_options and set_option over the whole table of options: how a key is found, how
 * each kind of value is read and checked, what is refused and which warnings come with a change. A
 * call names a key and, for set_option, a value; the outcome is compared in the result or error
 * and then in settings, either directly or through read(), which asks the option table. The
 * fixture begins with a process that can reach the macOS Dock, and sandbox() takes that ability
 * away for the tests that need it. Values stay in settings from one call to the next, so several
 * tests depend on the order of their calls.
 */
#include "control/engine/OptionOperations.h"

#include "control/foundation/OptionTable.h"
#include "tests/control/engine/ItemCalls.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ItemCalls;
using Names = std::vector<std::string>;

struct OptionOperationsTest : ItemCalls {
    OptionOperationsTest() {
        // A process that can read and control the macOS Dock.
        machine->facts.systemDockPreferencesReadable = true;
        build();
    }

    // extra is merged over key and value and carries further arguments such as confirm. The call
    // goes through ok(), so it suits changes that are expected to be accepted.
    ControlResult set(const std::string &key, JSONValue value, JSONObject extra = {}) {
        JSONObject arguments{{"key", key}, {"value", std::move(value)}};
        arguments.merge(extra);
        return ok("set_option", arguments);
    }
    ControlError refusedSet(const std::string &key, JSONValue value) {
        return refused("set_option", {{"key", key}, {"value", std::move(value)}});
    }
    // Reads the stored value past the operations, so a test does not check set_option with
    // get_options. The key has to be one the table knows, because the result of find() is
    // dereferenced at once.
    JSONValue read(const std::string &key) const { return OptionTable::find(key)->read(settings); }
    // Returns a reference into the result, so the result has to outlive it. Calling it on a
    // temporary works only within the same expression, as in the sandbox test, where serialized()
    // makes a string before the temporary ends.
    const JSONValue &optionObject(const ControlResult &result, std::size_t index = 0) const {
        return *(*result.payload["options"])[static_cast<std::int64_t>(index)];
    }
    void sandbox() { machine->facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement; }
};

// ---- Finding an option ----

TEST_F(OptionOperationsTest, NamesAreFoldedAndUnknownNamesGetCandidates) {
    // Case and hyphens do not count when a key is looked up, so "ICON-SIZE" finds iconSize. The
    // answer uses the spelling of the table.
    const ControlResult result = ok("get_options", {{"key", "ICON-SIZE"}});
    EXPECT_EQ(optionObject(result)["key"]->serialized(), "\"iconSize\"");

    // One letter is missing from magnification; magnifiedSize is offered as well because it begins
    // with the same letters. The best match comes first in the hint and in the candidates.
    ControlError error = refused("get_options", {{"key", "magnificaton"}});
    EXPECT_EQ(error.code, ControlErrorCode::unknownOption);
    EXPECT_EQ(error.message, "There is no option \"magnificaton\".");
    EXPECT_EQ(error.hint, "Did you mean magnification or magnifiedSize? Call get_options for "
                          "types and ranges.");
    EXPECT_EQ(testing::candidatesOf(error), (Names{"magnification", "magnifiedSize"}));

    style = CallStyle::commandLine;
    error = refused("get_options", {{"key", "xyz"}});
    // rfind() with position 0 can match only at the start, so the result 0 means "begins with".
    // Nothing is close to "xyz", so the hint lists the options from the first to the last and the
    // candidates hold the whole table.
    EXPECT_EQ(error.hint.rfind("Options: iconSize, magnification, ", 0), 0u);
    EXPECT_TRUE(error.hint.ends_with(", presetSwitching. Run radozov options for types and "
                                     "ranges."));
    EXPECT_EQ(testing::candidatesOf(error), OptionTable::keys());

    error = refused("get_options", {{"key", std::string(100, 'q')}});
    // A very long name is cut to 80 characters and followed by its full length, so 100 letters
    // give 80 letters and "100 characters". This keeps the error short whatever was passed.
    EXPECT_EQ(error.message,
              "There is no option \"" + std::string(80, 'q') + "… (100 characters)\".");
}

TEST_F(OptionOperationsTest, CandidatesByContainmentPrefixAndDistance) {
    // The rows with a note beside them each name the rule that finds their candidates. Containment
    // ignores case, as "xiconsizex" finds iconSize.
    const struct {
        const char *name;
        Names candidates;
    } cases[] = {
        {"xiconsizex", {"iconSize"}},                       // contains a key
        {"spacin", {"spacing"}},                            // contained in a key
        {"stackXYZ", {"stackIconSize", "stackThumbnails"}}, // first four characters
        {"iconSiez", {"iconSize"}},                         // two edits away
        {"", {}},
    };
    for (const auto &row : cases) {
        const ControlError error = refused("get_options", {{"key", row.name}});
        // An empty list in a row stands for the fallback: when no key is close, the error offers
        // every key of the table, not none.
        if (row.candidates.empty()) {
            EXPECT_EQ(testing::candidatesOf(error), OptionTable::keys()) << row.name;
        } else {
            EXPECT_EQ(testing::candidatesOf(error), row.candidates) << row.name;
        }
    }
}

TEST_F(OptionOperationsTest, AssistantAccessIsRefusedInEveryFoldedSpelling) {
    // The key is folded before it is looked up, so the refusal has to hold for the folded name and
    // not just for one spelling. Both operations are covered, reading as well as changing.
    for (const char *name : {"assistantAccess", "assistant_access", "ASSISTANT-ACCESS"}) {
        for (const char *operation : {"get_options", "set_option"}) {
            JSONObject arguments{{"key", name}};
            if (std::string_view(operation) == "set_option") {
                // set_option needs a value; with one in place, the refusal can only come from the
                // key.
                arguments.set("value", false);
            }
            const ControlError error = refused(operation, arguments);
            EXPECT_EQ(error.code, ControlErrorCode::unknownOption);
            EXPECT_EQ(error.message, "assistantAccess is not an option of the control layer: only "
                                     "the user switches it.");
            EXPECT_EQ(error.hint, "It is in the Moorlane settings window under \"AI & "
                                  "Automation\" (German: \"KI & Automation\"). get_state shows its "
                                  "value as assistant_access.");
            // No candidates here, unlike for other unknown names: suggesting similar keys would
            // hide that this one exists but is not open to the caller.
            EXPECT_EQ(error.details.keys(), Names{"parameter"});
        }
    }
    // Three of the calls tried to set it to false, so the value true shows that none of them got
    // through.
    EXPECT_TRUE(settings.assistantAccess);
}

// ---- get_options ----

TEST_F(OptionOperationsTest, AllOptionsInTableOrder) {
    const ControlResult result = ok("get_options", {});
    EXPECT_EQ(result.summary, "44 options.");
    EXPECT_FALSE(result.changed);
    const JSONValue::Array &objects = *result.payload["options"]->arrayValue();
    // ASSERT because the loop below uses the same index for the result and for the table; with
    // different sizes it would read past one of them.
    ASSERT_EQ(objects.size(), OptionTable::all().size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(*objects[i]["key"]->stringValue(), OptionTable::keys()[i]);
        // Holds because the constructor lets the process read the macOS Dock. In the sandbox some
        // of these options turn to false.
        EXPECT_EQ(objects[i]["available"]->serialized(), "true");
    }
}

TEST_F(OptionOperationsTest, ObjectsOfEachKind) {
    ControlResult result = ok("get_options", {{"key", "ICON-SIZE"}});
    EXPECT_EQ(result.summary, "iconSize is 52. Icon size of every dock that has no own size. "
                              "Allowed: 24 to 128 (points).");
    // Compares the complete text, so the order of the keys and the form of the numbers are fixed
    // along with the values.
    EXPECT_EQ(optionObject(result).serialized(),
              R"({"key":"iconSize","type":"number","min":24,"max":128,"unit":"points",)"
              R"("default":52,"value":52,"scope":"preset","meaning":"Icon size of every dock )"
              R"(that has no own size.","available":true})");

    result = ok("get_options", {{"key", "appearance"}});
    const JSONValue &appearance = optionObject(result);
    EXPECT_EQ(appearance["allowed"]->serialized(), R"(["glass","dark","light","clear"])");
    // A choice has an explanation for each allowed value, in the order of "allowed", so the two
    // can be read side by side.
    EXPECT_EQ(appearance["meanings"]->objectValue()->keys(),
              (Names{"glass", "dark", "light", "clear"}));

    result = ok("get_options", {{"key", "hideSystemDock"}});
    const JSONValue &hide = optionObject(result);
    EXPECT_EQ(hide["allowed"]->serialized(), "[true,false]");
    // needs, needs_confirm_for and confirm_reason come on top of the usual keys for this option,
    // since it depends on the process and asks before it is turned on.
    EXPECT_EQ(hide.objectValue()->keys(),
              (Names{"key", "type", "allowed", "default", "value", "scope", "meaning", "needs",
                     "available", "needs_confirm_for", "confirm_reason"}));
    // Names the value that needs the confirmation, not whether one is needed: turning the option
    // on has to be confirmed, turning it off does not.
    EXPECT_EQ(hide["needs_confirm_for"]->serialized(), "true");

    result = ok("get_options", {{"key", "windowSwitcherShortcut"}});
    // The allowed form of a shortcut cannot be listed as values, so a text takes the place of the
    // array. It is compared with the table's own text to keep the two from drifting apart.
    EXPECT_EQ(*optionObject(result)["allowed"]->stringValue(),
              OptionTable::find("windowSwitcherShortcut")->allowedText());
    EXPECT_EQ(optionObject(result)["scope"]->serialized(), "\"global\"");
}

TEST_F(OptionOperationsTest, DisplayOptionShowsTheAliasOfAKnownDisplay) {
    // Settings hold the UUID of a display, while the caller sees its alias. The UUID of side
    // therefore comes out as "side".
    settings.windowPlacementDisplayUUID = side;
    ControlResult result = ok("get_options", {{"key", "windowPlacementDisplay"}});
    EXPECT_EQ(result.summary.rfind("windowPlacementDisplay is \"side\". ", 0), 0u);
    EXPECT_EQ(optionObject(result)["value"]->serialized(), "\"side\"");
    EXPECT_TRUE(optionObject(result)["default"]->isNull());
    EXPECT_EQ(optionObject(result)["allowed"]->serialized(), "\"a display reference or null\"");

    // No connected display has this UUID, so there is no alias to show and the UUID itself is
    // reported. The value is kept and not shown as null, which would mean that no display is set.
    settings.windowPlacementDisplayUUID = "BBBBBBBB-0000-4000-8000-000000000009";
    result = ok("get_options", {{"key", "windowPlacementDisplay"}});
    EXPECT_EQ(optionObject(result)["value"]->serialized(),
              "\"BBBBBBBB-0000-4000-8000-000000000009\"");
}

TEST_F(OptionOperationsTest, SandboxedRuntimeListsUnavailableOptions) {
    sandbox();
    const ControlResult result = ok("get_options", {});
    // Options the process cannot use stay in the list and in the count of 44. The summary names
    // them, so a caller need not search the objects.
    EXPECT_TRUE(result.summary.starts_with("44 options. Not available in this process: "));
    EXPECT_NE(result.summary.find("hideSystemDock"), std::string::npos);
    EXPECT_TRUE(result.summary.ends_with(" (see unavailable_because)."));
    const auto &objects = *result.payload["options"]->arrayValue();
    ASSERT_EQ(objects.size(), 44u);
    const auto hide = std::ranges::find_if(
        objects, [](const JSONValue &o) { return *o["key"]->stringValue() == "hideSystemDock"; });
    ASSERT_NE(hide, objects.end());
    EXPECT_EQ((*hide)["available"]->serialized(), "false");
    EXPECT_EQ((*hide)["unavailable_code"]->serialized(), "\"unavailable:sandbox\"");
    // The index operator gives a null pointer for a key that is missing. So the reason is present
    // here, while the two confirm keys below are left out: there is nothing to confirm for an
    // option that cannot be changed.
    EXPECT_NE((*hide)["unavailable_because"], nullptr);
    EXPECT_EQ((*hide)["needs_confirm_for"], nullptr);
    EXPECT_EQ((*hide)["confirm_reason"], nullptr);

    // Still reported alone, refused for a change.
    EXPECT_EQ(
        optionObject(ok("get_options", {{"key", "hideSystemDock"}}))["available"]->serialized(),
        "false");
    // The call passes no confirm, and the error is still unavailable and not confirmationRequired.
    // Otherwise the user would be asked to agree to something that cannot be done.
    const ControlError error = refusedSet("hideSystemDock", true);
    EXPECT_EQ(error.code, ControlErrorCode::unavailable);
    EXPECT_EQ(error.message, "hideSystemDock is not available here: The app runs in the App "
                             "Sandbox, which does not allow controlling the macOS Dock or other "
                             "apps.");
    EXPECT_EQ(error.hint, "Tell the user; there is no other way from here. get_environment lists "
                          "every capability with its state. Nothing was changed.");
    EXPECT_EQ(error.details["unavailable_code"]->serialized(), "\"unavailable:sandbox\"");
}

// ---- set_option: numbers ----

TEST_F(OptionOperationsTest, NumbersAreCheckedAgainstTheirRangeAndNeverClamped) {
    // 200 is refused and not lowered to 128, so a caller never gets a value it did not ask for.
    // The range is in the details as well, for programs that do not read the message.
    ControlError error = refusedSet("iconSize", 200);
    EXPECT_EQ(error.code, ControlErrorCode::outOfRange);
    EXPECT_EQ(error.message, "iconSize 200 is outside the allowed range 24 to 128 (points).");
    EXPECT_EQ(error.hint, "Pass a number from 24 to 128. Nothing was changed.");
    EXPECT_EQ(error.details["allowed"]->serialized(), R"({"min":24,"max":128})");

    // The number lies within the range but is not whole, so the code is invalidValue and not
    // outOfRange. The hint offers both neighbours, 52 and 53, and leaves the rounding to the
    // caller.
    error = refusedSet("iconSize", 52.5);
    EXPECT_EQ(error.code, ControlErrorCode::invalidValue);
    EXPECT_EQ(error.hint, "Pass 52 or 53. Nothing was changed.");

    // A percentage is not a size in points, so it is refused here although backgroundOpacity below
    // takes the same text.
    error = refusedSet("iconSize", "60%");
    EXPECT_EQ(error.message, "iconSize must be a number, not \"60%\".");
    EXPECT_EQ(error.details["allowed"]->serialized(), R"({"min":24,"max":128})");

    error = refusedSet("backgroundOpacity", 1.5);
    EXPECT_EQ(error.message, "backgroundOpacity 1.5 is outside the allowed range 0.2 to 1 (0.2 = "
                             "faint, 1 = opaque). The settings window shows this as a "
                             "percentage: 100 % is 1; pass e.g. \"60%\" or 0.6.");

    // Both ends of the range are allowed, and numbers may come as text, with a decimal comma too:
    // "60,0" is 60. The check after the loop sees the last of the four values.
    for (const JSONValue &accepted :
         {JSONValue(128), JSONValue(24), JSONValue("60"), JSONValue("60,0")}) {
        set("iconSize", accepted);
    }
    EXPECT_EQ(read("iconSize").serialized(), "60");
    set("backgroundOpacity", "60%");
    EXPECT_EQ(read("backgroundOpacity").serialized(), "0.6");
    // The percentage is taken from this option's own scale and not from 1: 80 % is stored as 0.4,
    // so 100 % would be 0.5. For backgroundOpacity above, 60 % is 0.6. The blanks around the text
    // are dropped.
    const ControlResult roundness = set("roundness", " 80% ");
    EXPECT_EQ(read("roundness").serialized(), "0.4");
    EXPECT_EQ(roundness.payload["option"]->serialized(),
              R"({"key":"roundness","value":0.4,"previous":0.3,"default":0.3,"scope":"preset"})");
}

TEST_F(OptionOperationsTest, MagnifiedSizeStartsAtTheGlobalIconSize) {
    set("iconSize", 64);
    // The lower limit follows iconSize, which was just set to 64, so 60 is too small now. The
    // message says where the limit comes from, since the caller may know another one from before.
    const ControlError error = refusedSet("magnifiedSize", 60);
    EXPECT_EQ(error.code, ControlErrorCode::outOfRange);
    EXPECT_EQ(error.message, "magnifiedSize 60 is outside the allowed range 64 to 256 (points). "
                             "The lower limit is the global icon size (64).");
    EXPECT_EQ(error.details["allowed"]->serialized(), R"({"min":64,"max":256})");

    set("iconSize", 52);
    // The same 60 is accepted once iconSize is back at 52, which shows that the limit is worked
    // out anew for each call.
    const ControlResult result = set("magnifiedSize", 60);
    EXPECT_EQ(read("magnifiedSize").serialized(), "60");
    // The text after << is evaluated only if the check fails, that is when there is at least one
    // warning, so warnings[0] exists whenever it is read.
    ASSERT_EQ(result.warnings.size(), 0u) << result.warnings[0];
}

TEST_F(OptionOperationsTest, SideEffectsOfTheSettingsRules) {
    set("magnifiedSize", 60);
    // iconSize 100 would lie above magnifiedSize 60, so the rules of the settings raise the second
    // to 100 in the same call. The caller asked for one change and got two, which is why the other
    // is named in the summary and listed in also_changed.
    const ControlResult result = set("iconSize", 100);
    EXPECT_EQ(result.summary, "Set iconSize to 100 (was 52). magnifiedSize went from 60 to 100 "
                              "because it is never below the default icon size or any legacy own "
                              "dock icon size.");
    EXPECT_EQ(result.payload["also_changed"]->serialized(),
              R"([{"key":"magnifiedSize","from":60,"to":100}])");
    EXPECT_TRUE(result.changed);
}

TEST_F(OptionOperationsTest, AValueTheSettingsRulesChangeIsRefused) {
    // A dock with its own size of 100, which is larger than the 70 the test asks for below.
    fixture.edit([](DockSettings &document) {
        document.docks.emplace_back(DockConfig::Init{.id = Uuid::random(),
                                                     .displayUUID = side,
                                                     .edge = DockEdge::right,
                                                     .usesOwnIconSize = true,
                                                     .iconSize = 100});
    });
    build();
    // Docks without appearance records: the form before them, whose own sizes still hold the
    // magnified size up.
    for (DockConfig &dock : settings.docks) {
        // Has to come after build(), since it edits the finished settings and not the fixture.
        dock.appearanceOverrides.reset();
    }
    // 70 is within the stated range of 32 to 256, so the range check lets it pass. The dock's own
    // size would then lift it to 100, and a value that would not be stored as given is refused,
    // not replaced quietly.
    const ControlError error = refusedSet("magnifiedSize", 70);
    EXPECT_EQ(error.code, ControlErrorCode::invalidValue);
    EXPECT_EQ(error.message,
              "magnifiedSize cannot be 70; the settings rules would turn it into 100.");
    EXPECT_EQ(error.hint, "Allowed for magnifiedSize: 32 to 256 (points). Nothing was changed.");
}

// ---- set_option: choices and flags ----

TEST_F(OptionOperationsTest, ChoicesAreTrimmedAndMatchedInAnyCase) {
    // Blanks and tabs around the text and its case do not matter; the spelling of the table,
    // "dark", is what gets stored and shown.
    const ControlResult result = set("appearance", " DARK\t");
    EXPECT_EQ(result.summary, "Set appearance to \"dark\" (was \"glass\").");
    const ControlError error = refusedSet("appearance", "blue");
    EXPECT_EQ(error.message, "appearance must be one of glass, dark, light, clear, not \"blue\".");
    EXPECT_EQ(error.hint, "Allowed for appearance: glass, dark, light, clear.");
    EXPECT_EQ(error.details["allowed"]->serialized(), R"(["glass","dark","light","clear"])");
}

TEST_F(OptionOperationsTest, ChoiceValuesTheRuntimeRefuses) {
    sandbox();
    // Only this value of the option depends on controlling the macOS Dock. The message therefore
    // names option and value together, and the option as a whole stays usable.
    const ControlError error = refusedSet("fullScreenBehavior", "makeRoom");
    EXPECT_EQ(error.code, ControlErrorCode::unavailable);
    EXPECT_EQ(error.message, "fullScreenBehavior = makeRoom is not available here: The app runs "
                             "in the App Sandbox, which does not allow controlling the macOS Dock "
                             "or other apps.");
    EXPECT_EQ(error.details["unavailable_code"]->serialized(), "\"unavailable:sandbox\"");
    // The values that need nothing stay open.
    set("fullScreenBehavior", "show");
}

TEST_F(OptionOperationsTest, WindowPlacementOnASpecificDisplayNeedsTheDisplay) {
    // specificDisplay has no meaning while no display is chosen, so the order of the two calls
    // matters. The hint gives the first call with an alias that exists here.
    ControlError error = refusedSet("windowPlacement", "specificDisplay");
    EXPECT_EQ(error.code, ControlErrorCode::missingPrerequisite);
    EXPECT_EQ(error.hint, "First set_option (key \"windowPlacementDisplay\", value \"side\") (or "
                          "another display alias), then set windowPlacement.");
    style = CallStyle::commandLine;
    // Without any display there is no alias to suggest, so the hint falls back to "main". The
    // fixture is replaced along with the displays, so that no dock remains from before.
    machine->displays_.clear();
    fixture = testing::SettingsFixture();
    build();
    error = refusedSet("windowPlacement", "specificDisplay");
    EXPECT_EQ(error.hint, "First radozov set windowPlacementDisplay main (or another display "
                          "alias), then set windowPlacement.");

    style = CallStyle::tool;
    // A single display is connected again, so that "main" in the next call can be resolved.
    machine->displays_ = {FakeControlEnvironment::display(studio, "Studio", true)};
    set("windowPlacementDisplay", "main");
    const ControlResult result = set("windowPlacement", "specificDisplay");
    EXPECT_EQ(read("windowPlacement").serialized(), "\"specificDisplay\"");
    // Accessibility is not granted to the fake.
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_TRUE(result.warnings[0].starts_with("windowPlacement needs the Accessibility "
                                               "permission (System Settings › Privacy"));
}

TEST_F(OptionOperationsTest, FlagsTakeLooseFormsAndToggle) {
    // The rows build on one another: magnification starts as true, so the first toggle gives false
    // and the second true again. The following rows alternate too, so each one makes a real change
    // and none passes because the value was already there.
    const struct {
        JSONValue given;
        bool stored;
    } cases[] = {{" Toggle ", false}, {"TOGGLE", true}, {"off", false},
                 {"yes", true},       {0, false},       {1, true}};
    for (const auto &row : cases) {
        set("magnification", row.given);
        EXPECT_EQ(settings.magnification, row.stored) << row.given.serialized();
    }
    const ControlError error = refusedSet("magnification", "maybe");
    EXPECT_EQ(error.message, "magnification must be true or false, not \"maybe\".");
    EXPECT_EQ(error.details["allowed"]->serialized(), "[true,false]");
}

TEST_F(OptionOperationsTest, HideSystemDockNeedsConfirmationToTurnOn) {
    // Starts from false, because a call that sets the current value needs no confirmation and
    // would not test anything here.
    settings.hideSystemDock = false;
    ControlError error = refusedSet("hideSystemDock", true);
    EXPECT_EQ(error.code, ControlErrorCode::confirmationRequired);
    EXPECT_TRUE(error.message.starts_with("hideSystemDock = true needs confirm=true. Turning "));
    EXPECT_EQ(error.hint, "Ask the user first. If they agree, call set_option again with key "
                          "\"hideSystemDock\", value true and confirm=true.");
    EXPECT_EQ(error.details["parameter"]->serialized(), "\"confirm\"");
    style = CallStyle::commandLine;
    // An explicit confirm of false is treated like a missing one. The value was given as "on", but
    // the command in the hint writes true, the form in which the option is stored.
    error = refused("set_option", {{"key", "hideSystemDock"}, {"value", "on"}, {"confirm", false}});
    EXPECT_EQ(error.hint, "To go ahead run: radozov set hideSystemDock true --confirm");

    // The wording of the warning depends on whether the app runs: the dialog comes "when the app
    // starts" if it does not run now.
    machine->running = false;
    ControlResult result = set("hideSystemDock", true, {{"confirm", true}});
    EXPECT_TRUE(settings.hideSystemDock);
    ASSERT_FALSE(result.warnings.empty());
    // The stored true is not yet final: the user can still decline in the app, which then sets the
    // option back. The caller must read it again before it reports success.
    EXPECT_EQ(result.warnings[0],
              "Moorlane asks the user in a dialog before it touches the macOS Dock (when the app "
              "starts). If they decline, the app sets hideSystemDock back to false; read it again "
              "with radozov state before telling the user it is hidden.");

    // Passes no confirm and is accepted, since the value is already true and nothing would happen.
    // Turning the option off afterwards needs none either.
    result = set("hideSystemDock", true);
    EXPECT_EQ(result.summary, "Nothing to change: hideSystemDock is already true.");
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_FALSE(result.changed);
    set("hideSystemDock", false);
    EXPECT_FALSE(settings.hideSystemDock);
}

// ---- set_option: displays, shortcuts, bundle identifiers ----

TEST_F(OptionOperationsTest, DisplayReferencesAndClearing) {
    // "main" is resolved at once and the UUID of studio is stored, so the setting keeps to that
    // display. The payload shows the alias and not the UUID.
    ControlResult result = set("windowPlacementDisplay", "main");
    EXPECT_EQ(settings.windowPlacementDisplayUUID, std::optional<std::string>(studio));
    EXPECT_EQ(result.payload["option"]->serialized(),
              R"({"key":"windowPlacementDisplay","value":"studio","previous":null,)"
              R"("default":null,"scope":"preset"})");
    // Choosing the display alone has no effect while windowPlacement is system. It is still
    // allowed, since it has to be set before windowPlacement can become specificDisplay.
    EXPECT_EQ(result.warnings[0], "windowPlacement is system; the display is used once "
                                  "windowPlacement is specificDisplay.");
    // A number is taken as a display reference too; 1 stands for side here.
    result = set("windowPlacementDisplay", 1);
    EXPECT_EQ(settings.windowPlacementDisplayUUID, std::optional<std::string>(side));
    EXPECT_EQ(result.summary, "Set windowPlacementDisplay to \"side\" (was \"studio\").");

    for (const JSONValue &clear :
         {JSONValue("none"), JSONValue("NULL"), JSONValue(""), JSONValue(nullptr)}) {
        // Set again before each form, so that every one of them has a display to clear.
        settings.windowPlacementDisplayUUID = studio;
        set("windowPlacementDisplay", clear);
        EXPECT_FALSE(settings.windowPlacementDisplayUUID) << clear.serialized();
    }

    // A value of the wrong type gets an error about the type along with the aliases that would
    // work. Text that names no display below gets displayNotFound instead.
    ControlError error = refusedSet("windowPlacementDisplay", true);
    EXPECT_EQ(error.message, "windowPlacementDisplay must be a display reference or null, not "
                             "true.");
    EXPECT_EQ(error.details["allowed"]->serialized(), R"(["side","studio"])");
    error = refusedSet("windowPlacementDisplay", "nowhere");
    EXPECT_EQ(error.code, ControlErrorCode::displayNotFound);
}

TEST_F(OptionOperationsTest, ShortcutsWithEveryConflict) {
    const ControlResult result =
        set("windowSwitcherShortcut", JSONObject{{"keyCode", 49}, {"modifiers", 1}});
    EXPECT_EQ(read("windowSwitcherShortcut").serialized(), R"({"keyCode":49,"modifiers":1})");
    ASSERT_EQ(result.warnings.size(), 1u);
    // The shortcut is stored, and the warning makes clear that this call does no more than
    // configure it.
    EXPECT_TRUE(result.warnings[0].starts_with("This configures the shortcut."));

    // Each row breaks a different rule. modifiers adds up single keys, as the reasons show: 8 is
    // Shift alone, 1 is Command in the row for Command-Tab, and 6 is Control with Option.
    const struct {
        int keyCode;
        int modifiers;
        const char *reason;
    } conflicts[] = {
        {49, 8, "The shortcut needs Command, Control or Option; Shift alone is not enough."},
        {56, 1, "A modifier key cannot be the shortcut's main key."},
        {48, 1, "Command-Tab and Command-Shift-Tab belong to the macOS app switcher."},
        {49, 6, "Control-Option belongs to VoiceOver."},
        {2, 11, "This combination belongs to the existing dock shortcuts."},
    };
    for (const auto &row : conflicts) {
        const ControlError error = refusedSet(
            "launcherShortcut", JSONObject{{"keyCode", row.keyCode}, {"modifiers", row.modifiers}});
        EXPECT_EQ(error.message,
                  std::string("launcherShortcut cannot use this combination. ") + row.reason);
        // The first part of the hint is left open here; what matters is that it ends by saying
        // that nothing was changed.
        EXPECT_TRUE(error.hint.ends_with(". Nothing was changed.")) << error.hint;
    }
    // In order: a key too many, keyCode one above 127, modifiers one above 15, a fraction, and
    // text in place of an object. They share one message, which describes the whole expected form.
    for (const JSONValue &wrong :
         {JSONValue(JSONObject{{"keyCode", 49}, {"modifiers", 1}, {"x", 0}}),
          JSONValue(JSONObject{{"keyCode", 128}, {"modifiers", 1}}),
          JSONValue(JSONObject{{"keyCode", 49}, {"modifiers", 16}}),
          JSONValue(JSONObject{{"keyCode", 49.5}, {"modifiers", 1}}), JSONValue("cmd-space")}) {
        const ControlError error = refusedSet("windowSwitcherShortcut", wrong);
        EXPECT_TRUE(error.message.starts_with("windowSwitcherShortcut must be an object with "
                                              "integer keyCode (0 to 127) and modifiers (0 to "
                                              "15), or null, not "))
            << error.message;
    }
    // null removes the shortcut, and the warning about configuring it is not repeated, since there
    // is none left.
    const ControlResult cleared = set("windowSwitcherShortcut", nullptr);
    EXPECT_TRUE(read("windowSwitcherShortcut").isNull());
    EXPECT_TRUE(cleared.warnings.empty());
}

TEST_F(OptionOperationsTest, BundleIdentifierLists) {
    set("disabledBadgeBundleIDs", JSONValue::strings({"com.b.app", "com.a.app", "com.b.app"}));
    // The list is stored sorted and without duplicates: three entries become two. The order in
    // which the caller passed them is not kept.
    EXPECT_EQ(settings.disabledBadgeBundleIDs, (Names{"com.a.app", "com.b.app"}));

    // In order: too many entries, a blank inside an identifier, a number among the entries, and a
    // single text without an array. The 301 entries are equal and would shrink to one, so their
    // number is checked before duplicates are dropped.
    for (const JSONValue &wrong :
         {JSONValue::strings(Names(301, "com.a.app")), JSONValue::strings({"com.a app"}),
          JSONValue(JSONValue::Array{JSONValue("com.a.app"), JSONValue(3)}),
          JSONValue("com.a.app")}) {
        const ControlError error = refusedSet("disabledBadgeBundleIDs", wrong);
        EXPECT_TRUE(error.message.starts_with("disabledBadgeBundleIDs must be an array of app "
                                              "bundle identifiers, not "))
            << error.message;
    }
    set("disabledBadgeBundleIDs", JSONValue::Array{});
    // An empty array is valid and clears the list; it is not taken as a missing value.
    EXPECT_TRUE(settings.disabledBadgeBundleIDs.empty());
}

TEST_F(OptionOperationsTest, LongValuesAreShownShortened) {
    // The count belongs to the value as it is written in the message, with its quotation marks:
    // 200 letters and two marks make 202.
    const ControlError error = refusedSet("appearance", std::string(200, 'x'));
    EXPECT_TRUE(error.message.ends_with("… (202 characters).")) << error.message;
}

// ---- set_option: warnings and unchanged documents ----

TEST_F(OptionOperationsTest, SettingTheCurrentValueChangesNothing) {
    // The value equals the current one, so there is no change, and warnings that a real change
    // might bring are left out.
    const ControlResult result = set("iconSize", 52);
    EXPECT_EQ(result.summary, "Nothing to change: iconSize is already 52.");
    EXPECT_FALSE(result.changed);
    EXPECT_TRUE(result.warnings.empty());
}

TEST_F(OptionOperationsTest, WarningsByKey) {
    // Prepared for the rows below: magnification is off for the first one, and side/left has its
    // own size of 40 and its own automatic hiding, which the texts quote as "(40)" and "(on)".
    fixture.dock(studio, DockEdge::bottom).edit([](DockSettings &document) {
        document.magnification = false;
        document.docks.emplace_back(DockConfig::Init{.id = Uuid::random(),
                                                     .displayUUID = side,
                                                     .edge = DockEdge::left,
                                                     .usesOwnIconSize = true,
                                                     .iconSize = 40,
                                                     .autohide = true});
    });
    build();
    style = CallStyle::commandLine;
    // The rows run in order on the same settings. autohideDelay has to come before autohide,
    // because its warning says that autohide is off and the later row turns it on.
    const struct {
        const char *key;
        JSONValue value;
        std::string warning;
    } cases[] = {
        {"magnifiedSize", 90,
         "magnification is off, so magnifiedSize has no visible effect until magnification is "
         "true."},
        {"autohideDelay", 1,
         "autohide is off; autohideDelay still applies to docks with their own automatic hiding "
         "or full-screen reveal setting."},
        {"iconSize", 60,
         "Docks with an own icon size are not affected: side/left (40). Change them with radozov "
         "dock update <dock> --size <number>, or --size shared to make them follow the shared "
         "size."},
        {"autohide", true,
         "Docks with an own setting for automatic hiding are not affected: side/left (on). Change "
         "them with radozov dock update <dock> --autohide <on|off>, or --autohide default to make "
         "them follow this option."},
        {"showMenuBarIcon", false,
         "Without the menu-bar icon the user gets back to the settings by opening Moorlane again, "
         "from Finder or Spotlight. Tell them."},
        {"toggleShortcut", false,
         "The shortcut ⌃⇧⌘D (Control-Shift-Command-D) no longer shows or hides the docks."},
        {"windowPreviewSize", 200,
         "windowPreviews is off, so windowPreviewSize has no visible effect until windowPreviews "
         "is true."},
        {"avoidSystemDock", false,
         "With avoidSystemDock off a dock of Moorlane can lie on top of the macOS Dock where both "
         "are at the same edge of the same display. Tell the user."},
        {"presetSwitching", "ask",
         "No preset is bound to a set of displays yet, so nothing is loaded by itself. Bind one "
         "with radozov preset update <slot> --auto-displays current."},
    };
    for (const auto &row : cases) {
        const ControlResult result = set(row.key, row.value);
        // Ends the test before warnings[0] is read from an empty list. Only the first warning is
        // compared, so the one tied to the key has to come first.
        ASSERT_FALSE(result.warnings.empty()) << row.key;
        EXPECT_EQ(result.warnings[0], row.warning) << row.key;
    }
}

TEST_F(OptionOperationsTest, SystemDockEdgeChoiceWhileTheEdgeIsKnown) {
    // Gives the fake machine a known edge. The choice serves as a fallback for the case that the
    // edge is not known, so setting it now is accepted but has no effect yet.
    machine->orientation = DockEdge::left;
    const ControlResult result = set("systemDockEdgeChoice", "right");
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0], "The edge of the macOS Dock is known right now (left, from the "
                                  "macOS Dock's own setting), so this choice is not used; it "
                                  "counts when the edge can neither be read nor seen.");
    machine->orientation.reset();
    // With the edge unknown again the choice is in use, so the warning would be wrong and must not
    // appear.
    EXPECT_TRUE(set("systemDockEdgeChoice", "bottom").warnings.empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
