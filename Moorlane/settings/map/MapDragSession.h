// One drag on the arrangement map, from the press to the release: the dock it grabbed, where it
// began and is now, whether it moves or resizes, the edge it would land on and whether it is
// over the remove zone. The settings window only holds an optional one and hands it on.
#pragma once

#include "core/layout/ArrangementMap.h"
#include "foundation/Geometry.h"
#include "foundation/Uuid.h"

#include <optional>

namespace moorlane {

struct MapDragSession {
    // None: the press grabbed no dock.
    std::optional<Uuid> dockID{};
    Point origin{};
    Point location{};
    // The pointer travelled far enough with a grabbed dock for the press to count as a drag.
    bool isMoving = false;
    // The display edge the dock would move to if released now.
    std::optional<MapSlot> target{};
    bool overRemoveZone = false;
    // The drag resizes a free dock's zone instead of moving it.
    bool isResizing = false;

    bool operator==(const MapDragSession &) const = default;
};

} // namespace moorlane
