// An affine transform of the plane: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
//
//     canvas.concat(Transform::translation(8, 8).concatenating(Transform::scaling(0.5, 0.5)));
//
// `first.concatenating(second)` applies `first`, then `second`.
#pragma once

#include "foundation/Geometry.h"

#include <cmath>

namespace moorlane::platform {

struct Transform {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    static constexpr Transform translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    static constexpr Transform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Counter-clockwise in a space with y up.
    static Transform rotation(double radians) {
        const double cosine = std::cos(radians);
        const double sine = std::sin(radians);
        return {cosine, sine, -sine, cosine, 0, 0};
    }

    constexpr Transform concatenating(const Transform &then) const {
        return {a * then.a + b * then.c,
                a * then.b + b * then.d,
                c * then.a + d * then.c,
                c * then.b + d * then.d,
                tx * then.a + ty * then.c + then.tx,
                tx * then.b + ty * then.d + then.ty};
    }

    constexpr Point apply(Point p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }

    friend constexpr bool operator==(const Transform &, const Transform &) = default;
};

} // namespace moorlane::platform
