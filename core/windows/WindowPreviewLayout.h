// Where the preview panel of an application's windows goes and how its cells are laid out: a
// grid of equal cells (picture and title strip) beside the hovered tile, on the side of the dock
// that faces the screen, with an optional media bar at the bottom.
//
//     std::optional<WindowPreviewLayout> layout = WindowPreviewLayout::compute(
//         {.windowCount = 5, .thumbnailWidth = 200, .tile = tileFrame, .bar = barFrame,
//          .edge = DockEdge::bottom, .screen = visibleFrame, .mediaBar = false});
//
// Screen space throughout (origin bottom left, y up); cells and the media bar are in the panel's
// own coordinates. Nothing when no cell fits: the caller then shows no panel. When `overflow`
// is positive the last cell stands for the windows not shown.
#pragma once

#include "core/model/DockOptions.h"
#include "foundation/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace moorlane {

struct WindowPreviewLayout {
    static constexpr std::int64_t maxWindows = 12;
    static constexpr std::int64_t maxLines = 3;
    static constexpr double padding = 12;
    static constexpr double spacing = 10;
    static constexpr double titleHeight = 22;
    static constexpr double gap = 8;
    static constexpr double screenInset = 8;
    static constexpr double aspect = 0.62;
    static constexpr double mediaBarHeight = 34;
    static constexpr double mediaBarMinWidth = 240;

    Rect panelFrame{};
    std::vector<Rect> cells{};
    std::int64_t shownWindows = 0;
    std::int64_t overflow = 0;
    std::optional<Rect> mediaBar{};

    bool operator==(const WindowPreviewLayout &) const = default;

    struct Request {
        std::int64_t windowCount = 0;
        // Points; the user's preview size.
        double thumbnailWidth = 0;
        // The hovered tile and the dock bar, finite.
        Rect tile{};
        Rect bar{};
        DockEdge edge = DockEdge::bottom;
        // The area the panel must stay within, before the inset.
        Rect screen{};
        bool mediaBar = false;
    };

    // Picture width and picture height plus the title strip, each rounded.
    static Size cellSize(double thumbnailWidth);
    static std::optional<WindowPreviewLayout> compute(const Request &request);
};

} // namespace moorlane
