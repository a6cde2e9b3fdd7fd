// The application's side of rating requests: the review prompt's state kept in the per-machine
// state, every launch recorded as a day of use, and the moment to ask decided after a settings
// change has succeeded.
//
//     ReviewRequests::recordUse();                      // once per launch, in every build
//     if (ReviewRequests::takeMoment(sandboxed)) ...    // true at most once per version
//
// Days are those of the user's time zone. Only the sandboxed build asks, and only while the
// per-machine state persists (never in a control call). Main thread.
#pragma once

#include "core/plans/ReviewPrompt.h"

#include <cstdint>
#include <functional>
#include <string>

namespace moorlane {

class ReviewRequests {
  public:
    ReviewRequests() = delete;

    // The four per-machine keys; a count that is missing or not a decimal integer reads as 0.
    static ReviewPrompt::State load();
    // The bundle's "CFBundleShortVersionString" when it is a text, else empty.
    static std::string version();
    // True when the rating request is to be shown now; then the version is recorded as asked.
    static bool takeMoment(bool sandboxed);
    // Records today as a day of use.
    static void recordUse();

    // Seconds east of UTC of the user's time zone at an instant; tests replace it.
    static std::function<std::int64_t(double unixSeconds)> &localOffset();
};

} // namespace moorlane
