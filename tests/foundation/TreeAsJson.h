// A parsed JsonTree as nlohmann's values, for tests that hold the tree to nlohmann's parse.
#pragma once

#include "foundation/JsonTree.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

// The tree as nlohmann values; nothing when an object's members are not sorted by their names'
// bytes with each name once, as nlohmann's map holds them.
inline std::optional<nlohmann::json> asJson(const JsonTree &tree, const JsonTree::Value &value) {
    switch (value.kind) {
    case JsonTree::Kind::null:
        return nlohmann::json(nullptr);
    case JsonTree::Kind::boolean:
        return nlohmann::json(value.boolean());
    case JsonTree::Kind::signedInteger:
        return nlohmann::json(value.signedInteger());
    case JsonTree::Kind::unsignedInteger:
        return nlohmann::json(value.unsignedInteger());
    case JsonTree::Kind::floating:
        return nlohmann::json(value.floating());
    case JsonTree::Kind::string:
        return nlohmann::json(tree.text(value));
    case JsonTree::Kind::array: {
        nlohmann::json elements = nlohmann::json::array();
        for (const JsonTree::Value &element : tree.elements(value)) {
            std::optional<nlohmann::json> converted = asJson(tree, element);
            if (!converted) {
                return std::nullopt;
            }
            elements.push_back(std::move(*converted));
        }
        return elements;
    }
    case JsonTree::Kind::object: {
        nlohmann::json members = nlohmann::json::object();
        std::optional<std::string_view> previous;
        for (const JsonTree::Member &member : tree.members(value)) {
            std::optional<nlohmann::json> converted = asJson(tree, member.value);
            if (!converted || (previous && !(*previous < tree.name(member))) ||
                tree.member(value, tree.name(member)) != &member) {
                return std::nullopt;
            }
            previous = tree.name(member);
            members[std::string(tree.name(member))] = std::move(*converted);
        }
        return members;
    }
    }
    return std::nullopt;
}

// The whole tree.
inline std::optional<nlohmann::json> asJson(const JsonTree &tree) {
    return asJson(tree, tree.root());
}

} // namespace moorlane
