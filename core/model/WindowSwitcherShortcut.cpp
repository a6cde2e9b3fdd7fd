/*
 * Holds the key data of the fixed dock shortcuts, the JSON coding of picked shortcuts and the test
 * for conflicts. Decoding enforces only form and range, so a decoded shortcut can still be one
 * that conflict() refuses. The same two limits, maxKeyCode and maxModifiers, serve encoding,
 * decoding and conflict(), which keeps them in agreement.
 */
#include "core/model/WindowSwitcherShortcut.h"

namespace moorlane {

namespace {

struct DockShortcutFacts {
    std::uint32_t keyCode;
    std::string_view symbols;
    std::string_view spelledOut;
};

// Rows stand in the order of the DockShortcut cases, since the case's position is the index. A new
// case needs its row at the same place.
const DockShortcutFacts &facts(DockShortcut shortcut) {
    static constexpr DockShortcutFacts table[] = {
        {2, "⌃⇧⌘D", "Control-Shift-Command-D"},
        {3, "⌃⇧⌘F", "Control-Shift-Command-F"},
    };
    return table[caseIndex(shortcut)];
}

// The four modifier bits together: 1 + 2 + 4 + 8.
constexpr std::uint8_t maxModifiers = 15;
constexpr std::uint32_t maxKeyCode = 127;
constexpr std::uint32_t tabKey = 48;
// The left and right Command, Shift, Option and Control keys, Caps Lock and Function.
constexpr std::uint32_t firstModifierKey = 54;
constexpr std::uint32_t lastModifierKey = 63;

constexpr const char *modifiersMessage = "shortcut modifier flags must be an integer from 0 to 15";
constexpr const char *keyCodeMessage = "shortcut key code must be an integer from 0 to 127";

// The integer held by `decoder` if it holds one in [0, max]; any other value gives nothing.
std::optional<std::int64_t> smallInteger(const Decoder &decoder, std::int64_t max) {
    std::int64_t value = 0;
    try {
        // A decoding error becomes an empty result, so callers can report a wrong type and a wrong
        // range with one message.
        value = decoder.int64Value();
    } catch (const DecodingError &) {
        return std::nullopt;
    }
    // This range check is what lets the callers narrow the value without loss.
    if (value < 0 || value > max) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::uint32_t keyCode(DockShortcut shortcut) { return facts(shortcut).keyCode; }

std::uint32_t carbonModifiers(DockShortcut) { return 0x1300; }

std::uint32_t hotKeyID(DockShortcut shortcut) {
    // Gives 1 for toggleDocks and 2 for focusDocks, so reordering the cases changes the IDs.
    return static_cast<std::uint32_t>(caseIndex(shortcut)) + 1;
}

std::string_view symbols(DockShortcut shortcut) { return facts(shortcut).symbols; }

std::string_view spelledOut(DockShortcut shortcut) { return facts(shortcut).spelledOut; }

void ShortcutModifiers::encode(Encoder &encoder) const {
    // The constructors accept any byte, so a value such as 16 can get this far and is stopped
    // before it is written.
    if (rawValue_ > maxModifiers) {
        throw encoder.invalidValue("unknown shortcut modifier bits");
    }
    encoder.uint64Value(rawValue_);
}

ShortcutModifiers ShortcutModifiers::decode(const Decoder &decoder) {
    const auto value = smallInteger(decoder, maxModifiers);
    if (!value) {
        throw decoder.dataCorrupted(modifiersMessage);
    }
    return ShortcutModifiers(static_cast<std::uint8_t>(*value));
}

void WindowSwitcherShortcut::encode(Encoder &encoder) const {
    if (keyCode > maxKeyCode) {
        throw encoder.invalidValue("shortcut key code exceeds 127");
    }
    encoder.encode("keyCode", keyCode);
    encoder.encode("modifiers", modifiers);
}

WindowSwitcherShortcut WindowSwitcherShortcut::decode(const Decoder &decoder) {
    // ifPresent refuses a value that is not an object with the decoder's own error.
    const auto keyMember = decoder.ifPresent("keyCode");
    // A missing member, a wrong type and a number such as 128 all end in the same error at
    // "keyCode".
    const auto key = keyMember ? smallInteger(*keyMember, maxKeyCode) : std::nullopt;
    if (!key) {
        throw decoder.dataCorrupted("keyCode", keyCodeMessage);
    }
    const auto modifiersMember = decoder.ifPresent("modifiers");
    // Only absence is handled here; a present but unsuitable value is refused by
    // ShortcutModifiers::decode with the same message.
    if (!modifiersMember) {
        throw decoder.dataCorrupted("modifiers", modifiersMessage);
    }
    return {static_cast<std::uint32_t>(*key), modifiersMember->as<ShortcutModifiers>()};
}

std::optional<WindowShortcutConflict>
WindowShortcutRules::conflict(const WindowSwitcherShortcut &shortcut) {
    const std::uint32_t key = shortcut.keyCode;
    const std::uint8_t modifiers = shortcut.modifiers.rawValue();
    using M = ShortcutModifiers;

    // The first matching rule wins, so the order decides which conflict is reported. Range comes
    // first because a shortcut built in code may hold any values.
    if (key > maxKeyCode || modifiers > maxModifiers) {
        return WindowShortcutConflict::invalidKey;
    }
    // Precedes the modifier test, so key 55 without modifiers reports modifierKey, not
    // missingModifier.
    if (key >= firstModifierKey && key <= lastModifierKey) {
        return WindowShortcutConflict::modifierKey;
    }
    // Shift alone does not count: 8 & 7 is 0.
    if ((modifiers & (M::command | M::control | M::option)) == 0) {
        return WindowShortcutConflict::missingModifier;
    }
    // Compares the whole set, 1 or 9. Control-Command-Tab, with modifiers 3, is therefore not
    // caught here.
    if (key == tabKey && (modifiers == M::command || modifiers == (M::shift | M::command))) {
        return WindowShortcutConflict::appSwitcher;
    }
    // Masked, so extra keys do not matter: Command, Control and Option make 7, and 7 & 6 is still
    // 6.
    if ((modifiers & (M::control | M::option)) == (M::control | M::option)) {
        return WindowShortcutConflict::voiceOver;
    }
    for (const auto &entry : rawEnumEntries<DockShortcut>()) {
        // Needs exactly these modifiers, 2 + 8 + 1 = 11: key 2 with 11 conflicts, key 2 with 3
        // does not.
        if (key == keyCode(entry.value) && modifiers == (M::control | M::shift | M::command)) {
            return WindowShortcutConflict::existingDockShortcut;
        }
    }
    return std::nullopt;
}

} // namespace moorlane
