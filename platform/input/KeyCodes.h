// The keyboard as the system's tables name it: the virtual key codes the keyboard models and
// shortcuts are written in, the modifier keys held with a key, and the private-use characters
// that stand for function keys. A later real backend translates its own key symbols into these
// codes at its edge, so nothing above the platform sees another keyboard.
//
//     if (event.keyCode == KeyCode::escape) ...
//     if (event.modifiers.contains(Modifier::command)) ...
//     sim::Input::key(KeyCode::d, Modifier::command | Modifier::shift, "d");
#pragma once

#include <cstdint>

namespace moorlane::platform {

struct KeyCode {
    static constexpr std::uint16_t d = 2;
    static constexpr std::uint16_t f = 3;
    static constexpr std::uint16_t z = 6;
    static constexpr std::uint16_t k = 40;
    static constexpr std::uint16_t returnKey = 36;
    static constexpr std::uint16_t tab = 48;
    static constexpr std::uint16_t space = 49;
    static constexpr std::uint16_t deleteKey = 51;
    static constexpr std::uint16_t escape = 53;
    static constexpr std::uint16_t keypadEnter = 76;
    static constexpr std::uint16_t menu = 110;
    static constexpr std::uint16_t home = 115;
    static constexpr std::uint16_t pageUp = 116;
    static constexpr std::uint16_t forwardDelete = 117;
    static constexpr std::uint16_t end = 119;
    static constexpr std::uint16_t pageDown = 121;
    static constexpr std::uint16_t leftArrow = 123;
    static constexpr std::uint16_t rightArrow = 124;
    static constexpr std::uint16_t downArrow = 125;
    static constexpr std::uint16_t upArrow = 126;
    // The modifier keys themselves (Command, Shift, Caps Lock, Option, Control, their right-hand
    // twins and Fn) lie in this range; pressing one changes the flags instead of typing.
    static constexpr std::uint16_t firstModifierKey = 54;
    static constexpr std::uint16_t lastModifierKey = 63;

    static constexpr bool isModifierKey(std::uint16_t code) {
        return code >= firstModifierKey && code <= lastModifierKey;
    }
};

// Function keys (arrows, Home, F1 ...) come as single characters from this private-use range.
struct FunctionKeyCharacters {
    static constexpr char32_t first = 0xF700;
    static constexpr char32_t last = 0xF8FF;

    static constexpr bool contains(char32_t c) { return c >= first && c <= last; }
};

enum class Modifier : std::uint32_t {
    // The state of the keyboard rather than a key held for a shortcut: Caps Lock on, a key of
    // the numeric pad (the arrows count), a function key (arrows, Home, F1 ...).
    capsLock = 1u << 16,
    shift = 1u << 17,
    control = 1u << 18,
    option = 1u << 19,
    command = 1u << 20,
    numericPad = 1u << 21,
    function = 1u << 23,
};

// The modifier keys held with an event, and the keyboard's Caps Lock, numeric-pad and function
// flags. Shortcuts compare the four keys only: mask, or commandKeys().
class ModifierFlags {
  public:
    static constexpr std::uint32_t mask = static_cast<std::uint32_t>(Modifier::shift) |
                                          static_cast<std::uint32_t>(Modifier::control) |
                                          static_cast<std::uint32_t>(Modifier::option) |
                                          static_cast<std::uint32_t>(Modifier::command);
    static constexpr std::uint32_t deviceMask = mask |
                                                static_cast<std::uint32_t>(Modifier::capsLock) |
                                                static_cast<std::uint32_t>(Modifier::numericPad) |
                                                static_cast<std::uint32_t>(Modifier::function);

    constexpr ModifierFlags() = default;
    constexpr ModifierFlags(Modifier modifier) : raw_(static_cast<std::uint32_t>(modifier)) {}
    // Bits outside the four keys are dropped.
    static constexpr ModifierFlags fromRaw(std::uint32_t raw) {
        ModifierFlags flags;
        flags.raw_ = raw & mask;
        return flags;
    }
    // The four keys and the three keyboard flags; other bits are dropped.
    static constexpr ModifierFlags fromDeviceRaw(std::uint32_t raw) {
        ModifierFlags flags;
        flags.raw_ = raw & deviceMask;
        return flags;
    }

    constexpr std::uint32_t raw() const { return raw_; }
    constexpr bool empty() const { return raw_ == 0; }
    constexpr bool contains(Modifier modifier) const {
        return (raw_ & static_cast<std::uint32_t>(modifier)) != 0;
    }
    // The four keys alone, as shortcuts compare them.
    constexpr ModifierFlags commandKeys() const { return fromRaw(raw_); }
    constexpr ModifierFlags operator|(ModifierFlags other) const {
        return fromDeviceRaw(raw_ | other.raw_);
    }
    constexpr ModifierFlags &operator|=(ModifierFlags other) { return *this = *this | other; }
    constexpr bool operator==(const ModifierFlags &) const = default;

  private:
    std::uint32_t raw_ = 0;
};

constexpr ModifierFlags operator|(Modifier a, Modifier b) {
    return ModifierFlags(a) | ModifierFlags(b);
}

} // namespace moorlane::platform
