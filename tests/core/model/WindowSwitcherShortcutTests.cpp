/*
 * Pins down the shortcuts of the window switcher: the two fixed dock shortcuts it must not take,
 * the modifier set, the rules that refuse a key combination, and the JSON form. A shortcut is a
 * key code plus a four-bit modifier set, and the same numbers run through the tests: the rule
 * table feeds them to the conflict check, and the coding tests hold them to 0–127 and 0–15. Both
 * types can be built with values outside those ranges, so the check and the encoder have to refuse
 * them, while the decoder refuses them on the way in.
 */
#include "core/model/WindowSwitcherShortcut.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Conflict = WindowShortcutConflict;
using M = ShortcutModifiers;

TEST(DockShortcut, FixedShortcuts) {
    const auto entries = rawEnumEntries<DockShortcut>();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].value, DockShortcut::toggleDocks);
    EXPECT_EQ(entries[1].value, DockShortcut::focusDocks);

    // Key codes 2 and 3 are the D and F keys that the symbols below spell out, and the rule table
    // further down relies on the same codes.
    EXPECT_EQ(keyCode(DockShortcut::toggleDocks), 2u);
    EXPECT_EQ(keyCode(DockShortcut::focusDocks), 3u);
    EXPECT_EQ(hotKeyID(DockShortcut::toggleDocks), 1u);
    EXPECT_EQ(hotKeyID(DockShortcut::focusDocks), 2u);
    // Carbon uses its own modifier bits, not those of ShortcutModifiers: Control 4096, Shift 512
    // and Command 256 add up to 4864.
    EXPECT_EQ(carbonModifiers(DockShortcut::toggleDocks), 4864u);
    EXPECT_EQ(carbonModifiers(DockShortcut::focusDocks), 4864u);
    EXPECT_EQ(symbols(DockShortcut::toggleDocks), "⌃⇧⌘D");
    EXPECT_EQ(symbols(DockShortcut::focusDocks), "⌃⇧⌘F");
    EXPECT_EQ(spelledOut(DockShortcut::toggleDocks), "Control-Shift-Command-D");
    EXPECT_EQ(spelledOut(DockShortcut::focusDocks), "Control-Shift-Command-F");

    EXPECT_EQ(fromRaw<DockShortcut>("toggleDocks"), DockShortcut::toggleDocks);
    EXPECT_EQ(rawValue(DockShortcut::focusDocks), "focusDocks");
    // Raw names match by exact case, so a capital T yields no value instead of the nearest one.
    EXPECT_EQ(fromRaw<DockShortcut>("ToggleDocks"), std::nullopt);
}

TEST(ShortcutModifiers, SetOperations) {
    const M commandShift{M::command, M::shift};
    // Command is bit 1 and Shift is bit 8, so the pair is 9. These raw values are also what the
    // JSON holds, so renumbering a modifier would change the meaning of stored shortcuts.
    EXPECT_EQ(commandShift.rawValue(), 9);
    EXPECT_TRUE(commandShift.contains(M{M::shift}));
    // Containing a set means holding each of its bits: Shift and Option are 12, and 9 & 12 leaves
    // 8, which is not 12.
    EXPECT_FALSE(commandShift.contains(M{M::shift, M::option}));
    EXPECT_TRUE(M{M::command}.isSubset(commandShift));
    EXPECT_FALSE(commandShift.isSubset(M{M::command}));
    EXPECT_EQ(commandShift.intersection(M{M::shift, M::option}), M{M::shift});
    // 9 | 2 gives 11, the Control-Shift-Command mask of the fixed dock shortcuts.
    EXPECT_EQ(commandShift.unionWith(M{M::control}).rawValue(), 11);

    // The raw value goes from 0 to 4 with Option, to 6 with Control, and back to 2 once Option is
    // removed.
    M set;
    EXPECT_TRUE(set.isEmpty());
    set.insert(M{M::option});
    set.insert(M{M::control});
    set.remove(M{M::option});
    EXPECT_EQ(set, M{M::control});
}

// The order shows where two rules would match. Key 55 with modifiers 255 is an invalid key before
// it is a modifier key, and key 54 with no modifiers is a modifier key before it lacks a modifier.
TEST(WindowShortcutRules, FirstRuleThatAppliesDecides) {
    struct Case {
        std::uint32_t key;
        std::uint8_t modifiers;
        // No value means that the combination is free to use.
        std::optional<Conflict> expected;
    };
    // The dock and app switcher rules compare the whole modifier set, so 48 with 1 or 9 is refused
    // while 48 with 5 is allowed. The VoiceOver rule needs just Control and Option among the
    // modifiers: 15 & 6 and 7 & 6 are both 6. Shift alone does not count as a modifier, which is
    // why 8 fails and 4 passes.
    const Case cases[] = {
        {2, 9, std::nullopt},                    // Command-Shift-D
        {2, 11, Conflict::existingDockShortcut}, // Control-Shift-Command-D
        {3, 11, Conflict::existingDockShortcut}, // Control-Shift-Command-F
        {3, 15, Conflict::voiceOver},            // with Option added it is VoiceOver's
        {2, 3, std::nullopt},                    // Control-Command-D: not the fixed one
        {5, 11, std::nullopt},                   // Control-Shift-Command-G
        {48, 1, Conflict::appSwitcher},          // Command-Tab
        {48, 9, Conflict::appSwitcher},          // Shift-Command-Tab
        {48, 5, std::nullopt},                   // Option-Command-Tab
        {48, 3, std::nullopt},                   // Control-Command-Tab
        {49, 6, Conflict::voiceOver},            // Control-Option-Space
        {48, 7, Conflict::voiceOver},            // Control-Option-Command-Tab
        {0, 8, Conflict::missingModifier},       // Shift-A
        {0, 0, Conflict::missingModifier},       // A alone
        {0, 4, std::nullopt},                    // Option-A
        {55, 2, Conflict::modifierKey},          // the Command key with Control
        {54, 0, Conflict::modifierKey},          // before the modifier rule
        {63, 1, Conflict::modifierKey},
        {53, 1, std::nullopt},  // Escape, just below the modifier keys
        {64, 1, std::nullopt},  // just above them
        {127, 1, std::nullopt}, // the last key code
        {128, 1, Conflict::invalidKey},
        {0, 16, Conflict::invalidKey},
        {55, 255, Conflict::invalidKey}, // before every other rule
        {0xFFFFFFFF, 0, Conflict::invalidKey},
    };
    for (const Case &c : cases) {
        // The modifiers are cast to int because a std::uint8_t would be streamed as a character.
        EXPECT_EQ(WindowShortcutRules::conflict({c.key, M(c.modifiers)}), c.expected)
            << "key " << c.key << " modifiers " << int(c.modifiers);
    }
}

TEST(WindowSwitcherShortcut, RoundTripsThroughJson) {
    const WindowSwitcherShortcut all{12, M(15)};
    const nlohmann::json json = encodeValue(all);
    EXPECT_EQ(writeCompact(json), R"({"keyCode":12,"modifiers":15})");
    EXPECT_EQ(decodeValue<WindowSwitcherShortcut>(json), all);
    // Unknown keys are ignored on reading. The expected value stands in parentheses because the
    // macro would otherwise split it at the comma inside the braces.
    EXPECT_EQ(decodeValue<WindowSwitcherShortcut>(
                  nlohmann::json::parse(R"({"keyCode":12,"modifiers":1,"extra":[1]})")),
              (WindowSwitcherShortcut{12, M{M::command}}));
}

TEST(WindowSwitcherShortcut, WritingRefusesValuesOutOfRange) {
    struct Case {
        WindowSwitcherShortcut shortcut;
        const char *description;
        const char *path;
    };
    // A bad key code is reported on the shortcut itself, with an empty path, whereas bad modifiers
    // are reported under their own key.
    const Case cases[] = {
        {{128, M(1)}, "shortcut key code exceeds 127", ""},
        {{128, M(16)}, "shortcut key code exceeds 127", ""}, // the key code is checked first
        {{12, M(16)}, "unknown shortcut modifier bits", "modifiers"},
    };
    for (const Case &c : cases) {
        try {
            encodeValue(c.shortcut);
            ADD_FAILURE() << c.description;
        } catch (const EncodingError &error) {
            EXPECT_EQ(error.kind(), EncodingError::Kind::invalidValue);
            EXPECT_EQ(error.description(), c.description);
            EXPECT_EQ(renderCodingPath(error.codingPath()), c.path);
        }
    }
    // The modifier set checks its range when encoded alone too, and a valid one is written as a
    // bare number.
    EXPECT_THROW(encodeValue(M(16)), EncodingError);
    EXPECT_EQ(encodeValue(M(15)), nlohmann::json(15));
}

TEST(WindowSwitcherShortcut, ReadingRefusesValuesOutOfRange) {
    const std::string keyText = "shortcut key code must be an integer from 0 to 127";
    const std::string modifiersText = "shortcut modifier flags must be an integer from 0 to 15";
    struct Case {
        const char *json;
        std::string path;
        std::string description;
    };
    // A missing key, a wrong type and a number out of range give one and the same message per
    // field. With both fields bad, the key code is the one reported. The values 1e30 and
    // 18446744073709551615 check that huge numbers are refused, not wrapped or cut down into
    // range.
    const Case cases[] = {
        {R"({"keyCode":128,"modifiers":1})", "keyCode", keyText},
        {R"({"keyCode":-1,"modifiers":1})", "keyCode", keyText},
        {R"({"keyCode":"12","modifiers":1})", "keyCode", keyText},
        {R"({"keyCode":1.5,"modifiers":1})", "keyCode", keyText},
        {R"({"keyCode":null,"modifiers":1})", "keyCode", keyText},
        {R"({"modifiers":1})", "keyCode", keyText},
        {R"({"keyCode":1e30,"modifiers":1})", "keyCode", keyText},
        {R"({"keyCode":128,"modifiers":16})", "keyCode", keyText},
        {R"({"keyCode":12,"modifiers":16})", "modifiers", modifiersText},
        {R"({"keyCode":12,"modifiers":-1})", "modifiers", modifiersText},
        {R"({"keyCode":12,"modifiers":true})", "modifiers", modifiersText},
        {R"({"keyCode":12,"modifiers":18446744073709551615})", "modifiers", modifiersText},
        {R"({"keyCode":12})", "modifiers", modifiersText},
    };
    for (const Case &c : cases) {
        try {
            decodeValue<WindowSwitcherShortcut>(nlohmann::json::parse(c.json));
            ADD_FAILURE() << c.json;
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted) << c.json;
            EXPECT_EQ(renderCodingPath(error.codingPath()), c.path) << c.json;
            EXPECT_EQ(error.description(), c.description) << c.json;
        }
    }
    // Not an object: the decoder's own error.
    try {
        decodeValue<WindowSwitcherShortcut>(nlohmann::json::array({12, 1}));
        ADD_FAILURE() << "an array was read as a shortcut";
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
    }
    EXPECT_EQ(decodeValue<M>(nlohmann::json(15)), M(15));
    // Zero decodes to the empty set; it is the conflict rules, not the decoder, that object to a
    // shortcut without modifiers.
    EXPECT_EQ(decodeValue<M>(nlohmann::json(0)), M());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
