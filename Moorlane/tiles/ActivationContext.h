// One activation of a tile: the dock, the view and rectangle of the tile, the modifier keys and
// whether a click, a key or a drop activated it. Made by the bar (or a feature) and carried
// through the kit to tile activation.
//
//     ActivationContext context{.dockID = dock, .view = bar, .rect = slot,
//                               .source = ActivationContext::Source::click};
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Uuid.h"

#include <memory>

namespace moorlane::platform {
class View;
} // namespace moorlane::platform

namespace moorlane {

struct ActivationContext {
    enum class Source { click, keyboard, drop };

    // The modifier keys of the triggering event; from a mouse-up only these four count.
    struct Modifiers {
        bool shift = false;
        bool control = false;
        bool option = false;
        bool command = false;

        bool operator==(const Modifiers &) const = default;
    };

    Uuid dockID{};
    // The bar view that draws the tile, held while the value lives.
    std::shared_ptr<platform::View> view{};
    // The tile's rectangle in the view's coordinates.
    Rect rect{};
    Modifiers modifiers{};
    Source source = Source::click;
};

} // namespace moorlane
