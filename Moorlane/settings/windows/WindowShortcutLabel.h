// The text of a global shortcut: its modifier symbols in a fixed order, then the key's name.
//
//     WindowShortcutLabel::string({40, {control, option}})   // "⌃⌥K" on a US layout
//     WindowShortcutLabel::string({36, {command, shift}})    // "⇧⌘↩"
//     WindowShortcutLabel::string(std::nullopt)              // "Not assigned"
//
// Keys without a fixed symbol are named by the keyboard layout, in upper case; a key without a
// name reads "Window shortcut key 105". Main thread (the texts are looked up).
#pragma once

#include "core/model/WindowSwitcherShortcut.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace moorlane {

class WindowShortcutLabel {
  public:
    // Names a key code, or gives nothing for a key without a name.
    using KeyName = std::function<std::optional<std::string>(std::uint32_t keyCode)>;

    WindowShortcutLabel() = delete;

    static std::string string(const WindowSwitcherShortcut &shortcut, const KeyName &keyName);
    // With the current keyboard layout's names.
    static std::string string(const WindowSwitcherShortcut &shortcut);
    // The shortcut's text, or "Not assigned" without one.
    static std::string string(const std::optional<WindowSwitcherShortcut> &shortcut);

    // The current keyboard layout's name of a key code below 128, upper-cased. A name made only
    // of control or private-use characters (what function keys translate to) is no name.
    static std::optional<std::string> layoutKeyName(std::uint32_t keyCode);
};

} // namespace moorlane
