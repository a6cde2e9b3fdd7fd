// Reading one Accessibility attribute as the type a placement step needs: an error, a missing
// value and a value of another type all read as nothing.
#pragma once

#include "platform/desktop/AXClient.h"

#include <optional>
#include <string_view>
#include <utility>
#include <variant>

namespace moorlane::placement {

inline std::optional<platform::AXValue>
attribute(platform::AXClient &ax, const platform::AXElement &element, std::string_view name) {
    auto value = ax.copyAttribute(element, name);
    if (auto *read = std::get_if<platform::AXValue>(&value)) {
        return std::move(*read);
    }
    return std::nullopt;
}

template <typename T>
std::optional<T> attributeAs(platform::AXClient &ax, const platform::AXElement &element,
                             std::string_view name) {
    auto value = attribute(ax, element, name);
    if (!value) {
        return std::nullopt;
    }
    if (auto *typed = std::get_if<T>(&*value)) {
        return std::move(*typed);
    }
    return std::nullopt;
}

} // namespace moorlane::placement
