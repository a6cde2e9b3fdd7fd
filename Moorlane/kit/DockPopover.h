// What every tile popover is to the one coordinator that keeps at most one of them open: a stack
// panel, a window preview or the information popover of a widget tile. Declared beside the other
// protocols of the kit so that each kind, in its own area, can conform.
//
//     class InfoPopover final : public DockPopover {
//         DockPopoverPanel &panel() override { return panel_; }
//         bool blocksHoverPreviews() const override { return true; }
//         void willPresent(const PopoverAnchor &anchor) override { place(anchor.screenRect); }
//         void didDismiss(PopoverDismissReason) override {}
//         bool staysOpenAcrossRebuilds() const override { return false; }
//     };
//
// Main thread only.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Uuid.h"
#include "core/model/DockOptions.h"

namespace moorlane {

class DockPopoverPanel;

// Why a tile popover closed.
enum class PopoverDismissReason {
    clickOutside,
    escape,
    barChanged,
    dockClosed,
    replaced,
    programmatic,
};

// Where a popover points: a tile of a dock.
struct PopoverAnchor {
    Uuid dockID{};
    // The tile's rectangle in screen space.
    Rect screenRect{};
    // The edge of the display the dock sits on.
    DockEdge edge = DockEdge::bottom;

    bool operator==(const PopoverAnchor &) const = default;
};

class DockPopover {
  public:
    virtual ~DockPopover() = default;

    virtual DockPopoverPanel &panel() = 0;
    // While this popover is open, hover previews of windows stay away.
    virtual bool blocksHoverPreviews() const = 0;
    // After it became the open popover, before its panel shows: size and place the panel.
    virtual void willPresent(const PopoverAnchor &anchor) = 0;
    // After its panel was hidden.
    virtual void didDismiss(PopoverDismissReason reason) = 0;
    // Whether it survives a rebuild of its dock.
    virtual bool staysOpenAcrossRebuilds() const = 0;
};

} // namespace moorlane
