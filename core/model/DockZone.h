// A free dock area: the rectangle a dock occupies on its display, in units of that display
// (0 is its minimum edge and 1 its maximum edge on each axis).
//
//     DockZone zone(Rect{{0.9, -0.2}, {0.5, 0.02}});   // made valid: {{0.5, 0}, {0.5, 0.04}}
//     zone.frame(Rect{{100, 200}, {800, 400}});        // in the display's own coordinates
//     encodeValue(zone);                   // {"rect": [[0.5, 0.0], [0.5, 0.04]]}
//
// A zone made here always lies within the unit square and is at least 4 % wide and high. A
// zone read from a document is checked, not normalised: smaller stored zones stay as they are.
#pragma once

#include "foundation/Coding.h"
#include "foundation/Geometry.h"

namespace moorlane {

class DockZone {
  public:
    // The narrowest and lowest a zone made by the constructor can be.
    static constexpr double minimumExtent = 0.04;
    // How far past 1 a stored maximum edge may reach, for rounding.
    static constexpr double readTolerance = 0.000000001;

    // Any rectangle, made into a valid zone: sizes by magnitude within 0.04 ... 1 (0.04 when
    // not finite), then the origin moved into the unit square (0 when not finite).
    explicit DockZone(const Rect &rect);

    const Rect &rect() const { return rect_; }

    // The zone's rectangle within `display`, in the display rectangle's coordinates; no axis is
    // flipped.
    Rect frame(const Rect &display) const;

    friend bool operator==(const DockZone &, const DockZone &) = default;

    void encode(Encoder &encoder) const;
    // Refuses a rectangle that is not finite, not of positive size, or not within the unit
    // square (with readTolerance); keeps one that passes exactly as stored.
    static DockZone decode(const Decoder &decoder);

  private:
    struct AsStored {};
    DockZone(AsStored, const Rect &rect) : rect_(rect) {}

    Rect rect_;
};

} // namespace moorlane
