#include "core/layout/DropTarget.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace moorlane::DockGeometry {

std::optional<std::int64_t> tileIndex(double x, std::span<const AxisRect> rects) {
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].start <= x && x < rects[i].end()) {
            return static_cast<std::int64_t>(i);
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> hitIndex(double x, std::span<const AxisRect> rects, double spacing) {
    const double half = spacing / 2;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].start - half <= x && x < rects[i].end() + half) {
            return static_cast<std::int64_t>(i);
        }
    }
    return std::nullopt;
}

std::int64_t insertionIndex(double x, std::span<const AxisRect> rects) {
    return std::count_if(rects.begin(), rects.end(),
                         [x](const AxisRect &rect) { return x > rect.center(); });
}

std::int64_t reorderGap(std::int64_t gap, std::optional<std::int64_t> hovered,
                        std::optional<std::int64_t> moved) {
    if (!hovered || !moved || *hovered == *moved) {
        return gap;
    }
    if (*moved >= *hovered) {
        return *hovered;
    }
    // Indexes come from the caller: saturate rather than overflow.
    return *hovered == std::numeric_limits<std::int64_t>::max() ? *hovered : *hovered + 1;
}

DropTarget dropTarget(double x, std::span<const AxisRect> rects, std::span<const TileSlot> slots) {
    if (const auto index = tileIndex(x, rects)) {
        const auto i = static_cast<std::size_t>(*index);
        // A rectangle without a slot (the lists came from different slot lists) is never a
        // tile to drop onto, and no gap lies beyond the last slot.
        if (i < slots.size() && slots[i] == TileSlot::icon &&
            std::abs(x - rects[i].center()) <= rects[i].length * 0.25) {
            return DropTarget::tile(*index);
        }
    }
    return DropTarget::gap(
        std::min(insertionIndex(x, rects), static_cast<std::int64_t>(slots.size())));
}

} // namespace moorlane::DockGeometry
