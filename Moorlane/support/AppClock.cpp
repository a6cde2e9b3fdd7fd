/*
 * Reads the current platform's monotonic clock, so only differences between readings carry
 * meaning.
 */
#include "Moorlane/support/AppClock.h"

#include "platform/Platform.h"
#include "platform/runtime/Clock.h"

namespace moorlane {

double AppClock::now() { return platform::Platform::current().clock->monotonic(); }

} // namespace moorlane
