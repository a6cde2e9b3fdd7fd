// Reading and driving other applications through their Accessibility elements: an
// application's menu bar and windows, each element's attributes, and actions such as a press.
//
//     AXElement app = ax.application(42);
//     ax.setMessagingTimeout(app, 0.02);              // a slow application costs at most this
//     auto bar = ax.copyAttribute(app, "AXMenuBar");  // an AXValue or an AXError
//     ax.performAction(item, "AXPress");
//
// Every call may block (the other application answers), so callers read off the main thread
// with a messaging time-out. Failures are values: the error numbers callers quote come from
// axErrorNumber. Safe on any thread.
#pragma once

#include "foundation/Url.h"

#include <cstdint>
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

// An attribute's value; a URL attribute ("AXURL") is a Url.
using AXValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, AXElement,
                             std::vector<AXElement>, Url>;

class AXClient {
  public:
    virtual ~AXClient() = default;
    virtual AXElement application(std::int32_t pid) = 0;
    virtual std::variant<AXValue, AXError> copyAttribute(const AXElement &element,
                                                         std::string_view name) = 0;
    virtual AXError performAction(const AXElement &element, std::string_view action) = 0;
    // Bounds each later call on the element's application; 0 restores the system's default.
    virtual AXError setMessagingTimeout(const AXElement &element, double seconds) = 0;
};

} // namespace moorlane::platform
