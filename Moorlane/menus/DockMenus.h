// The menus of the docks, built afresh each time they are shown by functions that append to a
// menu the caller owns. Every item that acts runs a closure holding what was known when the menu
// was built.
//
//     DockMenus::addTintMenu(*menu, item, [&](const DockMenus::ItemEdit &edit) { ... });
//
// Main thread only.
#pragma once

#include "core/model/DockItem.h"
#include "platform/input/Menus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace moorlane {
class DockManager;
class DockConfig;
class Uuid;
struct ContentContext;
struct Tile;
} // namespace moorlane

namespace moorlane::DockMenus {

// Changes one item in place.
using ItemEdit = std::function<void(DockItem &)>;
// Applies an edit to the tile's stored item.
using ChangeItem = std::function<void(const ItemEdit &)>;

// The "Color" submenu: "No Color", then one swatch item per tint, the item's own checked.
void addTintMenu(platform::Menu &menu, const DockItem &item, ChangeItem change);
// The "View content as" submenu: one item per stack style, the item's own (automatic when
// unset) checked.
void addStyleMenu(platform::Menu &menu, const DockItem &item, ChangeItem change);

// The tile's own block of its context menu: a heading with the tile's title, then what can be
// done with what the tile stands for (by kind: application, folder, file, group, link,
// information, action, Trash). Every entry that changes the list runs the manager's guarded edit
// on `bound` (the content the dock showed when the menu was built; none: the edit is refused as
// showing no tab), so a menu that outlived a change of the list changes nothing.
void addTileItems(platform::Menu &menu, const std::shared_ptr<DockManager> &manager,
                  const Uuid &dockID, const Tile &tile, const std::optional<ContentContext> &bound);

// The dock's tab menu, titled "Tabs": its tabs (choosing one shows it), then New, Rename, Color,
// Running Apps, Duplicate, Move Left and Right and Remove for the tab it shows. Every command runs
// through the manager's settings model on the content shown when the menu was built, so a menu
// that outlived a change is refused and reported, never applied to another tab.
std::shared_ptr<platform::Menu> tabSelectionMenu(const std::shared_ptr<DockManager> &manager,
                                                 const DockConfig &dock);
// Appends "Tabs" with the dock's tab menu as its submenu.
void addTabItems(platform::Menu &menu, const std::shared_ptr<DockManager> &manager,
                 const DockConfig &dock);

// The dock's own entries: its tabs, which list it shows, its edge, full-screen and hiding
// behaviour, free floating, rows, captions, showing windows, and its removal. The dock is read
// once, now; every option is committed through the manager's settings funnel when chosen. Nothing
// is appended when no dock has that ID.
void addDockItems(platform::Menu &menu, const std::shared_ptr<DockManager> &manager,
                  const Uuid &dockID);

// The whole context menu of a dock for the tile that was hit (none: empty bar space or the
// whole bar), new each time: the tile's entries, the entries that add to the dock's list at
// `layoutIndex`, the features' sections, then the dock's entries and "Settings…". Changes nothing
// until an item is chosen.
std::shared_ptr<platform::Menu> contextMenu(const std::shared_ptr<DockManager> &manager,
                                            const Uuid &dockID, const std::optional<Tile> &tile,
                                            std::int64_t layoutIndex);
// Supplies the manager's bars with their menus: the context menu, or the dock's tab menu when
// the bar asks for a tab choice on a dock that exists.
void install(const std::shared_ptr<DockManager> &manager);

} // namespace moorlane::DockMenus
