// Where a floating dock's bar centre sits, normalised to the visible frame of its display:
// x from 0 (left edge) to 1 (right edge), y from 0 (bottom edge) to 1 (top edge).
//
//     DockFloat position(1.7, -0.2);                                  // (1, 0)
//     DockFloat::position(Point{150, 50}, Rect{{100, 0}, {100, 100}}) // (0.5, 0.5)
//
// Both coordinates are always finite and within 0 ... 1, however the value was made.
#pragma once

#include "foundation/Coding.h"
#include "foundation/Geometry.h"

namespace moorlane {

enum class DockEdge;

class DockFloat {
  public:
    // Each coordinate clamped: not finite becomes 0.5, at or below 0 becomes 0, above 1 becomes 1.
    DockFloat(double x, double y);

    // The bar centre relative to the frame, both in screen coordinates with y growing upward;
    // (0.5, 0.5) for a frame without width or height.
    static DockFloat position(Point barCenter, const Rect &frame);
    // Where an edge dock starts when it is set floating: near the middle of the edge it leaves.
    static DockFloat startingAt(DockEdge edge);

    double x() const { return x_; }
    double y() const { return y_; }

    friend bool operator==(const DockFloat &, const DockFloat &) = default;

    void encode(Encoder &encoder) const;
    // Needs both "x" and "y" as numbers; refuses a coordinate that is not finite, and clamps.
    static DockFloat decode(const Decoder &decoder);

  private:
    double x_;
    double y_;
};

} // namespace moorlane
