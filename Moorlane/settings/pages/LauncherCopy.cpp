#include "Moorlane/settings/pages/LauncherCopy.h"

#include "Moorlane/settings/pages/WindowSwitcherCopy.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "Moorlane/support/StringTables.h"

namespace moorlane {

std::string LauncherCopy::inactivity(const WindowShortcutInactiveReason &reason) {
    constexpr const char *disabled = "Global shortcuts are disabled in this test copy.";
    switch (reason.kind) {
    case WindowShortcutInactiveReason::Kind::conflict:
        if (reason.conflict) {
            return WindowSwitcherCopy::conflict(*reason.conflict);
        }
        break;
    case WindowShortcutInactiveReason::Kind::capability:
        if (reason.availability) {
            if (auto text = AvailabilityRow::reasonText(*reason.availability)) {
                return *text;
            }
        }
        return StringTables::lookup(disabled);
    case WindowShortcutInactiveReason::Kind::registrationDisabled:
        // Only a process that may register no global shortcut at all (a hosted test run) gets
        // here; to the user that is the same as a session in which nothing can be registered.
    case WindowShortcutInactiveReason::Kind::notRunning:
        break;
    }
    return StringTables::lookup("The launcher is unavailable while this session is inactive.");
}

} // namespace moorlane
