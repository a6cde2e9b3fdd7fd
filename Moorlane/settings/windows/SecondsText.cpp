/*
 * Rounds to at most two fraction digits and always keeps one, so 2 gives "2.0 s".
 */
#include "Moorlane/settings/windows/SecondsText.h"

#include "Moorlane/support/StringTables.h"

namespace moorlane {

std::string secondsText(double seconds) {
    return formatText("%@ s", {StringTables::decimal(seconds, 1, 2, StringTables::language())});
}

} // namespace moorlane
