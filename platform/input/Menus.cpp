#include "platform/input/Menus.h"

#include <algorithm>

namespace moorlane::platform {

void Menu::insert(std::shared_ptr<MenuItem> item, std::size_t index) {
    const auto at = std::min(index, items.size());
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
}

void Menu::remove(std::size_t index) {
    if (index < items.size()) {
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

std::shared_ptr<MenuItem> Menu::item(std::string_view title) const {
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const auto &item) { return item && item->title == title; });
    return found != items.end() ? *found : nullptr;
}

} // namespace moorlane::platform
