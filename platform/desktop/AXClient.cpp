/*
 * Turns each AXError into the negative number that callers quote, with success as 0.
 */
#include "platform/desktop/AXClient.h"

namespace moorlane::platform {

int axErrorNumber(AXError error) {
    switch (error) {
    case AXError::success:
        return 0;
    case AXError::failure:
        return -25200;
    case AXError::illegalArgument:
        return -25201;
    case AXError::invalidUIElement:
        return -25202;
    case AXError::cannotComplete:
        return -25204;
    case AXError::attributeUnsupported:
        return -25205;
    case AXError::actionUnsupported:
        return -25206;
    case AXError::notificationAlreadyRegistered:
        return -25209;
    case AXError::apiDisabled:
        return -25211;
    case AXError::noValue:
        return -25212;
    }
    // Reached only by a value outside the enumeration, such as one made by a cast, which then
    // counts as a general failure.
    return -25200;
}

} // namespace moorlane::platform
