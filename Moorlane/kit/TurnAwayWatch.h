// Ends a mode of the docks (keyboard navigation, edit mode) when the user turns to something
// else: another application becoming active, a mouse press outside this application, or a press
// in one of its windows that the mode does not keep.
//
//     watch.start([](const platform::Event &press) { return press.window == panel; },
//                 [weak] { if (auto self = weak.lock()) self->end(); });
//     watch.stop();
//
// Main thread only.
#pragma once

#include "platform/input/EventMonitors.h"
#include "platform/runtime/Subscription.h"

#include <functional>
#include <optional>

namespace moorlane {

class TurnAwayWatch {
  public:
    // Replaces any earlier watch. `keeps` sees the presses in this application's windows;
    // `end` runs for every turn away.
    void start(std::function<bool(const platform::Event &press)> keeps, std::function<void()> end);
    void stop();

  private:
    platform::Subscription activation_;
    std::optional<platform::Monitor> localPresses_;
    std::optional<platform::Monitor> globalPresses_;
};

} // namespace moorlane
