/*
 * Keeps a list of keyboard holders under random tokens and calls onChange after the list has
 * changed. Holders are matched by token and not by reason, so two with the same reason can be
 * released in either order.
 */
#include "Moorlane/kit/KeyFocusController.h"

#include <algorithm>

namespace moorlane {

Uuid KeyFocusController::push(std::string reason) {
    const Uuid token = Uuid::random();
    stack_.push_back({.id = token, .name = std::move(reason)});
    changed();
    return token;
}

void KeyFocusController::pop(const Uuid &token) {
    const auto found = std::find_if(stack_.begin(), stack_.end(),
                                    [&](const Holder &holder) { return holder.id == token; });
    if (found == stack_.end()) {
        return;
    }
    stack_.erase(found);
    changed();
}

void KeyFocusController::endAll() {
    if (stack_.empty()) {
        return;
    }
    stack_.clear();
    // Tokens still held by callers match nothing from here on, so their later pop returns
    // silently.
    changed();
}

void KeyFocusController::changed() const {
    if (onChange) {
        // A copy: the handler may replace onChange while it runs.
        const auto handler = onChange;
        handler();
    }
}

} // namespace moorlane
