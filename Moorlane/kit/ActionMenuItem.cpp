/*
 * Builds menu items that carry their own closure and lets later code nest more closures around it.
 * All layers live in the one handler: make fills it, wrap replaces it with a closure that holds
 * the earlier one, and run calls the outermost. After wrap(A) and wrap(B), run enters B, which
 * receives A around the original.
 */
#include "Moorlane/kit/ActionMenuItem.h"

#include <utility>

namespace moorlane {

std::shared_ptr<ActionMenuItem> ActionMenuItem::make(std::string title,
                                                     platform::MenuItemState state, bool enabled,
                                                     std::shared_ptr<const platform::Image> image,
                                                     Handler handler) {
    return std::make_shared<ActionMenuItem>(Made{}, std::move(title), state, enabled,
                                            std::move(image), std::move(handler));
}

ActionMenuItem::ActionMenuItem(Made, std::string title, platform::MenuItemState state, bool enabled,
                               std::shared_ptr<const platform::Image> image, Handler handler) {
    this->image = std::move(image);
    this->title = std::move(title);
    this->state = state;
    this->enabled = enabled;
    this->handler = std::move(handler);
}

void ActionMenuItem::run() const {
    if (handler) {
        handler();
    }
}

void ActionMenuItem::wrap(Wrapper wrapper) {
    // The previous handler is captured by value, so a later wrap nests around this one.
    handler = [previous = std::move(handler), wrapper = std::move(wrapper)] {
        // An item without a handler hands on an empty closure, so a wrapper can call what it
        // receives without testing it.
        wrapper(previous ? previous : Handler([] {}));
    };
}

} // namespace moorlane
