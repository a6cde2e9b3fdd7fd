// Test support: a menu as lines of text, one per item, so that a test states a whole menu at
// once: "-" for a separator line, "✓" before a marked title, " (off)" after a disabled one and
// " ▸" after a submenu holder when asked.
#pragma once

#include "platform/input/Menus.h"

#include <string>
#include <vector>

namespace moorlane::testing {

inline std::vector<std::string> menuLines(const platform::Menu &menu, bool markSubmenus = false) {
    std::vector<std::string> out;
    for (const auto &item : menu.items) {
        std::string line = item->separator ? "-" : item->title;
        if (item->state == platform::MenuItemState::on) {
            line = "✓" + line;
        }
        if (!item->separator && !item->enabled) {
            line += " (off)";
        }
        if (markSubmenus && item->submenu) {
            line += " ▸";
        }
        out.push_back(line);
    }
    return out;
}

} // namespace moorlane::testing
