// Reading and driving other applications through their Accessibility elements: an
// application's menu bar and windows, each element's attributes, and actions such as a press.
//
//     AXElement app = ax.application(42);
//     ax.setMessagingTimeout(app, 0.02);              // a slow application costs at most this
//     auto bar = ax.copyAttribute(app, "AXMenuBar");  // an AXValue or an AXError
//     ax.performAction(item, "AXPress");
//     ax.setAttribute(window, "AXPosition", AXValue(Point{40, 60}));
//     auto pid = ax.processIdentifier(window);        // an int32_t or an AXError
//
//     auto observer = ax.observe(42, callback);       // an AXObserver or an AXError
//     ax.addNotification(observer, app, "AXWindowCreated", context);
//     ax.scheduleObserver(observer);                   // callbacks on the main loop from now
//     ax.removeObserver(observer);                     // none after this
//
// Every call may block (the other application answers), so callers read off the main thread
// with a messaging time-out. Failures are values: the error numbers callers quote come from
// axErrorNumber. Safe on any thread.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Url.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace moorlane::platform {

enum class AXError {
    success,
    failure,
    illegalArgument,
    invalidUIElement,
    cannotComplete,
    attributeUnsupported,
    actionUnsupported,
    noValue,
    apiDisabled,
    notificationAlreadyRegistered
};

// The number callers quote for the error (0 for success, -25200 for a failure, ...).
int axErrorNumber(AXError error);

// An element of another application: its process and a number the system gives it (0 is the
// application itself). Two handles of one element are equal.
struct AXElement {
    std::int32_t pid = 0;
    std::uint64_t id = 0;
    bool operator==(const AXElement &) const = default;
};

// An attribute's value; a URL attribute ("AXURL") is a Url, a position ("AXPosition") a Point
// and a size ("AXSize") a Size, both in list space (origin top left, y down).
using AXValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, AXElement,
                             std::vector<AXElement>, Url, Point, Size>;

// The process number of the system-wide element, which belongs to no application.
inline constexpr std::int32_t axSystemWidePID = -1;

// An observer of one application's notifications.
struct AXObserver {
    std::int32_t pid = 0;
    std::uint64_t id = 0;
    bool operator==(const AXObserver &) const = default;
};

// Called on the main loop for each notification an observer registered for: the element the
// notification is about, its name, and the context given with the registration.
using AXObserverCallback = std::function<void(const AXObserver &observer, const AXElement &element,
                                              std::string_view notification, void *context)>;

class AXClient {
  public:
    virtual ~AXClient() = default;
    virtual AXElement application(std::int32_t pid) = 0;
    virtual std::variant<AXValue, AXError> copyAttribute(const AXElement &element,
                                                         std::string_view name) = 0;
    virtual AXError performAction(const AXElement &element, std::string_view action) = 0;
    // Bounds each later call on the element's application; 0 restores the system's default.
    virtual AXError setMessagingTimeout(const AXElement &element, double seconds) = 0;
    // The system as a whole: its "AXFocusedApplication"; a messaging time-out set on it bounds
    // every element without one of its own.
    virtual AXElement systemWide() { return AXElement{axSystemWidePID, 0}; }
    virtual AXError setAttribute(const AXElement &element, std::string_view name,
                                 const AXValue &value) = 0;
    // The process the element belongs to; invalidUIElement once the element is gone.
    virtual std::variant<std::int32_t, AXError> processIdentifier(const AXElement &element) {
        return element.pid;
    }

    // A new observer of the process's notifications; nothing is delivered until it is scheduled.
    virtual std::variant<AXObserver, AXError> observe(std::int32_t pid,
                                                      AXObserverCallback callback) = 0;
    // Registers the notification on the element (an application element hears it for all of
    // its elements); notificationAlreadyRegistered when it is registered already.
    virtual AXError addNotification(const AXObserver &observer, const AXElement &element,
                                    std::string_view notification, void *context) = 0;
    // Delivery on the main loop begins.
    virtual void scheduleObserver(const AXObserver &observer) = 0;
    // Delivery ends, also of notifications already on their way, and the observer is released.
    virtual void removeObserver(const AXObserver &observer) = 0;
};

} // namespace moorlane::platform
