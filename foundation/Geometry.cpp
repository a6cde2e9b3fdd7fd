/*
 * Compares rectangles and derives new ones from their edges. Edges are read through minX() to
 * maxY(), or after standardized(), so negative sizes need no branch here. Intersection, union and
 * rounding hand their edges to spanning(), which turns them back into origin and size.
 */
#include "foundation/Geometry.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

Rect spanning(double minX, double minY, double maxX, double maxY) {
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

} // namespace

bool Rect::contains(const Rect &other) const {
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() &&
           other.maxY() <= maxY();
}

bool Rect::intersects(const Rect &other) const {
    // Half-open intervals [a, b) and [c, d) share a point exactly when
    // max(a, c) < min(b, d); an empty interval never does.
    return std::max(minX(), other.minX()) < std::min(maxX(), other.maxX()) &&
           std::max(minY(), other.minY()) < std::min(maxY(), other.maxY());
}

Rect Rect::intersection(const Rect &other) const {
    // Without this test disjoint spans would get a negative size: [0, 1) and [3, 4) give edges 3
    // and 1, width -2, which reads as the gap between them.
    if (!intersects(other)) {
        return Rect{};
    }
    return spanning(std::max(minX(), other.minX()), std::max(minY(), other.minY()),
                    std::min(maxX(), other.maxX()), std::min(maxY(), other.maxY()));
}

Rect Rect::unionWith(const Rect &other) const {
    return spanning(std::min(minX(), other.minX()), std::min(minY(), other.minY()),
                    std::max(maxX(), other.maxX()), std::max(maxY(), other.maxY()));
}

Rect Rect::insetBy(double dx, double dy) const {
    Rect result = standardized();
    auto inset = [](double &start, double &length, double by) {
        // Standardizing made length non-negative, so a negative inset always grows it below.
        // Length 10 inset by 6 collapses at start + 5.
        if (2 * by > length) {
            start += length / 2;
            length = 0;
        } else {
            start += by;
            length -= 2 * by;
        }
    };
    inset(result.origin.x, result.size.width, dx);
    inset(result.origin.y, result.size.height, dy);
    return result;
}

bool Rect::matches(const Rect &other, double tolerance) const {
    const auto near = [tolerance](double a, double b) { return std::abs(a - b) <= tolerance; };
    // Sizes are compared, not maximum edges, so those may differ by up to twice the tolerance.
    return near(minX(), other.minX()) && near(minY(), other.minY()) &&
           near(width(), other.width()) && near(height(), other.height());
}

Rect Rect::integral() const {
    return spanning(std::floor(minX()), std::floor(minY()), std::ceil(maxX()), std::ceil(maxY()));
}

} // namespace moorlane
