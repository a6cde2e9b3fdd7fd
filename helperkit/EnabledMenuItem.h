// Looks a menu item up until it is enabled: an application may enable an item a moment after
// its menu was read.
//
//     auto item = enabledMenuItem<AXElement>(3, [] { sleep 50 ms; }, [&] { return search(); });
//
// Attempts 0 to `retries` (at least one): a lookup that finds nothing ends with nothing; an
// enabled item ends with it; a disabled one waits (except after the last attempt) and looks
// again. Nothing after the last attempt.
#pragma once

#include <functional>
#include <optional>
#include <utility>

namespace moorlane {

template <class Item>
std::optional<Item>
enabledMenuItem(int retries, const std::function<void()> &wait,
                const std::function<std::optional<std::pair<Item, bool>>()> &lookup) {
    for (int attempt = 0; attempt == 0 || attempt <= retries; ++attempt) {
        const std::optional<std::pair<Item, bool>> found = lookup();
        if (!found) {
            return std::nullopt;
        }
        if (found->second) {
            return found->first;
        }
        if (attempt < retries) {
            wait();
        }
    }
    return std::nullopt;
}

} // namespace moorlane
