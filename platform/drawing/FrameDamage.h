// What a window's render drew, node by node, so that the next render of the same window repaints
// only where something changed: each view and layer in drawing order with the exact state it was
// drawn with (its device transform among it) and the device pixels it can reach. Two renders
// whose nodes compare equal drew the same pixels; where a node differs, the pixels it reached
// before and reaches now are painted again, with everything that lies there.
//
//     FrameNodes before = ..., now = ...;                  // recorded by the renderer
//     FrameDamage damage = FrameDamage::between(before, now, {{0, 0}, {3000, 240}});
//     if (damage.whole) { ... } else for (const Rect &box : damage.boxes) { ... }
//
// Retained frames (RetainedFrames) keep the last frame of each window with its nodes. Main
// thread or any one thread at a time per window; the store itself is locked.
#pragma once

#include "foundation/Geometry.h"
#include "platform/graphics/RecordingCanvas.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace moorlane::platform {

class Window;

struct DrawnNode {
    // The node's own state as drawn, in bytes: kind, device transform and every property the
    // painter reads (pointers of bitmaps, which `held` keeps alive so no other takes them).
    std::string state;
    std::vector<std::shared_ptr<const void>> held;
    // A view that draws itself: its calls, drawn images' own drawings among them.
    std::vector<RecordingCanvas::Call> calls;
    // Where each call the view made itself reaches: those of `calls` from `begin` (a drawn
    // image's own drawing goes with the call that draws it), and the device pixels it can
    // touch (none for save, restore and the state calls). Empty where that is not known; the
    // node is then unbounded.
    struct CallReach {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::optional<Rect> reach;
    };
    std::vector<CallReach> reaches;
    // Device pixels it and everything beneath it can reach (a changed clip, group or mask
    // changes them all).
    Rect reach{};
    // One past its last descendant.
    std::size_t end = 0;
    // The nearest node among it and its ancestors that casts a shadow: a change anywhere under
    // a shadow changes the shadow.
    std::ptrdiff_t shadowOwner = -1;
    // For a node that casts a shadow: its margin, and the next caster above it.
    double shadowMargin = 0;
    std::ptrdiff_t shadowAbove = -1;
    // Its change can reach any pixel (a view's own drawing is not bounded).
    bool unbounded = false;
    // Never the same twice (a drawing nested too deep to compare).
    bool volatileDrawing = false;

    bool sameAs(const DrawnNode &other, std::size_t index, std::size_t otherIndex) const;
};

struct FrameNodes {
    std::vector<DrawnNode> nodes;
};

struct FrameDamage {
    bool whole = false;
    // Whole device pixels within the frame, unmerged.
    std::vector<Rect> boxes;

    bool none() const { return !whole && boxes.empty(); }
    // What changed between two frames of `size` pixels.
    static FrameDamage between(const FrameNodes &before, const FrameNodes &now, Size size);
};

// The last frame drawn for each window: its ARGB32 surface and its nodes. A few windows are
// kept, the least recently drawn going first; a window of another pixel size starts afresh.
class RetainedFrames {
  public:
    struct Frame {
        std::shared_ptr<cairo_surface_t> surface;
        int width = 0;
        int height = 0;
        double scale = 0;
        FrameNodes nodes;
    };
    static RetainedFrames &shared();
    // Takes the window's frame out while it is drawn (none: nothing kept, or another size).
    std::optional<Frame> take(const Window &window, int width, int height, double scale);
    void keep(const Window &window, Frame frame);
    void forgetAll();

  private:
    struct Kept {
        const Window *window = nullptr;
        std::uint64_t used = 0;
        Frame frame;
    };
    static constexpr std::size_t mostWindows = 8;
    static constexpr long long mostPixels = 16LL * 1024 * 1024;
    std::mutex mutex_;
    std::vector<Kept> kept_;
    std::uint64_t clock_ = 0;
};

} // namespace moorlane::platform
