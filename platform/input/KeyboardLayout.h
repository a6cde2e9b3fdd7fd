// The name a key code types under the current keyboard layout, without modifiers: "k" for the
// K key, "1" for the digit row's first key. Shortcut texts name their keys with it.
//
//     KeyboardLayout::displayText(KeyCode::k)    // "k"
//     KeyboardLayout::displayText(KeyCode::tab)  // nothing: the layout names printable keys only
//
// Linux has no layout data for these key codes, so the real and the simulated layout share one
// fixed US table of the printable keys. Tests may put another table in place. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane::platform {

class KeyboardLayout {
  public:
    using Table = std::vector<std::pair<std::uint16_t, std::string>>;

    KeyboardLayout() = delete;

    // The key's text (UTF-8, at most 16 UTF-16 units), or nothing when the layout has none.
    static std::optional<std::string> displayText(std::uint16_t keyCode);

    // What the key types without modifiers, as a key event carries it: the layout's text, the
    // control characters of Return, Tab, Space, Delete and Escape, and the private-use character
    // of an arrow, Home, End or a page key; empty for the others.
    static std::string typed(std::uint16_t keyCode);

    // Puts `table` in place of the fixed one; with none, no key has a name (no layout).
    static void setTable(std::optional<Table> table);
    // Brings back the fixed table.
    static void resetTable();
};

} // namespace moorlane::platform
