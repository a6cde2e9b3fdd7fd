// Points, sizes and rectangles in points, with y pointing up: a rectangle's
// origin is its bottom-left corner when its size is positive.
//
//     Rect frame{{10, 20}, {100, 50}};
//     frame.maxX();                       // 110
//     frame.contains(Point{110, 20});     // false: the maximum edges lie outside
//     frame.insetBy(5, 5).integral();
//
// A negative width or height extends the rectangle to the left or downward:
// every member reads such a rectangle as its standardized form, which has the
// same extent and a non-negative size. Containment is half-open, [minX, maxX)
// by [minY, maxY), so rectangles that tile a plane share no point, and two
// rectangles intersect exactly when some point lies in both.
#pragma once

namespace moorlane {

struct Point {
    double x = 0;
    double y = 0;

    friend constexpr bool operator==(const Point &, const Point &) = default;
};

struct Size {
    double width = 0;
    double height = 0;

    friend constexpr bool operator==(const Size &, const Size &) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr double minX() const { return lower(origin.x, origin.x + size.width); }
    constexpr double maxX() const { return upper(origin.x, origin.x + size.width); }
    constexpr double midX() const { return origin.x + size.width / 2; }
    constexpr double minY() const { return lower(origin.y, origin.y + size.height); }
    constexpr double maxY() const { return upper(origin.y, origin.y + size.height); }
    constexpr double midY() const { return origin.y + size.height / 2; }
    constexpr double width() const { return size.width < 0 ? -size.width : size.width; }
    constexpr double height() const { return size.height < 0 ? -size.height : size.height; }

    // The same extent with the origin at the minima and a non-negative size.
    constexpr Rect standardized() const {
        return {{minX(), minY()}, {maxX() - minX(), maxY() - minY()}};
    }

    // True when the rectangle holds no point: its width or height is zero
    // (or not a number). Negative sizes count by magnitude.
    constexpr bool isEmpty() const { return !(width() > 0 && height() > 0); }

    // Minimum edges are inside, maximum edges outside.
    constexpr bool contains(Point point) const {
        return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
    }

    // True when other's extent lies within this one's; edges may coincide.
    bool contains(const Rect &other) const;

    // True when the two share a region of positive area. Rectangles that only
    // touch along an edge or at a corner do not intersect, and an empty
    // rectangle intersects nothing.
    bool intersects(const Rect &other) const;

    // The standardized common region; Rect{} (zero origin, zero size) when the
    // two do not intersect.
    Rect intersection(const Rect &other) const;

    // The smallest standardized rectangle covering both extents. An empty
    // rectangle counts by its position, as its extent is still a place.
    Rect unionWith(const Rect &other) const;

    // Standardized, then each side moved inward by dx (left and right) and dy
    // (bottom and top); negative values grow it. Where the insets exceed the
    // size, that dimension collapses to zero at its middle.
    Rect insetBy(double dx, double dy) const;

    // The same size with the origin moved.
    constexpr Rect offsetBy(double dx, double dy) const {
        return {{origin.x + dx, origin.y + dy}, size};
    }

    // The smallest rectangle with whole-number edges covering this one: the
    // minima rounded down, the maxima rounded up.
    Rect integral() const;

    // The same rectangle in the other of the two vertical spaces of a display
    // arrangement (origin bottom left with y up, origin top left with y down)
    // whose reference height is `spaceHeight`, the main display's height:
    // (minX, spaceHeight - maxY, width, height). It is its own inverse.
    constexpr Rect flippedIn(double spaceHeight) const {
        return {{minX(), spaceHeight - maxY()}, {width(), height()}};
    }

    // Whether minX, minY, width and height each differ from other's by at most
    // `tolerance`, bounds included; a measure that is not a number never matches.
    bool matches(const Rect &other, double tolerance) const;

    friend constexpr bool operator==(const Rect &, const Rect &) = default;

  private:
    static constexpr double lower(double a, double b) { return b < a ? b : a; }
    static constexpr double upper(double a, double b) { return a < b ? b : a; }
};

} // namespace moorlane
