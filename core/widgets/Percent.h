// The one rule by which the information tiles make a whole percentage of a double: limited to
// 0 to 100 while still a double (so huge and infinite values give 100, and the conversion is
// always in range), then rounded half away from zero. NaN gives 0.
//
//     wholePercent(49.5);   // 50
//     wholePercent(1e300);  // 100
#pragma once

#include <cstdint>

namespace moorlane {

std::int64_t wholePercent(double percent);

} // namespace moorlane
