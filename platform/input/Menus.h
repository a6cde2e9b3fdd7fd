// Menus as data: the items the application builds (titles, enabled flags,
// check states, submenus, a handler and the object an item stands for), a
// delegate that hears a menu open and close, and the host that shows one, keeps
// the main menu and puts the application's item on the status bar.
//
//     auto menu = std::make_shared<Menu>();
//     auto item = std::make_shared<MenuItem>(MenuItem{.title = "Remove from Dock"});
//     item->handler = [weak] { if (auto self = weak.lock()) self->remove(); };
//     menu->insert(item, menu->items.size());
//     menus.popUp(menu, screenPoint);   // returns when the menu has closed
//     auto item = menus.addStatusItem("Moorlane");
//     item->action = [] { ... };        // a click on it; with item->menu set, the menu opens
//
// popUp blocks: while the menu tracks, the main loop turns in the
// event-tracking mode, so timers and work posted for that mode keep running
// while work posted for the default mode waits until the menu has closed.
// The chosen item's handler runs after the menu closed (its delegates heard
// menuDidClose), still inside popUp. Nothing is drawn here.
//
// Main thread only.
#pragma once

#include "foundation/Geometry.h"

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {

class Image;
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
    // Recognises a top-level item of the main menu ("Moorlane.fileMenu").
    std::string identifier{};
    // A standard action for the first responder ("paste:"), sent when the item has no handler.
    std::string action{};
    // The key that chooses the item ("q", "?"), with bits of HotKeyModifiers; none when empty.
    std::string keyEquivalent{};
    std::uint32_t keyModifiers = 0;
    // A second line below the title.
    std::optional<std::string> subtitle{};
    // Non-zero: an alternate that takes the place of the item right before it while these
    // modifier keys (bits of HotKeyModifiers) are held.
    std::uint32_t alternateModifiers = 0;
    // Shown while the pointer rests on the item; none when empty.
    std::string toolTip{};
    // A picture before the title, shown at its own size; none when null.
    std::shared_ptr<const Image> image{};
    // The title in the system font at its small size, as notes are.
    bool smallFont = false;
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
    // When false every item keeps the enabled flag it was given.
    bool autoenablesItems = true;
    // The item highlighted as the menu opens (a pop-up button's current choice, so that the
    // arrows move on from it); none: no item is until the pointer or a key reaches one.
    std::optional<std::size_t> highlightedOnOpen;

    // An index past the end appends.
    void insert(std::shared_ptr<MenuItem> item, std::size_t index);
    // An index past the end removes nothing.
    void remove(std::size_t index);
    void removeAll() { items.clear(); }
    // The first item with the title, or null.
    std::shared_ptr<MenuItem> item(std::string_view title) const;
};

// The application's item in the menu bar: a button with an image, a tool tip and, while one is
// attached, a menu that a click opens. Made and removed through MenuHost.
class StatusItem {
  public:
    virtual ~StatusItem() = default;

    // The button's image; a template image is tinted by the menu bar.
    std::shared_ptr<const Image> image;
    bool imageIsTemplate = false;
    std::string toolTip;
    std::string accessibilityLabel;
    // While set, a click opens it instead of running the action.
    std::shared_ptr<Menu> menu;
    // What a left or right click runs while no menu is attached.
    std::function<void()> action;

    // The name under which the system keeps the item's place.
    virtual const std::string &autosaveName() const = 0;
    // Screen space.
    virtual Rect buttonFrame() const = 0;
    // As a click on the button: opens the attached menu below the button and returns once it
    // closed, else runs the action.
    virtual void performClick() = 0;
    virtual bool isRemoved() const = 0;
};

class MenuHost {
  public:
    virtual ~MenuHost() = default;

    // The menu bar's menus while one of the application's windows is active.
    virtual void setMainMenu(std::shared_ptr<Menu> menu) = 0;
    virtual std::shared_ptr<Menu> mainMenu() const = 0;
    // The menu that lists the open windows.
    virtual void setWindowsMenu(std::shared_ptr<Menu> menu) = 0;
    virtual std::shared_ptr<Menu> windowsMenu() const = 0;
    // A new square item at the end of the status bar.
    virtual std::shared_ptr<StatusItem> addStatusItem(std::string autosaveName) = 0;
    // Takes the item off the status bar for good.
    virtual void removeStatusItem(const std::shared_ptr<StatusItem> &item) = 0;
    // Shows the menu at a point on the screen, no item under the point, and
    // returns once it has closed (with or without a choice).
    virtual void popUp(std::shared_ptr<Menu> menu, Point screen) = 0;
    // Closes the menu that tracks now, with no choice; nothing when none does.
    virtual void cancelTracking() = 0;
};

} // namespace moorlane::platform
