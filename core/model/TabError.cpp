#include "core/model/TabError.h"

namespace moorlane {

TabError::TabError(Kind kind, std::string path, std::int64_t limit, std::int64_t actual)
    : kind_(kind), path_(std::move(path)), limit_(limit), actual_(actual) {
    description_ = std::string(rawValue(kind));
    if (kind == Kind::invalidStructure) {
        description_ += " at " + path_;
    } else if (kind == Kind::capacityExceeded) {
        description_ += " at " + path_ + ": " + std::to_string(actual_) + " where at most " +
                        std::to_string(limit_) + " fit";
    }
}

} // namespace moorlane
