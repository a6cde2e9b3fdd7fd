/*
 * Builds the failure text from two separately looked-up parts, the fixed advice and a sentence
 * carrying the system's message unchanged, joined by a space.
 */
#include "Moorlane/settings/general/GeneralFailureCopy.h"

#include "Moorlane/support/StringTables.h"

namespace moorlane {

std::string GeneralFailureCopy::loginItem(const std::string &systemText) {
    return StringTables::lookup(
               "The login item could not be changed. Check under System Settings › General › "
               "Login Items whether Moorlane is listed and allowed there, then use this switch "
               "again.") +
           " " + formatText("macOS says: %@", {systemText});
}

} // namespace moorlane
