// One input event as the application sees it: a press, release or drag of a mouse button, a
// pointer move, the pointer entering or leaving a tracking area, a key, a change of the held
// modifiers or a scroll. Monitors, views and the input driver pass these by value.
//
//     if (event.type == EventType::keyDown && event.keyCode == KeyCode::escape) ...
//     const bool outside = event.window != panel.get();   // nullptr: another application
//     monitors.addLocal(EventMask::of(EventType::leftDown) | EventType::keyDown, handler);
//
// Locations are in screen space and in the window's content coordinates (y up from its bottom
// left); timestamps are the uptime in seconds.
#pragma once

#include "foundation/Geometry.h"
#include "platform/input/KeyCodes.h"

#include <cstdint>
#include <string>

namespace moorlane::platform {

class Window;

enum class EventType : std::uint8_t {
    leftDown,
    leftDragged,
    leftUp,
    rightDown,
    rightUp,
    otherDown,
    otherUp,
    mouseMoved,
    mouseEntered,
    mouseExited,
    keyDown,
    flagsChanged,
    scroll,
};

enum class ScrollPhase : std::uint8_t { none, began, changed, ended, cancelled, mayBegin };

// A set of event types, for monitors; combined with "|".
class EventMask {
  public:
    constexpr EventMask() = default;
    constexpr EventMask(EventType type) : bits_(bit(type)) {}
    static constexpr EventMask of(EventType type) { return EventMask(type); }
    static constexpr EventMask all() {
        EventMask mask;
        mask.bits_ = ~std::uint32_t{0};
        return mask;
    }

    constexpr bool contains(EventType type) const { return (bits_ & bit(type)) != 0; }
    constexpr EventMask operator|(EventMask other) const {
        EventMask mask;
        mask.bits_ = bits_ | other.bits_;
        return mask;
    }
    constexpr bool operator==(const EventMask &) const = default;

  private:
    static constexpr std::uint32_t bit(EventType type) {
        return std::uint32_t{1} << static_cast<unsigned>(type);
    }
    std::uint32_t bits_ = 0;
};

constexpr EventMask operator|(EventType a, EventType b) { return EventMask(a) | EventMask(b); }

struct Event {
    EventType type = EventType::mouseMoved;
    // In the content coordinates of `window`; equal to screenLocation without a window.
    Point locationInWindow{};
    Point screenLocation{};
    // The application's window the event goes to; nullptr: another application (the desktop).
    Window *window = nullptr;
    ModifierFlags modifiers{};
    int clickCount = 0;
    // Uptime seconds.
    double timestamp = 0;
    // Mouse buttons: 0 primary, 1 secondary, 2 and up the others.
    int buttonNumber = 0;
    std::uint16_t keyCode = 0;
    // A key-down sent again while the key is held.
    bool isRepeat = false;
    std::string characters{};
    std::string charactersIgnoringModifiers{};
    double scrollDX = 0;
    double scrollDY = 0;
    bool precise = false;
    // The device inverts the scrolling direction (natural scrolling).
    bool directionInverted = false;
    ScrollPhase phase = ScrollPhase::none;
    ScrollPhase momentumPhase = ScrollPhase::none;
    // For mouseEntered, mouseExited and moves reported by a tracking area: that area's ID.
    std::uint64_t trackingArea = 0;

    bool isMouseDown() const {
        return type == EventType::leftDown || type == EventType::rightDown ||
               type == EventType::otherDown;
    }
    bool operator==(const Event &) const = default;
};

} // namespace moorlane::platform
