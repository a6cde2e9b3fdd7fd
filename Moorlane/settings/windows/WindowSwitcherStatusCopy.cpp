/*
 * Turns the state of the window switcher's shortcut into the caption texts of its settings
 * section. statusLine words the outcome of saving and registering the shortcut, while inactivity
 * words why it does not work, going from the most specific explanation to a general sentence.
 */
#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/manager/ShortcutInactivity.h"
#include "Moorlane/settings/controls/UnavailableChoices.h"
#include "Moorlane/settings/pages/WindowSwitcherCopy.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/switcher/WindowSwitcher.h"
#include "core/environment/Capability.h"

namespace moorlane {

// An unassigned shortcut gives no text, so the section leaves the row out. For a failed
// registration the system's code is put into the sentence: a status of 5 ends in "(code 5)".
std::optional<std::string> WindowSwitcherCopy::statusLine(const WindowShortcutStatus &status) {
    switch (status.kind) {
    case WindowShortcutStatus::Kind::registrationFailed:
        return formatText("macOS could not register the new shortcut (code %d).",
                          {static_cast<int>(status.status)});
    case WindowShortcutStatus::Kind::unassigned:
        return std::nullopt;
    case WindowShortcutStatus::Kind::active:
        return StringTables::lookup("Active");
    case WindowShortcutStatus::Kind::savedInactive:
        return StringTables::lookup("Saved, inactive");
    case WindowShortcutStatus::Kind::storageFailed:
        return StringTables::lookup("The shortcut edit could not be saved.");
    }
    return std::nullopt;
}

std::string WindowSwitcherCopy::inactivity(const WindowShortcutInactiveReason &reason,
                                           std::optional<bool> helperLinkActive) {
    switch (reason.kind) {
    case WindowShortcutInactiveReason::Kind::conflict:
        // A conflict that carries no details falls to the general sentence at the end.
        if (reason.conflict) {
            return conflict(*reason.conflict);
        }
        break;
    case WindowShortcutInactiveReason::Kind::capability: {
        // A capability reason without an availability is treated as a missing Accessibility
        // permission.
        const Availability availability =
            reason.availability.value_or(Availability::needsPermission(Permission::accessibility));
        // value_or evaluates its argument first, so the shared HelperLink is asked even when the
        // caller passes a value.
        const bool linkActive = helperLinkActive.value_or(HelperLink::shared().isStarted());
        // Checked before the general reason text, so that an unavailable capability the helper can
        // serve names the helper as the remedy.
        if (availability.kind() == Availability::Kind::unavailable &&
            UnavailableChoices::Builder::helperServes(Capability::windowTracking, linkActive,
                                                      HelperLink::usedOperations())) {
            return StringTables::lookup("Requires the free Moorlane Helper");
        }
        if (const std::optional<std::string> text = AvailabilityRow::reasonText(availability)) {
            return *text;
        }
        return StringTables::lookup("Accessibility permission is required to switch windows.");
    }
    case WindowShortcutInactiveReason::Kind::registrationDisabled:
        // Only a process that may register no global shortcut at all (a hosted test run) gets
        // here; to the user that is the same as a session in which nothing can be registered.
    case WindowShortcutInactiveReason::Kind::notRunning:
        break;
    }
    return StringTables::lookup(
        "The window switcher is unavailable while this session is inactive.");
}

} // namespace moorlane
