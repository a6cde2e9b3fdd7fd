/*
 * Derives the panel's texts and its empty-table state from the availability, the snapshot and the
 * number of rows shown. The functions keep no state, so the same input gives the same answer as
 * long as the language and text bundle stay the same. emptyState() picks a state that emptyText()
 * puts into words, while a missing Accessibility permission has its own path through
 * needsAccessibility() and guidance(). A null snapshot is accepted and means that nothing has been
 * read yet.
 */
#include "Moorlane/switcher/WindowPanelStatus.h"

#include "Moorlane/support/PermissionNames.h"
#include "Moorlane/support/StringTables.h"
#include "core/windows/PanelCatalogSnapshot.h"

#include <array>
#include <cmath>
#include <vector>

namespace moorlane {

// The kind is tested first, so the permission is compared only when one is being waited for.
bool WindowPanelStatus::needsAccessibility(const Availability &availability) {
    return availability.kind() == Availability::Kind::needsPermission &&
           availability.permission() == Permission::accessibility;
}

WindowPanelEmptyState WindowPanelStatus::emptyState(bool canOpen, const Availability &availability,
                                                    const PanelCatalogSnapshot *snapshot,
                                                    std::size_t shownRows) {
    // Comes before any look at the snapshot, so rows left from an earlier reading do not hide that
    // the list is unavailable now.
    if (!canOpen || !availability.isAvailable()) {
        return WindowPanelEmptyState::listUnavailable;
    }
    if (!snapshot) {
        return WindowPanelEmptyState::noWindows;
    }
    if (shownRows > 0) {
        return WindowPanelEmptyState::hasRows;
    }
    // The snapshot has rows but the search left none. This also holds while reading goes on, so
    // "reading" is reported only as long as no row has arrived.
    if (!snapshot->rows.empty()) {
        return WindowPanelEmptyState::noMatches;
    }
    if (!snapshot->endedAt) {
        return WindowPanelEmptyState::reading;
    }
    // An incomplete snapshot without rows does not prove that there are no windows, so it must not
    // end in noWindows.
    if (snapshot->status != CatalogSourceStatus::complete) {
        return WindowPanelEmptyState::listUnavailable;
    }
    return WindowPanelEmptyState::noWindows;
}

std::string WindowPanelStatus::line(const PanelCatalogSnapshot *snapshot,
                                    bool filterDisplayMissing) {
    std::vector<std::string> parts{StringTables::lookup("Snapshot")};
    if (snapshot) {
        const double started = snapshot->startedAt;
        if (!snapshot->endedAt) {
            // The duration is left out when either time is not finite or the end lies before the
            // start. A start of 10.0 and an end of 10.5 give 0.5 seconds.
            parts.push_back(StringTables::lookup("Reading windows…"));
        } else if (const double ended = *snapshot->endedAt;
                   std::isfinite(started) && std::isfinite(ended) && ended >= started) {
            parts.push_back(formatText(
                "Captured over %@ seconds",
                {StringTables::decimal(ended - started, 1, 1, StringTables::language())}));
        }
        // Counts the whole snapshot, not the rows left after the search, so the number stays the
        // same while the user types.
        parts.push_back(formatText("%d windows", {snapshot->rows.size()}));
        if (snapshot->status != CatalogSourceStatus::complete) {
            parts.push_back(StringTables::lookup("Some windows could not be read."));
        }
        if (snapshot->unknownLocationCount >= 1) {
            parts.push_back(formatText("%d windows have unknown location",
                                       {static_cast<long long>(snapshot->unknownLocationCount)}));
        }
    }
    if (filterDisplayMissing) {
        parts.push_back(StringTables::lookup(
            "The filter display is unavailable. The saved choice is retained."));
    }
    std::string joined;
    for (const std::string &part : parts) {
        // The separator goes before each part but the first, so a lone "Snapshot" carries none.
        joined += joined.empty() ? part : " · " + part;
    }
    return joined;
}

std::string WindowPanelStatus::emptyText(WindowPanelEmptyState state) {
    switch (state) {
    case WindowPanelEmptyState::noWindows:
        return StringTables::lookup("No windows in this snapshot.");
    case WindowPanelEmptyState::noMatches:
        return StringTables::lookup("No matching windows.");
    case WindowPanelEmptyState::listUnavailable:
        return StringTables::lookup("The window list is unavailable.");
    case WindowPanelEmptyState::reading:
        return StringTables::lookup("Reading windows…");
    case WindowPanelEmptyState::hasRows:
        break;
    }
    return {};
}

std::string WindowPanelStatus::permissionName() {
    return PermissionNames::title(Permission::accessibility);
}

std::string WindowPanelStatus::needsPermissionText() {
    return formatText("Window switcher needs %@. No windows have been read.", {permissionName()});
}

std::string WindowPanelStatus::guidance() {
    // The steps come with the product named as the bundle names itself.
    const std::array<std::string, 3> steps = PermissionNames::steps(Permission::accessibility);
    // Takes the first two permission steps and puts its own third in place of the last one,
    // because the user has to come back to the switcher afterwards.
    const std::string numbered[] = {
        steps[0], steps[1],
        StringTables::lookup("Grant the permission, then open the window switcher again.")};
    std::string text = needsPermissionText();
    int number = 1;
    for (const std::string &step : numbered) {
        // A blank line precedes each step, so the text reads as the opening sentence followed by
        // paragraphs starting "1. ", "2. " and "3. ".
        text += "\n\n" + std::to_string(number++) + ". " + step;
    }
    return text;
}

} // namespace moorlane
