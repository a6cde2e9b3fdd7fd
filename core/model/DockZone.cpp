/*
 * Holds a dock's rectangle as fractions of its display and turns it into display coordinates. A
 * rectangle can enter in two ways: the public constructor repairs what it is given, while decoding
 * rejects a bad rectangle and stores a good one untouched. Both ways lead to the same member,
 * which framing and encoding read without further checks.
 */
#include "core/model/DockZone.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace moorlane {

namespace {

// Examples: -0.5 becomes 0.5, 0.02 becomes 0.04, 3 becomes 1, and infinity becomes 0.04, not 1.
double normalizedExtent(double extent) {
    const double magnitude = std::fabs(extent);
    if (!std::isfinite(magnitude)) {
        return DockZone::minimumExtent;
    }
    return std::clamp(magnitude, DockZone::minimumExtent, 1.0);
}

double normalizedOrigin(double origin, double extent) {
    if (!std::isfinite(origin)) {
        return 0;
    }
    // The extent is at most 1 here, so the upper bound is not below 0, as std::clamp requires. An
    // origin of 0.9 with extent 0.5 moves to 0.5.
    return std::clamp(origin, 0.0, 1.0 - extent);
}

// Rectangles are written as [[x, y], [width, height]].
Rect decodeZoneRect(const Decoder &decoder) {
    const Decoder origin = decoder[std::size_t{0}];
    const Decoder size = decoder[std::size_t{1}];
    return {{origin[std::size_t{0}].as<double>(), origin[std::size_t{1}].as<double>()},
            {size[std::size_t{0}].as<double>(), size[std::size_t{1}].as<double>()}};
}

bool isStorableZone(const Rect &rect) {
    const bool finite = std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) &&
                        std::isfinite(rect.size.width) && std::isfinite(rect.size.height);
    // Only the maximum edges have a tolerance: 1.0000000005 passes as a right edge, but a left
    // edge just below 0 fails.
    return finite && rect.width() > 0 && rect.height() > 0 && rect.minX() >= 0 &&
           rect.minY() >= 0 && rect.maxX() <= 1 + DockZone::readTolerance &&
           rect.maxY() <= 1 + DockZone::readTolerance;
}

} // namespace

DockZone::DockZone(const Rect &rect) {
    // The extents come first because the room left for each origin depends on the final extent,
    // not the one passed in.
    const double width = normalizedExtent(rect.size.width);
    const double height = normalizedExtent(rect.size.height);
    rect_ = {{normalizedOrigin(rect.origin.x, width), normalizedOrigin(rect.origin.y, height)},
             {width, height}};
}

Rect DockZone::frame(const Rect &display) const {
    // The zone {{0.5, 0}, {0.5, 0.04}} on the display {{100, 200}, {800, 400}} gives {{500, 200},
    // {400, 16}}.
    return {{display.minX() + rect_.minX() * display.width(),
             display.minY() + rect_.minY() * display.height()},
            {rect_.width() * display.width(), rect_.height() * display.height()}};
}

void DockZone::encode(Encoder &encoder) const {
    encoder.encode("rect", std::vector<std::vector<double>>{{rect_.origin.x, rect_.origin.y},
                                                            {rect_.size.width, rect_.size.height}});
}

DockZone DockZone::decode(const Decoder &decoder) {
    const Rect rect = decodeZoneRect(decoder["rect"]);
    if (!isStorableZone(rect)) {
        throw decoder.dataCorrupted("rect",
                                    "a free dock area must be a positive normalized rectangle");
    }
    // The tag selects the constructor that does not normalise; the public one would widen a stored
    // width of 0.01 to 0.04.
    return DockZone(AsStored{}, rect);
}

} // namespace moorlane
