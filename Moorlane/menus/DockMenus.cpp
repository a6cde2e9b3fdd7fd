#include "Moorlane/menus/DockMenus.h"

#include "Moorlane/manager/MenuHelpers.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/StackOptionTitles.h"
#include "core/foundation/RawEnum.h"

namespace moorlane {

namespace {

using platform::MenuItemState;

// An item without action that opens a new submenu of the same title.
platform::Menu &addSubmenu(platform::Menu &menu, const std::string &title) {
    auto holder = std::make_shared<platform::MenuItem>();
    holder->title = title;
    holder->submenu = std::make_shared<platform::Menu>();
    holder->submenu->title = title;
    menu.items.push_back(holder);
    return *holder->submenu;
}

MenuItemState checked(bool on) { return on ? MenuItemState::on : MenuItemState::off; }

} // namespace

void DockMenus::addTintMenu(platform::Menu &menu, const DockItem &item, ChangeItem change) {
    platform::Menu &tints = addSubmenu(menu, StringTables::lookup("Color"));
    tints.items.push_back(
        ActionMenuItem::make(StringTables::lookup("No Color"), checked(!item.tint), true, nullptr,
                             [change] { change([](DockItem &edited) { edited.tint.reset(); }); }));
    auto separator = std::make_shared<platform::MenuItem>();
    separator->separator = true;
    tints.items.push_back(separator);
    for (const auto &[tint, raw] : RawEnumTable<StackTint>::entries) {
        tints.items.push_back(ActionMenuItem::make(
            title(tint), checked(item.tint == tint), true, swatch(tint),
            [change, tint = tint] { change([tint](DockItem &edited) { edited.tint = tint; }); }));
    }
}

void DockMenus::addStyleMenu(platform::Menu &menu, const DockItem &item, ChangeItem change) {
    platform::Menu &styles = addSubmenu(menu, StringTables::lookup("View content as"));
    const StackStyle current = item.stackStyle.value_or(StackStyle::automatic);
    for (const auto &[style, raw] : RawEnumTable<StackStyle>::entries) {
        // Automatic is stored as chosen, not cleared.
        styles.items.push_back(ActionMenuItem::make(
            title(style), checked(current == style), true, nullptr, [change, style = style] {
                change([style](DockItem &edited) { edited.stackStyle = style; });
            }));
    }
}

} // namespace moorlane
