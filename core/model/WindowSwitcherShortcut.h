// Global keyboard shortcuts: the two fixed dock shortcuts, the shortcuts the user picks for the
// window switcher and the launcher, and the one rule that decides whether a picked shortcut may
// be used.
//
//     WindowSwitcherShortcut tab{48, ShortcutModifiers{ShortcutModifiers::command}};
//     WindowShortcutRules::conflict(tab)       // WindowShortcutConflict::appSwitcher
//     keyCode(DockShortcut::toggleDocks)        // 2, the D key
//
// The recorder, the control command's option setter, the hot-key registration and the status of
// a stored shortcut all ask conflict(); a shortcut with a conflict is refused, never registered.
// Key codes are the positions of keys on the keyboard as the system numbers them.
#pragma once

#include "foundation/Coding.h"
#include "foundation/RawEnum.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace moorlane {

// The fixed shortcuts; the settings document only switches them on or off.
enum class DockShortcut { toggleDocks, focusDocks };

template <> struct RawEnumTable<DockShortcut> {
    static constexpr RawEnumEntry<DockShortcut> entries[] = {
        MOORLANE_RAW_CASE(DockShortcut, toggleDocks), MOORLANE_RAW_CASE(DockShortcut, focusDocks)};
};

// Virtual key code of the main key: D for toggleDocks, F for focusDocks.
std::uint32_t keyCode(DockShortcut shortcut);
// Control, Shift and Command in the system's hot-key modifier mask (0x1300) for both.
std::uint32_t carbonModifiers(DockShortcut shortcut);
// The identifier the hot key is registered and recognised under: its position plus 1.
std::uint32_t hotKeyID(DockShortcut shortcut);
// "⌃⇧⌘D" and "Control-Shift-Command-D".
std::string_view symbols(DockShortcut shortcut);
std::string_view spelledOut(DockShortcut shortcut);

// A set of modifier keys in one byte. Only the values 0 to 15 are meaningful; the JSON coding
// refuses the rest, and conflict() reports them as invalidKey.
class ShortcutModifiers {
  public:
    static constexpr std::uint8_t command = 1;
    static constexpr std::uint8_t control = 2;
    static constexpr std::uint8_t option = 4;
    static constexpr std::uint8_t shift = 8;

    constexpr ShortcutModifiers() = default;
    constexpr explicit ShortcutModifiers(std::uint8_t rawValue) : rawValue_(rawValue) {}
    // The union of the members.
    constexpr ShortcutModifiers(std::initializer_list<std::uint8_t> members) {
        for (std::uint8_t member : members) {
            rawValue_ = static_cast<std::uint8_t>(rawValue_ | member);
        }
    }

    constexpr std::uint8_t rawValue() const { return rawValue_; }
    constexpr bool isEmpty() const { return rawValue_ == 0; }
    // Whether every bit of `members` is in the set.
    constexpr bool contains(ShortcutModifiers members) const {
        return (rawValue_ & members.rawValue_) == members.rawValue_;
    }
    constexpr bool isSubset(ShortcutModifiers of) const { return of.contains(*this); }
    constexpr ShortcutModifiers unionWith(ShortcutModifiers other) const {
        return ShortcutModifiers(static_cast<std::uint8_t>(rawValue_ | other.rawValue_));
    }
    constexpr ShortcutModifiers intersection(ShortcutModifiers other) const {
        return ShortcutModifiers(static_cast<std::uint8_t>(rawValue_ & other.rawValue_));
    }
    constexpr void insert(ShortcutModifiers members) { *this = unionWith(members); }
    constexpr void remove(ShortcutModifiers members) {
        rawValue_ = static_cast<std::uint8_t>(rawValue_ & ~members.rawValue_);
    }

    constexpr bool operator==(const ShortcutModifiers &) const = default;

    // A single integer. Writing a value above 15 fails ("unknown shortcut modifier bits").
    void encode(Encoder &encoder) const;
    static ShortcutModifiers decode(const Decoder &decoder);

  private:
    std::uint8_t rawValue_ = 0;
};

// A shortcut the user picked for the window switcher or the launcher.
struct WindowSwitcherShortcut {
    std::uint32_t keyCode = 0; // 0 to 127
    ShortcutModifiers modifiers;

    bool operator==(const WindowSwitcherShortcut &) const = default;

    // {"keyCode": 12, "modifiers": 1}. Decoding does not look at conflicts; whoever accepts or
    // registers a shortcut does.
    void encode(Encoder &encoder) const;
    static WindowSwitcherShortcut decode(const Decoder &decoder);
};

enum class WindowShortcutConflict {
    missingModifier,      // none of Command, Control and Option
    modifierKey,          // the main key is itself a modifier key
    appSwitcher,          // Command-Tab or Shift-Command-Tab
    voiceOver,            // Control and Option together
    existingDockShortcut, // one of the two fixed dock shortcuts
    invalidKey,           // key code above 127 or modifiers above 15
};

class WindowShortcutRules {
  public:
    WindowShortcutRules() = delete;

    // The conflict the shortcut runs into, or nothing when it may be used.
    static std::optional<WindowShortcutConflict> conflict(const WindowSwitcherShortcut &shortcut);
};

} // namespace moorlane
