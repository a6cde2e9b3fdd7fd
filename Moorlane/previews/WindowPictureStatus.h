// Whether the window pictures of the hover previews are paused, for the windows settings page,
// and what its "Try again" button runs.
//
//     auto watching = WindowPictureStatus::shared().isPaused.onChange([](bool paused) { ... });
//     WindowPictureStatus::shared().retry();
//
// One instance for the whole run. Main thread only.
#pragma once

#include "platform/runtime/Published.h"

#include <functional>

namespace moorlane {

class WindowPictureStatus {
  public:
    static WindowPictureStatus &shared();

    // Pictures are possible in principle, but the in-process source stopped asking for them.
    platform::Published<bool> isPaused{false};
    // Does nothing until the windows feature starts.
    std::function<void()> retry = [] {};
};

} // namespace moorlane
