// The pauses before a lost file watch is made again, for every caller that renews one (the
// settings folder's, the simulated desktop's description):
//
//     const double pause = watchRenewalDelays[std::min(losses, watchRenewalDelays.size() - 1)];
//
// One more for each loss in a row, the last one repeating: short enough that a folder made again
// is soon followed, growing so that one that cannot be watched costs no busy loop.
#pragma once

#include <array>

namespace moorlane::platform {

inline constexpr std::array<double, 4> watchRenewalDelays = {0.05, 0.25, 1, 4};

} // namespace moorlane::platform
