// Shows points and rectangles in test failures as their numbers instead of their bytes.
#pragma once

#include "foundation/Geometry.h"

#include <ostream>

namespace moorlane {

inline void PrintTo(const Point &p, std::ostream *os) { *os << "(" << p.x << ", " << p.y << ")"; }

inline void PrintTo(const Rect &r, std::ostream *os) {
    *os << "{{" << r.origin.x << ", " << r.origin.y << "}, {" << r.size.width << ", "
        << r.size.height << "}}";
}

} // namespace moorlane
