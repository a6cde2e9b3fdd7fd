// Menus as data: the items the application builds (titles, enabled flags,
// check states, submenus, a handler and the object an item stands for), a
// delegate that hears a menu open and close, and the host that shows one.
//
//     auto menu = std::make_shared<Menu>();
//     auto item = std::make_shared<MenuItem>(MenuItem{.title = "Remove from Dock"});
//     item->handler = [weak] { if (auto self = weak.lock()) self->remove(); };
//     menu->insert(item, menu->items.size());
//     menus.popUp(menu, screenPoint);   // returns when the menu has closed
//
// popUp blocks: while the menu tracks, the main loop turns in the
// event-tracking mode, so timers and work posted for that mode keep running
// while work posted for the default mode waits until the menu has closed.
// The chosen item's handler runs after the menu closed (its delegates heard
// menuDidClose), still inside popUp. Nothing is drawn here.
//
// Main thread only.
#pragma once

#include "core/foundation/Geometry.h"

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moorlane::platform {

class Menu;

enum class MenuItemState { off, on, mixed };

struct MenuItem {
    std::string title{};
    bool enabled = true;
    bool separator = false;
    MenuItemState state = MenuItemState::off;
    std::shared_ptr<Menu> submenu{};
    // What the item stands for (a dock's identifier, a file), for the handler.
    std::any representedObject{};
    std::function<void()> handler{};
};

class MenuDelegate {
  public:
    virtual ~MenuDelegate() = default;
    // Before the menu opens: the moment to fill in late entries.
    virtual void menuNeedsUpdate(Menu &) {}
    virtual void menuWillOpen(Menu &) {}
    virtual void menuDidClose(Menu &) {}
};

class Menu : public std::enable_shared_from_this<Menu> {
  public:
    std::string title;
    std::vector<std::shared_ptr<MenuItem>> items;
    // Owned by the menu; a delegate that needs the menu holds it weakly.
    std::shared_ptr<MenuDelegate> delegate;

    // An index past the end appends.
    void insert(std::shared_ptr<MenuItem> item, std::size_t index);
    // An index past the end removes nothing.
    void remove(std::size_t index);
    void removeAll() { items.clear(); }
    // The first item with the title, or null.
    std::shared_ptr<MenuItem> item(std::string_view title) const;
};

class MenuHost {
  public:
    virtual ~MenuHost() = default;
    // Shows the menu at a point on the screen, no item under the point, and
    // returns once it has closed (with or without a choice).
    virtual void popUp(std::shared_ptr<Menu> menu, Point screen) = 0;
    // Closes the menu that tracks now, with no choice; nothing when none does.
    virtual void cancelTracking() = 0;
};

} // namespace moorlane::platform
