/*
 * Answers drawing questions from a node's kind, props, modifiers and placed layers, keeping no
 * state.
 */
#include "platform/ui/NodeDrawing.h"

namespace moorlane::ui {

bool drawnInside(Kind kind) {
    switch (kind) {
    case Kind::button:
    case Kind::textField:
    case Kind::slider:
    case Kind::menu:
    case Kind::picker:
    case Kind::toggle:
    case Kind::progress:
    case Kind::image:
        return true;
    default:
        return false;
    }
}

Rect layerOf(const Node &node, const Modifier &modifier) {
    // The index comes from the address, so the modifier must be an element of this node's own
    // `modifiers`, not a copy. With two placed layers, the third modifier gets index 2 and falls
    // back to `placedFrame`.
    const auto index = static_cast<std::size_t>(&modifier - node.modifiers.data());
    return index < node.placedLayers.size() ? node.placedLayers[index] : node.placedFrame;
}

bool isScrollArea(Kind kind) {
    return kind == Kind::form || kind == Kind::list || kind == Kind::scroll;
}

bool scrollsSideways(const Node &area) {
    // An absent axis, or one that is not a string, counts as downward.
    const Value *axis = area.kind == Kind::scroll ? area.prop("axis") : nullptr;
    const auto *name = axis ? std::get_if<std::string>(axis) : nullptr;
    return name && *name == "horizontal";
}

bool drawsContentBackground(const Node &list) {
    const Modifier *style = list.modifier(ModifierKind::listStyle);
    // `std::get` throws if the style is not a string.
    if (style && style->props.count("style") &&
        std::get<std::string>(style->props.at("style")) == "sidebar") {
        return false;
    }
    const Modifier *background = list.modifier(ModifierKind::scrollContentBackground);
    return !background || !background->props.count("visible") ||
           std::get<bool>(background->props.at("visible"));
}

} // namespace moorlane::ui
