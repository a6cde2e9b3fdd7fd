/*
 * Keeps a floating position inside the unit square by sending the computed, decoded and preset
 * positions through the one constructor that clamps.
 */
#include "core/model/DockFloat.h"

#include "core/model/DockOptions.h"

#include <cmath>

namespace moorlane {

namespace {

double clamped(double value) {
    // Tested first because NaN fails both comparisons below and would be returned unchanged.
    // Infinity also becomes the middle, not the nearer end.
    if (!std::isfinite(value)) {
        return 0.5;
    }
    if (value <= 0) {
        return 0; // also turns -0 into 0, so the written form never shows a sign
    }
    return value > 1 ? 1 : value;
}

} // namespace

DockFloat::DockFloat(double x, double y) : x_(clamped(x)), y_(clamped(y)) {}

DockFloat DockFloat::position(Point barCenter, const Rect &frame) {
    const double width = frame.width();
    const double height = frame.height();
    // The negated form catches a NaN size as well as zero, before either is used as a divisor.
    if (!(width > 0) || !(height > 0)) {
        return DockFloat(0.5, 0.5);
    }
    return DockFloat((barCenter.x - frame.minX()) / width, (barCenter.y - frame.minY()) / height);
}

void DockFloat::encode(Encoder &encoder) const {
    encoder.encode("x", x_);
    encoder.encode("y", y_);
}

DockFloat DockFloat::decode(const Decoder &decoder) {
    const double x = decoder.decode<double>("x");
    const double y = decoder.decode<double>("y");
    // Has to come before construction, which would quietly turn these into 0.5. A finite 1.7
    // passes and is clamped to 1.
    if (!std::isfinite(x) || !std::isfinite(y)) {
        throw decoder.dataCorrupted("x", "a floating position is a finite number");
    }
    return DockFloat(x, y);
}

DockFloat DockFloat::startingAt(DockEdge edge) {
    switch (edge) {
    case DockEdge::bottom:
        return {0.5, 0.12};
    case DockEdge::top:
        return {0.5, 0.88};
    case DockEdge::left:
        return {0.08, 0.5};
    case DockEdge::right:
        return {0.92, 0.5};
    }
    return {0.5, 0.12};
}

} // namespace moorlane
