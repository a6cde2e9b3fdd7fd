// The general page's failure texts.
//
//     GeneralFailureCopy::loginItem("Permission denied");   // the long explanation, then
//                                                           // "macOS says: Permission denied"
#pragma once

#include <string>

namespace moorlane {

struct GeneralFailureCopy {
    // What to do when the login item could not be changed, with the system's own words.
    static std::string loginItem(const std::string &systemText);
};

} // namespace moorlane
