// What the application tells assistive technologies about itself: announcements spoken by
// VoiceOver (that the docks were hidden, that a tile moved).
//
//     platform.accessibility->announce("Docks hidden", AnnouncementPriority::high);
//
// Main thread only.
#pragma once

#include <string>

namespace moorlane::platform {

struct AnnouncementPriority {
    static constexpr int low = 10;
    static constexpr int medium = 50;
    // Interrupts what is being spoken.
    static constexpr int high = 90;
};

class Accessibility {
  public:
    virtual ~Accessibility() = default;

    virtual void announce(const std::string &text, int priority) = 0;
};

} // namespace moorlane::platform
