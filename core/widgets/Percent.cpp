/*
 * Turns a double into a whole percentage, answering NaN before the clamp, which lets it through.
 */
#include "core/widgets/Percent.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

std::int64_t wholePercent(double percent) {
    if (std::isnan(percent)) {
        return 0;
    }
    return static_cast<std::int64_t>(std::round(std::clamp(percent, 0.0, 100.0)));
}

} // namespace moorlane
