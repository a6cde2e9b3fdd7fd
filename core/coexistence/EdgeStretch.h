// A closed range of coordinates along one edge of a display: x for the bottom and top edges, y
// for the left and right ones. Both bounds belong to it.
//
//     const EdgeStretch stretch{100, 300};
//     stretch.contains(300);   // true
//     stretch.length();        // 200
#pragma once

namespace moorlane {

struct EdgeStretch {
    double lower = 0;
    double upper = 0;

    constexpr bool contains(double coordinate) const {
        return coordinate >= lower && coordinate <= upper;
    }
    constexpr double length() const { return upper - lower; }

    friend constexpr bool operator==(const EdgeStretch &, const EdgeStretch &) = default;
};

} // namespace moorlane
