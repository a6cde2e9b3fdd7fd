/*
 * Builds the error's text once at construction, so what() only hands out a stored string.
 */
#include "core/model/TabError.h"

#include <string_view>

namespace moorlane {

TabError::TabError(Kind kind, std::string path, std::int64_t limit, std::int64_t actual)
    : kind_(kind), path_(std::move(path)), limit_(limit), actual_(actual) {
    // Uses path_ because the parameter has been moved from. Example: "capacityExceeded at items: 9
    // where at most 8 fit".
    description_ = std::string(rawValue(kind));
    if (kind == Kind::invalidStructure) {
        description_ += " at " + path_;
    } else if (kind == Kind::capacityExceeded) {
        description_ += " at " + path_ + ": " + std::to_string(actual_) + " where at most " +
                        std::to_string(limit_) + " fit";
    }
}

bool TabError::isFullList() const {
    // The leading dot keeps a name such as "myitems" from matching.
    static constexpr std::string_view suffix = ".items";
    return kind_ == Kind::capacityExceeded &&
           (path_ == "items" || std::string_view(path_).ends_with(suffix));
}

} // namespace moorlane
