// What the application tells assistive technologies about itself: announcements spoken by
// VoiceOver (that the docks were hidden, that a tile moved), and notices about its own elements
// (a bar's tiles changed, a tile's status changed, the keyboard focus moved to a tile).
//
//     platform.accessibility->announce("Docks hidden", AnnouncementPriority::high);
//     platform.accessibility->post(tileElement, AccessibleNotification::valueChanged);
//
// The user's display options are read at each question: a change counts from the next call on,
// and is announced as SystemEvent::accessibilityDisplayOptionsChanged.
//
// Main thread only.
#pragma once

#include "platform/access/AccessibleElement.h"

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
    // The element is read during the call only: a listener that keeps anything keeps a copy.
    virtual void post(AccessibleElement &element, AccessibleNotification notification) = 0;
    // Whether a screen reader speaks for the user now. Linux offers no such fact to read here:
    // false unless a platform knows better.
    virtual bool voiceOverRunning() const { return false; }

    // The display options. Linux offers no source for them: false unless a platform knows
    // better (the simulation is told by its tests).
    virtual bool reduceMotion() const { return false; }
    virtual bool increaseContrast() const { return false; }
    virtual bool reduceTransparency() const { return false; }
    virtual bool differentiateWithoutColor() const { return false; }
};

} // namespace moorlane::platform
