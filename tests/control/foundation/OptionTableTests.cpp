/*
 * Checks the option table against the settings document it describes, using Google Test. One group
 * of tests pins the table itself: order, types, defaults, key lookup, percentages and differences
 * between two documents. Another takes single options and drives their read and write functions on
 * a DockSettings, looking at both the JSON read back and the field behind it. The last group asks
 * which options and values stay available in an unrestricted and in a sandboxed runtime. The tests
 * share no mutable state: each builds its own documents and reaches the table through the small
 * helpers at the top.
 */
#include "control/foundation/OptionTable.h"

#include "core/environment/RuntimeEnvironment.h"
#include "core/settings/DockSettings.h"
#include "tests/control/foundation/TestRuntimes.h"

#include <gtest/gtest.h>

#include <set>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Case = ControlOption::Kind::Case;
using Scope = ControlOption::Scope;

// The availability test compares this runtime with the unrestricted one; the sandbox is reported
// through entitlement evidence.
RuntimeEnvironment sandboxed() {
    return sandboxedRuntime(RuntimeFacts::SandboxEvidence::entitlement);
}

// Looks an option up by its exact key. OptionTable::find accepts other spellings, so the key is
// compared again: "icon-size" would be found but rejected here. Throwing instead of returning null
// lets callers chain straight into the result, and a mistyped key fails the test with its name in
// the message.
const ControlOption &option(std::string_view key) {
    const ControlOption *found = OptionTable::find(key);
    if (!found || found->key != key) {
        throw std::runtime_error("no option " + std::string(key));
    }
    return *found;
}

JSONValue parsed(std::string_view json) { return JSONValue::parse(json); }

TEST(OptionTable, TheFortyFourOptionsInOrder) {
    // Key, type, scope, default as a new document reads it, and what it depends on.
    struct Row {
        // Row order is part of the expectation, since row i is compared with table entry i. An
        // option added to the table needs its row at the same position and the two literal counts
        // below updated.
        const char *key;
        const char *type;
        Scope scope;
        // Serialized JSON, compared as text: a string default keeps its quotes, an unset one is
        // null, and a whole number has no decimal point.
        const char *defaultValue;
        // "gate" stands for an option with a gate function and "values" for one whose single
        // values are restricted. Neither is a capability name, so such rows expect the option's
        // own needs to be empty.
        const char *needs; // a capability, "gate", "values" or ""
    } rows[] = {
        {"iconSize", "number", Scope::preset, "52", ""},
        {"magnification", "boolean", Scope::preset, "true", ""},
        {"magnifiedSize", "number", Scope::preset, "80", ""},
        {"spacing", "number", Scope::preset, "0.08", ""},
        {"edgeMargin", "number", Scope::preset, "4", ""},
        {"appearance", "enum", Scope::preset, "\"glass\"", ""},
        {"backgroundOpacity", "number", Scope::preset, "1", ""},
        {"backgroundTint", "enum", Scope::preset, "\"none\"", ""},
        {"fadeWhenOverlapped", "boolean", Scope::preset, "false", ""},
        {"roundness", "number", Scope::preset, "0.3", ""},
        {"showIndicators", "boolean", Scope::preset, "true", ""},
        {"showLabels", "boolean", Scope::preset, "true", ""},
        {"showBadges", "boolean", Scope::preset, "true", "badges"},
        {"disabledBadgeBundleIDs", "array", Scope::preset, "[]", ""},
        {"showRunningApps", "boolean", Scope::preset, "true", ""},
        {"bounceOnLaunch", "boolean", Scope::preset, "true", ""},
        {"autohide", "boolean", Scope::preset, "false", ""},
        {"autohideDelay", "number", Scope::preset, "0.2", ""},
        {"autohideHideDelay", "number", Scope::preset, "0.1", "gate"},
        {"fullScreenBehavior", "enum", Scope::preset, "\"reveal\"", "values"},
        {"tabStripVisibility", "enum", Scope::preset, "\"never\"", ""},
        {"cameraHousingMode", "enum", Scope::preset, "\"show\"", ""},
        {"keepWindowsClear", "boolean", Scope::preset, "true", "windowAvoidance"},
        {"magicSwitch", "boolean", Scope::preset, "true", "windowPlacement"},
        {"avoidSystemDock", "boolean", Scope::global, "true", ""},
        {"showMenuBarIcon", "boolean", Scope::global, "true", ""},
        {"addDockForNewDisplays", "boolean", Scope::global, "true", ""},
        {"toggleShortcut", "boolean", Scope::global, "true", ""},
        {"focusShortcut", "boolean", Scope::global, "true", "keyboardNavigation"},
        {"windowSwitcherShortcut", "shortcut", Scope::global, "null", ""},
        {"launcherShortcut", "shortcut", Scope::global, "null", "gate"},
        {"windowPlacement", "enum", Scope::preset, "\"system\"", "windowPlacement"},
        {"windowPlacementDisplay", "display", Scope::preset, "null", "windowPlacement"},
        {"windowPreviews", "boolean", Scope::preset, "false", "windowPictures"},
        {"windowPreviewDelay", "number", Scope::preset, "0.5", "windowPictures"},
        {"windowPreviewSize", "number", Scope::preset, "220", "windowPictures"},
        {"scrollOnIcon", "enum", Scope::preset, "\"none\"", "values"},
        {"clickOnActiveApp", "enum", Scope::preset, "\"activate\"", "values"},
        {"stackIconSize", "number", Scope::preset, "64", ""},
        {"stackThumbnails", "boolean", Scope::preset, "true", "folderThumbnails"},
        {"dropIntoFolders", "boolean", Scope::preset, "true", "dropIntoFolders"},
        {"hideSystemDock", "boolean", Scope::global, "true", "systemDockControl"},
        {"systemDockEdgeChoice", "enum", Scope::global, "\"automatic\"", ""},
        {"presetSwitching", "enum", Scope::global, "\"manual\"", "values"},
    };
    const auto &all = OptionTable::all();
    // Fatal on purpose: the loop runs over the table's size and indexes rows with it, so a longer
    // table would read past the end of the array.
    ASSERT_EQ(all.size(), std::size(rows));
    ASSERT_EQ(OptionTable::keys().size(), 44U);
    const DockSettings fresh;
    std::size_t presetScoped = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const ControlOption &o = all[i];
        const Row &row = rows[i];
        SCOPED_TRACE(row.key);
        EXPECT_EQ(o.key, row.key);
        EXPECT_EQ(OptionTable::keys()[i], row.key);
        // The key in the stored document equals the public key for every option but this one.
        EXPECT_EQ(o.storedKey,
                  o.key == "windowPlacementDisplay" ? "windowPlacementDisplayUUID" : o.key);
        EXPECT_EQ(o.typeName(), row.type);
        EXPECT_EQ(o.scope(), row.scope);
        // The comparison adds 0 or 1. With ten global rows among the 44, the sum must end at 34.
        presetScoped += o.scope() == Scope::preset;
        EXPECT_EQ(o.defaultValue().serialized(), row.defaultValue);
        // Ties the declared default to the document: what the reader returns for an untouched
        // DockSettings must be the same value, so changing a default in one place alone fails
        // here.
        EXPECT_EQ(o.read(fresh), o.defaultValue());
        EXPECT_FALSE(o.meaning.empty());
        const std::string needs = row.needs;
        EXPECT_EQ(o.needs ? std::string(rawValue(*o.needs)) : "",
                  needs == "gate" || needs == "values" ? "" : needs);
        EXPECT_EQ(static_cast<bool>(o.gate), needs == "gate");
        // Values can be restricted in two ways, by a list pairing values with capabilities or by a
        // function; either one counts as "values".
        EXPECT_EQ(!o.valueNeeds.empty() || o.valueGate, needs == "values");
        // Exactly one option carries a confirmation, and the check after the loop ties it to the
        // value true.
        EXPECT_EQ(o.confirmation.has_value(), o.key == "hideSystemDock");
        // Every value a choice option needs a capability for is one of its values; every
        // choice option has values.
        EXPECT_EQ(o.kind.which() == Case::choice, !o.choices().empty());
        for (const auto &[value, capability] : o.valueNeeds) {
            const auto choices = o.choices();
            EXPECT_NE(std::find(choices.begin(), choices.end(), value), choices.end());
        }
    }
    EXPECT_EQ(presetScoped, 34U);
    EXPECT_EQ(option("hideSystemDock").confirmation->value, JSONValue(true));
}

TEST(OptionTable, NoTwoKeysFoldAlike) {
    // find works on folded names, so two keys with the same folded form could not both be reached.
    // insert reports false in second when the folded form is already present.
    std::set<std::string> folded;
    for (const auto &key : OptionTable::keys()) {
        EXPECT_TRUE(folded.insert(OptionTable::fold(key)).second) << key;
        EXPECT_EQ(OptionTable::find(key)->key, key);
    }
}

TEST(OptionTable, FindFoldsCaseAndSeparators) {
    // Folding drops underscores, hyphens and spaces wherever they stand and lowers the case, so
    // "_i-C o_N size" becomes "iconsize" like the key itself.
    for (const char *name : {"ICON_SIZE", "icon-size", "Icon Size", "iconsize", "_i-C o_N size"}) {
        ASSERT_NE(OptionTable::find(name), nullptr) << name;
        EXPECT_EQ(OptionTable::find(name)->key, "iconSize");
    }
    // Only public keys are looked up; the differing name used in the stored document is not an
    // alias.
    EXPECT_EQ(OptionTable::find("windowPlacementDisplayUUID"), nullptr);
    EXPECT_EQ(OptionTable::find("windowPlacementDisplay")->kind.which(), Case::display);
    // A match needs the whole folded name, so neither a prefix nor a longer word is enough. Dots
    // and tabs are not separators and stay in the name, and a name with nothing left after folding
    // matches no option.
    for (const char *name : {"", "-", "icon", "iconSizes", "icon.size", "icon\tsize"}) {
        EXPECT_EQ(OptionTable::find(name), nullptr) << name;
    }
    // Full lower-casing of each character without a locale.
    EXPECT_EQ(OptionTable::fold("\u0130con_SIZE"), "i\u0307consize");
    EXPECT_EQ(OptionTable::fold("Stra\u00dfe-Gr\u00d6\u00dfe"), "stra\u00dfegr\u00f6\u00dfe");
    EXPECT_EQ(OptionTable::find("\u0130conSize"), nullptr);
}

TEST(ControlOption, AllowedTextsAndChoices) {
    // Numbers are described as lower bound, upper bound and a note in parentheses. These texts are
    // compared in full, so any change of a range, unit or wording has to be repeated here.
    EXPECT_EQ(option("iconSize").allowedText(), "24 to 128 (points)");
    EXPECT_EQ(option("autohideDelay").allowedText(), "0 to 2 (seconds)");
    EXPECT_EQ(option("spacing").allowedText(), "0.02 to 0.4 (fraction of the icon size)");
    EXPECT_EQ(option("backgroundOpacity").allowedText(), "0.2 to 1 (0.2 = faint, 1 = opaque)");
    EXPECT_EQ(option("tabStripVisibility").allowedText(), "always, onDemand, never");
    EXPECT_EQ(option("appearance").allowedText(), "glass, dark, light, clear");
    EXPECT_EQ(option("backgroundTint").allowedText(),
              "none, red, orange, yellow, green, teal, blue, purple, pink");
    EXPECT_EQ(option("magnification").allowedText(), "true or false (or toggle)");
    EXPECT_EQ(option("windowPlacementDisplay").allowedText(),
              "a display reference (alias, name, \"main\", index or UUID) or null");
    EXPECT_EQ(option("disabledBadgeBundleIDs").allowedText(),
              "an array of at most 300 app bundle identifiers, or [] to clear");
    // Only the beginning is compared; the rest of the modifier list is left open.
    EXPECT_TRUE(
        option("windowSwitcherShortcut")
            .allowedText()
            .starts_with(
                "an object with integer keyCode (0 to 127) and modifiers (Command=1, Control=2, "));

    // A boolean has no choice list even though its allowed text names true and false; choices
    // belong to the choice kind alone.
    EXPECT_TRUE(option("magnification").choices().empty());
    EXPECT_EQ(option("systemDockEdgeChoice").choices(),
              (std::vector<std::string>{"automatic", "bottom", "left", "right"}));
    EXPECT_EQ(option("fullScreenBehavior").choices(),
              (std::vector<std::string>{"hide", "reveal", "show", "makeRoom"}));
    // Index 0 is "none", which has its own wording, while the colours follow the pattern of name
    // plus "tint". Index 8 is the last of the nine tints.
    EXPECT_EQ(option("backgroundTint").kind.choices()[0].meaning, "no tint");
    EXPECT_EQ(option("backgroundTint").kind.choices()[1].meaning, "red tint");
    EXPECT_EQ(option("backgroundTint").kind.choices()[8].meaning, "pink tint");
    for (const auto &o : OptionTable::all()) {
        for (const auto &choice : o.kind.choices()) {
            EXPECT_FALSE(choice.meaning.empty()) << o.key << " " << choice.value;
        }
    }
}

// Each choice value is one the writer stores and the reader gives back, so the choice list and
// the document's enumeration agree.
TEST(ControlOption, EveryChoiceValueRoundTripsThroughTheDocument) {
    for (const auto &o : OptionTable::all()) {
        for (const auto &value : o.choices()) {
            // A new document for each value keeps results apart. If a writer dropped a value, the
            // default would be read back, which fails for every choice other than the default.
            DockSettings settings;
            o.write(settings, JSONValue(value));
            EXPECT_EQ(o.read(settings), JSONValue(value)) << o.key;
        }
    }
}

// The ranges are the document's: a bound survives normalisation, a value beyond it is brought
// back to it.
TEST(ControlOption, NumberRangesAreTheDocumentsRanges) {
    for (const auto &o : OptionTable::all()) {
        // Other kinds are skipped because the range is dereferenced below.
        if (o.kind.which() != Case::number) {
            continue;
        }
        SCOPED_TRACE(o.key);
        const NumberRange range = *o.kind.range();
        // A tenth of the range puts the outside values clearly beyond the bounds at any scale. For
        // iconSize, 24 to 128, the step is 10.4, so 138.4 must come back as 128 and 13.6 as 24.
        const double step = (range.upper - range.lower) / 10;
        const std::pair<double, double> cases[] = {{range.lower, range.lower},
                                                   {range.upper, range.upper},
                                                   {range.upper + step, range.upper},
                                                   {range.lower - step, range.lower}};
        for (const auto &[written, expected] : cases) {
            DockSettings settings;
            // Set before the write, so that when iconSize is the option under test its written
            // value replaces this one.
            settings.iconSize = 24; // magnifiedSize is never below the icon size
            o.write(settings, JSONValue(written));
            // Writers store numbers without clamping; the limits are applied by this call, so
            // reading before it would return the out-of-range value.
            settings.normalize();
            EXPECT_EQ(o.read(settings), JSONValue::number(expected)) << written;
        }
    }
}

TEST(ControlOption, NumberAndChoiceWritersStoreOnlyWhatTheyUnderstand) {
    DockSettings settings;
    option("iconSize").write(settings, JSONValue(60));
    EXPECT_EQ(settings.iconSize, 60.0);
    option("iconSize").write(settings, JSONValue(500.5)); // no range check, no clamping
    EXPECT_EQ(settings.iconSize, 500.5);
    // A number kept as its text is accepted when the text parses, as "70" does; "x" in the list
    // below does not and is ignored.
    option("iconSize").write(settings, JSONValue::exactNumber("70"));
    EXPECT_EQ(settings.iconSize, 70.0);
    // One document goes through the whole list, so 70 has to survive each value. The string "80"
    // is not converted, and neither true nor null counts as a number.
    for (const JSONValue &ignored : {JSONValue("80"), JSONValue(true), JSONValue(),
                                     JSONValue::exactNumber("x"), parsed("[1]")}) {
        option("iconSize").write(settings, ignored);
        EXPECT_EQ(settings.iconSize, 70.0) << ignored.serialized();
    }

    // The field is a floating value, but the reader returns a whole number as an integer: 52.5
    // stays floating while 52.0 reads as 52. The table's default texts rely on this.
    settings.iconSize = 52.5;
    EXPECT_EQ(option("iconSize").read(settings).kind(), JSONValue::Kind::floating);
    EXPECT_EQ(option("iconSize").read(settings).serialized(), "52.5");
    settings.iconSize = 52.0;
    EXPECT_EQ(option("iconSize").read(settings).kind(), JSONValue::Kind::integer);

    // Choice values are matched exactly, without the folding that keys get: case and surrounding
    // spaces matter. A value that is not understood leaves the setting as it was, here the default
    // glass.
    for (const JSONValue &ignored :
         {JSONValue("Glass"), JSONValue(" dark"), JSONValue(1), JSONValue(), JSONValue("")}) {
        option("appearance").write(settings, ignored);
        EXPECT_EQ(settings.appearance, DockAppearance::glass) << ignored.serialized();
    }
    option("appearance").write(settings, JSONValue("dark"));
    EXPECT_EQ(settings.appearance, DockAppearance::dark);

    // A string spelling a boolean is not a boolean, so the default true stays.
    option("showLabels").write(settings, JSONValue("false"));
    EXPECT_TRUE(settings.showLabels);
    option("showLabels").write(settings, JSONValue(false));
    EXPECT_FALSE(settings.showLabels);
    EXPECT_EQ(option("showLabels").read(settings), JSONValue(false));
}

// These writers differ from the number and choice writers above: input they cannot use empties the
// setting instead of leaving it alone.
TEST(ControlOption, WritersThatClearTheirSetting) {
    DockSettings settings;
    const ControlOption &edge = option("systemDockEdgeChoice");
    edge.write(settings, JSONValue("left"));
    EXPECT_EQ(settings.systemDockEdgeChoice, DockEdge::left);
    edge.write(settings, JSONValue("top")); // not offered, yet an edge
    EXPECT_EQ(edge.read(settings), JSONValue("top"));
    for (const JSONValue &clearing : {JSONValue("automatic"), JSONValue(1), JSONValue("Left")}) {
        // Set again for each value, because the previous pass left the field empty and a writer
        // that did nothing would otherwise go unnoticed. "automatic" has no edge of its own; it is
        // how an empty field reads.
        settings.systemDockEdgeChoice = DockEdge::right;
        edge.write(settings, clearing);
        EXPECT_EQ(settings.systemDockEdgeChoice, std::nullopt) << clearing.serialized();
        EXPECT_EQ(edge.read(settings), JSONValue("automatic"));
    }

    const ControlOption &display = option("windowPlacementDisplay");
    // The string is stored as it stands, with no display looked up, although the allowed text also
    // speaks of aliases and indexes. A non-string such as 2 clears the field, which then reads as
    // null.
    display.write(settings, JSONValue("ABC-1"));
    EXPECT_EQ(settings.windowPlacementDisplayUUID, "ABC-1");
    EXPECT_EQ(display.read(settings), JSONValue("ABC-1"));
    display.write(settings, JSONValue(2));
    EXPECT_EQ(settings.windowPlacementDisplayUUID, std::nullopt);
    EXPECT_EQ(display.read(settings), JSONValue());

    const ControlOption &badges = option("disabledBadgeBundleIDs");
    // Elements that are not strings are skipped one by one and the rest keep their given order,
    // unsorted. A bare string in place of an array is not wrapped into a list; it empties the
    // setting.
    badges.write(settings, parsed(R"(["com.b.app", 3, "com.a.app"])"));
    EXPECT_EQ(settings.disabledBadgeBundleIDs,
              (std::vector<std::string>{"com.b.app", "com.a.app"}));
    EXPECT_EQ(badges.read(settings), JSONValue::strings({"com.b.app", "com.a.app"}));
    badges.write(settings, JSONValue("com.c.app"));
    EXPECT_TRUE(settings.disabledBadgeBundleIDs.empty());
}

// A shortcut is stored only as given: values outside the key code and modifier ranges clear it
// rather than being narrowed into another shortcut.
TEST(ControlOption, ShortcutWriterNeverNarrows) {
    // Inside this test the name hides the Case alias for option kinds. Two rows show the narrowing
    // to avoid: 257 is 256 + 1 and would become modifier 1 in eight bits, and 4294967345 is 2^32 +
    // 49 and would become key code 49 in 32 bits. A whole floating number such as 127.0 is
    // accepted, 49.5 is not.
    struct Case {
        const char *value;
        // Empty means the writer must clear the setting. Key code 0 is a valid key, so it cannot
        // serve as the sign for no shortcut.
        std::optional<WindowSwitcherShortcut> stored;
    } cases[] = {
        {R"({"keyCode": 49, "modifiers": 1})", WindowSwitcherShortcut{49, ShortcutModifiers(1)}},
        {R"({"modifiers": 15, "keyCode": 0})", WindowSwitcherShortcut{0, ShortcutModifiers(15)}},
        {R"({"keyCode": 127.0, "modifiers": 2})",
         WindowSwitcherShortcut{127, ShortcutModifiers(2)}},
        {R"({"keyCode": 49, "modifiers": 257})", std::nullopt},
        {R"({"keyCode": 49, "modifiers": 16})", std::nullopt},
        {R"({"keyCode": 49, "modifiers": -1})", std::nullopt},
        {R"({"keyCode": -1, "modifiers": 1})", std::nullopt},
        {R"({"keyCode": 128, "modifiers": 1})", std::nullopt},
        {R"({"keyCode": 4294967345, "modifiers": 1})", std::nullopt},
        {R"({"keyCode": 49.5, "modifiers": 1})", std::nullopt},
        {R"({"keyCode": "49", "modifiers": 1})", std::nullopt},
        {R"({"keyCode": 49})", std::nullopt},
        {R"([49, 1])", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto &c : cases) {
        for (const char *key : {"windowSwitcherShortcut", "launcherShortcut"}) {
            DockSettings settings;
            // Both fields start with a shortcut found in no row, so a cleared or newly stored
            // value can be told from one the writer left untouched.
            settings.windowSwitcherShortcut = settings.launcherShortcut =
                WindowSwitcherShortcut{3, ShortcutModifiers(4)};
            option(key).write(settings, parsed(c.value));
            const auto &stored = std::string_view(key) == "launcherShortcut"
                                     ? settings.launcherShortcut
                                     : settings.windowSwitcherShortcut;
            EXPECT_EQ(stored, c.stored) << key << " " << c.value;
        }
    }
    DockSettings settings;
    // The two members are compared as text, so their order counts too: keyCode comes before
    // modifiers.
    settings.windowSwitcherShortcut = WindowSwitcherShortcut{12, ShortcutModifiers(9)};
    EXPECT_EQ(option("windowSwitcherShortcut").read(settings).serialized(),
              R"({"keyCode":12,"modifiers":9})");
}

TEST(OptionTable, PercentagesOfTheThreePercentOptions) {
    // Each option has its own divisor: 60% of roundness is 0.3, a division by 200, while spacing
    // and backgroundOpacity divide by 100. The result is not checked against the option's range:
    // 50% gives spacing 0.5 though its upper bound is 0.4. A decimal comma is read like a point,
    // and keys must be spelled exactly, unlike in find.
    struct Case {
        JSONValue value;
        const char *key;
        std::optional<double> expected;
    } cases[] = {
        {JSONValue("60%"), "roundness", 0.3},
        {JSONValue("50%"), "roundness", 0.25},
        {JSONValue(" 8% "), "spacing", 0.08},
        {JSONValue("\t50%\u3000"), "spacing", 0.5},
        {JSONValue("100%"), "backgroundOpacity", 1.0},
        {JSONValue("12,5%"), "backgroundOpacity", 0.125},
        {JSONValue("60"), "roundness", std::nullopt},
        {JSONValue(60), "roundness", std::nullopt},
        {JSONValue("50%"), "iconSize", std::nullopt},
        {JSONValue("50%"), "Roundness", std::nullopt},
        {JSONValue("%"), "roundness", std::nullopt},
        {JSONValue("abc%"), "roundness", std::nullopt},
        {JSONValue("50%\n"), "roundness", std::nullopt},
        {JSONValue("50 %"), "roundness", 0.25},
        {JSONValue("inf%"), "roundness", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto result = OptionTable::fromPercent(c.value, c.key);
        // Fatal, so that the expected value is dereferenced only when both sides have one.
        ASSERT_EQ(result.has_value(), c.expected.has_value()) << c.value.serialized() << c.key;
        if (result) {
            EXPECT_DOUBLE_EQ(*result, *c.expected) << c.value.serialized();
        }
    }
    EXPECT_EQ(OptionTable::percentDivisor().size(), 3U);
}

TEST(OptionTable, DifferencesFollowTableOrder) {
    const DockSettings a;
    EXPECT_TRUE(OptionTable::differences(a, a, std::nullopt).empty());

    DockSettings b = a;
    b.iconSize = 64;
    // The third argument names a key to leave out of the result, so the only change disappears.
    EXPECT_TRUE(OptionTable::differences(a, b, "iconSize").empty());
    auto changed = OptionTable::differences(a, b, std::nullopt);
    ASSERT_EQ(changed.size(), 1U);
    EXPECT_EQ(changed[0].option.key, "iconSize");
    EXPECT_EQ(changed[0].from, JSONValue(52));
    EXPECT_EQ(changed[0].to, JSONValue(64));

    // Assigned out of table order on purpose: presetSwitching is set first but must be listed
    // last.
    b.presetSwitching = PresetSwitching::ask;
    b.windowPlacementDisplayUUID = "D";
    b.spacing = 0.1;
    // The comparison covers the table's options rather than every field of the document, so this
    // change must not appear.
    b.assistantAccess = !a.assistantAccess; // not an option
    // The left-out key did not change, so leaving it out removes nothing.
    changed = OptionTable::differences(a, b, "magnification");
    std::vector<std::string> keys;
    for (const auto &difference : changed) {
        keys.push_back(difference.option.key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"iconSize", "spacing", "windowPlacementDisplay",
                                              "presetSwitching"}));
    // Entry 2 is windowPlacementDisplay. An unset side is reported as null, the same value the
    // option's reader gives.
    EXPECT_EQ(changed[2].from, JSONValue());
    EXPECT_EQ(changed[2].to, JSONValue("D"));
}

TEST(ControlOption, AvailabilityOfOptionsAndValues) {
    const RuntimeEnvironment normal = RuntimeEnvironment::unrestricted();
    const RuntimeEnvironment boxed = sandboxed();

    // Badges only need a permission here: available and listed.
    EXPECT_EQ(option("showBadges").availability(normal).kind(),
              Availability::Kind::needsPermission);
    // A missing permission does not withdraw an option: the kind is needsPermission, yet
    // isAvailable holds. That is why the unrestricted runtime lists all 44 keys.
    EXPECT_TRUE(option("showBadges").isAvailable(normal));
    const auto normalKeys = OptionTable::availableKeys(normal);
    EXPECT_EQ(normalKeys, OptionTable::keys());
    EXPECT_EQ(OptionTable::available(normal).size(), 44U);

    // In the sandbox: the capabilities and the sandbox gate withdraw options.
    EXPECT_EQ(option("showBadges").availability(boxed),
              Availability::unavailable(Unavailability::sandbox));
    // A gate gives its own reason, notVerifiedInSandbox, where a missing capability gives sandbox.
    // Outside the sandbox the same gates let their options through.
    for (const char *gated : {"autohideHideDelay", "launcherShortcut"}) {
        EXPECT_EQ(option(gated).availability(boxed),
                  Availability::unavailable(Unavailability::notVerifiedInSandbox));
        EXPECT_EQ(option(gated).availability(normal), Availability::available());
    }
    const auto boxedKeys = OptionTable::availableKeys(boxed);
    for (const char *missing : {"showBadges", "autohideHideDelay", "launcherShortcut",
                                "hideSystemDock", "keepWindowsClear", "windowPlacement"}) {
        EXPECT_EQ(std::find(boxedKeys.begin(), boxedKeys.end(), missing), boxedKeys.end())
            << missing;
    }
    EXPECT_EQ(OptionTable::available(boxed).size(), boxedKeys.size());
    // fullScreenBehavior belongs here although one of its values is withdrawn: a restriction on a
    // value does not remove the option from the list.
    for (const char *kept : {"iconSize", "presetSwitching", "windowSwitcherShortcut",
                             "fullScreenBehavior", "systemDockEdgeChoice"}) {
        EXPECT_NE(std::find(boxedKeys.begin(), boxedKeys.end(), kept), boxedKeys.end()) << kept;
    }

    // Values: only makeRoom depends on the runtime; the option itself stays available.
    const ControlOption &fullScreen = option("fullScreenBehavior");
    EXPECT_EQ(fullScreen.availability(boxed), Availability::available());
    // A restricted value reports whatever the runtime says about its capability, so the
    // expectation asks the runtime instead of repeating a reason.
    EXPECT_EQ(fullScreen.availability("makeRoom", boxed),
              boxed.availability(Capability::fullScreenMakeRoom));
    EXPECT_EQ(fullScreen.availability("makeRoom", normal),
              Availability::needsPermission(Permission::accessibility));
    // The restriction is found by exact spelling. "MakeRoom" matches no restricted value and so
    // reports available; this call does not tell whether a text is a valid choice.
    for (const char *value : {"hide", "reveal", "show", "MakeRoom"}) {
        EXPECT_EQ(fullScreen.availability(value, boxed), Availability::available()) << value;
    }
    EXPECT_EQ(option("clickOnActiveApp").availability("minimize", boxed),
              boxed.availability(Capability::windowList));
    EXPECT_EQ(option("scrollOnIcon").availability("showHide", boxed),
              boxed.availability(Capability::hideOtherApps));
    // The table marks this option as having restricted values, yet the sandboxed runtime withholds
    // none of them.
    for (const auto &value : option("presetSwitching").choices()) {
        EXPECT_EQ(option("presetSwitching").availability(value, boxed), Availability::available());
    }
}

TEST(ControlOption, ScopeRawTexts) {
    EXPECT_EQ(rawValue(Scope::preset), "preset");
    // Parsing is the exact inverse of rawValue: case matters, and an unknown text gives an empty
    // result instead of a default scope.
    EXPECT_EQ(fromRaw<Scope>("global"), Scope::global);
    EXPECT_EQ(fromRaw<Scope>("Global"), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
