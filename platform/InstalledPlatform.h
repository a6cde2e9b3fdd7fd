// The installed platform record, or nullptr while none is: for callers that have a sound answer
// without one (a display option that is off), where Platform::current() would throw.
//
//     const platform::Platform *live = platform::installedPlatform();
//     return live && live->accessibility && live->accessibility->reduceMotion();
#pragma once

namespace moorlane::platform {

struct Platform;

Platform *installedPlatform();

} // namespace moorlane::platform
