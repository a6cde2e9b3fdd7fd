// Where an open menu's items lie on the screen: one row per shown item (separators thin, a
// subtitle making its row taller), the menu as wide as its widest title with its shortcut and
// submenu arrow, kept inside the display it opens on. The simulated menu host hit tests with it
// and the drawing module draws from it, so a pointer lands on the row the picture shows.
//
//     MenuLayout layout = MenuLayout::place(menu, {400, 60}, fonts, display.frame);
//     if (const auto item = layout.itemAt(pointer)) ...   // the index in menu->items
//     MenuLayout sub = MenuLayout::beside(submenu, layout, *item, fonts, display.frame);
//
// Screen points, y up; the point a menu opens at is its top left corner, as a pop-up's is.
// Alternates (alternateModifiers) are not shown: they stand for the item before them.
#pragma once

#include "foundation/Geometry.h"
#include "platform/graphics/Font.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

class Fonts;
class Image;
class Menu;
struct MenuItem;

struct MenuLayout {
    static constexpr double rowHeight = 22;
    static constexpr double subtitleHeight = 15;
    static constexpr double separatorHeight = 11;
    // Above the first row and below the last.
    static constexpr double verticalInset = 5;
    // The checkmark's column before the titles, and the room after the widest one.
    static constexpr double leadingInset = 22;
    static constexpr double trailingInset = 14;
    static constexpr double shortcutGap = 24;
    static constexpr double arrowWidth = 14;
    static constexpr double minimumWidth = 120;
    static constexpr double cornerRadius = 6;
    static constexpr Font titleFont = Font::menu();
    static constexpr Font smallFont = Font::system(11);
    static constexpr Font subtitleFont = Font::system(11);

    struct Row {
        // The item's index in the menu's items.
        std::size_t item = 0;
        Rect frame{};
        bool separator = false;
    };

    std::shared_ptr<const Menu> menu;
    Rect frame{};
    std::vector<Row> rows;
    // The row under the pointer or chosen by the keys, by item index.
    std::optional<std::size_t> highlighted;

    // The menu with its top left at `topLeft`, moved up and left as far as needed to stay in
    // `display` (and never past its top or left edge).
    static MenuLayout place(std::shared_ptr<const Menu> menu, Point topLeft, const Fonts &fonts,
                            Rect display);
    // A submenu beside its item's row in `parent`: to the right, or to the left where the right
    // has no room; its first row level with the item.
    static MenuLayout beside(std::shared_ptr<const Menu> submenu, const MenuLayout &parent,
                             std::size_t item, const Fonts &fonts, Rect display);

    // The enabled or disabled item whose row holds the point; separators and the insets hold
    // none.
    std::optional<std::size_t> itemAt(Point screen) const;
    const Row *rowOf(std::size_t item) const;

    // The item's key equivalent as a menu shows it ("⌃⇧⌘D"); empty without one.
    static std::string shortcutText(const MenuItem &item);
    // Whether the item is shown in a menu (alternates are not).
    static bool isShown(const MenuItem &item);
};

// A status item as the menu bar shows it: its button's frame (screen points, y up) and image.
struct MenuBarItem {
    Rect frame{};
    std::shared_ptr<const Image> image;
    bool operator==(const MenuBarItem &) const = default;
};

} // namespace moorlane::platform
