/*
 * Writes an availability as report text; each dereference relies on the factories filling the
 * optional that matches the kind.
 */
#include "core/environment/Availability.h"

namespace moorlane {

std::string Availability::code() const {
    switch (kind_) {
    case Kind::needsPermission:
        return "needs:" + std::string(rawValue(*permission_));
    case Kind::unavailable:
        return "unavailable:" + std::string(rawValue(*reason_));
    case Kind::available:
        break;
    }
    return "available";
}

} // namespace moorlane
