/*
 * Builds the text by appending the symbols of the shortcut's modifiers and then one key name. The
 * name comes from the first source that has one: the fixed table, then the key namer passed in, by
 * default the keyboard layout. A code that neither names gets a numbered text.
 */
#include "Moorlane/settings/windows/WindowShortcutLabel.h"

#include "Moorlane/support/StringTables.h"
#include "foundation/Unicode.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/KeyboardLayout.h"

#include <string_view>

namespace moorlane {

namespace {

// Asked before the layout: a plain space from the layout would pass isVisibleName and leave the
// label looking as if it had no key.
std::optional<std::string> fixedKeyName(std::uint32_t keyCode) {
    using platform::KeyCode;
    switch (keyCode) {
    case KeyCode::returnKey:
        return "↩";
    case KeyCode::tab:
        return "⇥";
    case KeyCode::space:
        return StringTables::lookup("Window shortcut Space key");
    case KeyCode::deleteKey:
        return "⌫";
    case KeyCode::escape:
        return "⎋";
    case KeyCode::keypadEnter:
        return "⌤";
    case KeyCode::forwardDelete:
        return "⌦";
    case KeyCode::leftArrow:
        return "←";
    case KeyCode::rightArrow:
        return "→";
    case KeyCode::downArrow:
        return "↓";
    case KeyCode::upArrow:
        return "↑";
    default:
        return std::nullopt;
    }
}

// One scalar outside the two categories is enough. An empty name gives false, and so does a lone
// private-use character such as U+F704.
bool isVisibleName(std::string_view name) {
    std::size_t pos = 0;
    char32_t scalar = 0;
    while (unicode::decodeScalar(name, pos, scalar)) {
        const unicode::Category category = unicode::category(scalar);
        if (category != unicode::Category::control && category != unicode::Category::privateUse) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string WindowShortcutLabel::string(const WindowSwitcherShortcut &shortcut,
                                        const KeyName &keyName) {
    // Each modifier is tested in turn, so the order is ⌃⌥⇧⌘ however the set was filled: {command,
    // shift} gives "⇧⌘".
    const ShortcutModifiers modifiers = shortcut.modifiers;
    std::string text;
    if (modifiers.contains(ShortcutModifiers{ShortcutModifiers::control})) {
        text += "⌃";
    }
    if (modifiers.contains(ShortcutModifiers{ShortcutModifiers::option})) {
        text += "⌥";
    }
    if (modifiers.contains(ShortcutModifiers{ShortcutModifiers::shift})) {
        text += "⇧";
    }
    if (modifiers.contains(ShortcutModifiers{ShortcutModifiers::command})) {
        text += "⌘";
    }
    std::optional<std::string> name = fixedKeyName(shortcut.keyCode);
    // An empty namer is skipped, since calling an empty std::function throws. Code 200 is never
    // passed to a namer and gets the numbered text.
    if (!name && shortcut.keyCode < 128 && keyName) {
        name = keyName(shortcut.keyCode);
    }
    // An empty string from a namer counts as no name.
    if (name && !name->empty()) {
        text += *name;
    } else {
        text += formatText("Window shortcut key %u", {shortcut.keyCode});
    }
    return text;
}

std::string WindowShortcutLabel::string(const WindowSwitcherShortcut &shortcut) {
    return string(shortcut, &WindowShortcutLabel::layoutKeyName);
}

std::string WindowShortcutLabel::string(const std::optional<WindowSwitcherShortcut> &shortcut) {
    if (!shortcut) {
        return StringTables::lookup("Not assigned");
    }
    return string(*shortcut);
}

std::optional<std::string> WindowShortcutLabel::layoutKeyName(std::uint32_t keyCode) {
    if (keyCode >= 128) {
        return std::nullopt;
    }
    // The check above keeps the code below 128, so the cast to 16 bits loses nothing.
    const std::optional<std::string> text =
        platform::KeyboardLayout::displayText(static_cast<std::uint16_t>(keyCode));
    if (!text || !isVisibleName(*text)) {
        return std::nullopt;
    }
    return unicode::uppercased(*text);
}

} // namespace moorlane
