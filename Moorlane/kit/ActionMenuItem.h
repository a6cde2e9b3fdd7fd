// A menu item that runs a closure when chosen, which can be wrapped by later handlers.
//
//     auto item = ActionMenuItem::make("Remove Dock", MenuItemState::off, true, nullptr,
//                                      [weak] { ... });
//     item->wrap([](const std::function<void()> &original) { adoptDock(); original(); });
//
// Main thread only; handlers run there when the user chooses an item.
#pragma once

#include "platform/input/Menus.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace moorlane {

namespace platform {
class Image;
}

class ActionMenuItem : public platform::MenuItem {
    struct Made {};

  public:
    using Handler = std::function<void()>;
    // Receives the handler in place before it, and decides whether to call it.
    using Wrapper = std::function<void(const Handler &previous)>;

    static std::shared_ptr<ActionMenuItem> make(std::string title, platform::MenuItemState state,
                                                bool enabled,
                                                std::shared_ptr<const platform::Image> image,
                                                Handler handler);

    ActionMenuItem(Made, std::string title, platform::MenuItemState state, bool enabled,
                   std::shared_ptr<const platform::Image> image, Handler handler);

    // Sent to the system's item as its preferred image visibility (systems of version 27 on).
    std::optional<int> preferredImageVisibility;

    // What choosing the item does: calls the handler.
    void run() const;
    // Puts `wrapper` around the current handler; wrapping again nests around the result.
    void wrap(Wrapper wrapper);
};

} // namespace moorlane
