/*
 * Turns an entry's kind into a looked-up label; app breaks out to the final return, which serves
 * as the default.
 */
#include "Moorlane/launcher/LauncherEntry.h"

#include "Moorlane/support/StringTables.h"

namespace moorlane {

std::string LauncherEntry::subtitle() const {
    switch (kind) {
    case Kind::dock:
        return StringTables::lookup("In the dock");
    case Kind::preset:
        return StringTables::lookup("Preset");
    case Kind::app:
        break;
    }
    return StringTables::lookup("App");
}

} // namespace moorlane
