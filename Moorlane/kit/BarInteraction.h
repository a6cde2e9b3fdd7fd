// The values that travel from a dock bar to the features and to tile activation: one bar event
// (BarInteraction), one activation of a tile (ActivationContext), and a group of menu items a
// feature adds to a context menu (MenuSection).
//
//     BarInteraction press{.dockID = dock, .edge = DockEdge::bottom, .tile = tile,
//                          .screenRect = rect, .event = mouseDown};
//     ActivationContext context{.dockID = dock, .view = bar, .rect = slot,
//                               .source = ActivationContext::Source::click};
//
// The event, the view and the menu items are the platform's window-system objects, named here
// only: a bar builds these values, the kit carries them.
#pragma once

#include "Moorlane/tiles/ActivationContext.h"
#include "Moorlane/tiles/Tile.h"
#include "foundation/Geometry.h"
#include "foundation/Uuid.h"
#include "core/model/DockOptions.h"

#include <memory>
#include <optional>
#include <vector>

namespace moorlane::platform {
struct Event;
struct MenuItem;
class View;
} // namespace moorlane::platform

namespace moorlane {

struct BarInteraction {
    Uuid dockID{};
    // Bottom for a context-menu request of a dock that is no longer in the settings.
    DockEdge edge = DockEdge::bottom;
    // Nothing on empty bar space or for an event of the whole bar.
    std::optional<Tile> tile{};
    // The tile's rectangle in global screen coordinates (bottom-left origin); zero without a
    // tile and for context-menu requests.
    Rect screenRect{};
    // The mouse-down event for a press; nothing for pointer moves and context-menu requests.
    std::shared_ptr<const platform::Event> event{};
};

struct MenuSection {
    std::vector<std::shared_ptr<platform::MenuItem>> items;
};

} // namespace moorlane
