#include "platform/input/MenuLayout.h"

#include "platform/graphics/Fonts.h"
#include "platform/graphics/Image.h"
#include "platform/input/HotKeys.h"
#include "platform/input/Menus.h"

#include <algorithm>
#include <cmath>

namespace moorlane::platform {

namespace {

// The room a titled item's columns take: before the shortcut, the shortcut itself.
struct Widths {
    double title = 0;
    double shortcut = 0;
    bool arrow = false;
};

Widths widthsOf(const MenuItem &item, const Fonts &fonts) {
    Widths widths;
    const Font font = item.smallFont ? MenuLayout::smallFont : MenuLayout::titleFont;
    widths.title = fonts.measure(item.title, font).width;
    if (item.subtitle) {
        widths.title =
            std::max(widths.title, fonts.measure(*item.subtitle, MenuLayout::subtitleFont).width);
    }
    if (item.image) {
        widths.title += item.image->size().width + 4;
    }
    const std::string shortcut = MenuLayout::shortcutText(item);
    if (!shortcut.empty()) {
        widths.shortcut = fonts.measure(shortcut, MenuLayout::titleFont).width;
    }
    widths.arrow = item.submenu != nullptr;
    return widths;
}

double heightOf(const MenuItem &item) {
    if (item.separator) {
        return MenuLayout::separatorHeight;
    }
    double height = MenuLayout::rowHeight;
    if (item.subtitle) {
        height += MenuLayout::subtitleHeight;
    }
    if (item.image) {
        height = std::max(height, item.image->size().height + 4);
    }
    return height;
}

// The menu's size and its rows, laid from the top of a frame whose top left is the origin.
MenuLayout laidOut(std::shared_ptr<const Menu> menu, const Fonts &fonts) {
    MenuLayout layout;
    layout.menu = std::move(menu);
    double title = 0;
    double shortcut = 0;
    bool arrow = false;
    double height = MenuLayout::verticalInset;
    for (std::size_t index = 0; index < layout.menu->items.size(); ++index) {
        const auto &item = layout.menu->items[index];
        if (!item || !MenuLayout::isShown(*item)) {
            continue;
        }
        if (!item->separator) {
            const Widths widths = widthsOf(*item, fonts);
            title = std::max(title, widths.title);
            shortcut = std::max(shortcut, widths.shortcut);
            arrow = arrow || widths.arrow;
        }
        const double rowHeight = heightOf(*item);
        // Rows are kept as offsets below the top for now.
        layout.rows.push_back({index, {{0, height}, {0, rowHeight}}, item->separator});
        height += rowHeight;
    }
    height += MenuLayout::verticalInset;
    double width = MenuLayout::leadingInset + title + MenuLayout::trailingInset;
    if (shortcut > 0) {
        width += MenuLayout::shortcutGap + shortcut;
    }
    if (arrow) {
        width += MenuLayout::arrowWidth;
    }
    layout.frame.size = {std::ceil(std::max(width, MenuLayout::minimumWidth)), height};
    return layout;
}

// Puts the laid-out menu's top left at the point, its rows in screen space.
void moveTo(MenuLayout &layout, Point topLeft) {
    layout.frame.origin = {topLeft.x, topLeft.y - layout.frame.size.height};
    for (MenuLayout::Row &row : layout.rows) {
        const double below = row.frame.origin.y;
        row.frame = {{topLeft.x, topLeft.y - below - row.frame.size.height},
                     {layout.frame.size.width, row.frame.size.height}};
    }
}

// The top left that keeps a menu of that size inside the display, as near the asked one as can
// be; the display's top and left edges win over its bottom and right.
Point keptInside(Point topLeft, Size size, Rect display) {
    const Rect inside = display.standardized();
    if (inside.isEmpty()) {
        return topLeft;
    }
    Point at = topLeft;
    at.x = std::max(std::min(at.x, inside.maxX() - size.width), inside.minX());
    at.y = std::min(std::max(at.y, inside.minY() + size.height), inside.maxY());
    return at;
}

} // namespace

bool MenuLayout::isShown(const MenuItem &item) { return item.alternateModifiers == 0; }

std::string MenuLayout::shortcutText(const MenuItem &item) {
    if (item.keyEquivalent.empty()) {
        return {};
    }
    std::string text;
    if ((item.keyModifiers & HotKeyModifiers::control) != 0) {
        text += "\xE2\x8C\x83"; // ⌃
    }
    if ((item.keyModifiers & HotKeyModifiers::option) != 0) {
        text += "\xE2\x8C\xA5"; // ⌥
    }
    if ((item.keyModifiers & HotKeyModifiers::shift) != 0) {
        text += "\xE2\x87\xA7"; // ⇧
    }
    if ((item.keyModifiers & HotKeyModifiers::command) != 0) {
        text += "\xE2\x8C\x98"; // ⌘
    }
    std::string key = item.keyEquivalent;
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') {
        key[0] = static_cast<char>(key[0] - 'a' + 'A');
    } else if (key == "\x7f" || key == "\b") {
        key = "\xE2\x8C\xAB"; // ⌫
    } else if (key == "\r") {
        key = "\xE2\x86\xA9"; // ↩
    } else if (key == "\x1b") {
        key = "\xE2\x8E\x8B"; // ⎋
    }
    return text + key;
}

MenuLayout MenuLayout::place(std::shared_ptr<const Menu> menu, Point topLeft, const Fonts &fonts,
                             Rect display) {
    MenuLayout layout = laidOut(std::move(menu), fonts);
    moveTo(layout, keptInside(topLeft, layout.frame.size, display));
    return layout;
}

MenuLayout MenuLayout::beside(std::shared_ptr<const Menu> submenu, const MenuLayout &parent,
                              std::size_t item, const Fonts &fonts, Rect display) {
    MenuLayout layout = laidOut(std::move(submenu), fonts);
    const Row *row = parent.rowOf(item);
    const double top = (row ? row->frame.maxY() : parent.frame.maxY()) + verticalInset;
    double x = parent.frame.maxX();
    const Rect inside = display.standardized();
    if (!inside.isEmpty() && x + layout.frame.size.width > inside.maxX()) {
        x = parent.frame.minX() - layout.frame.size.width;
    }
    moveTo(layout, keptInside({x, top}, layout.frame.size, display));
    return layout;
}

std::optional<std::size_t> MenuLayout::itemAt(Point screen) const {
    for (const Row &row : rows) {
        if (!row.separator && row.frame.contains(screen)) {
            return row.item;
        }
    }
    return std::nullopt;
}

const MenuLayout::Row *MenuLayout::rowOf(std::size_t item) const {
    for (const Row &row : rows) {
        if (row.item == item) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace moorlane::platform
