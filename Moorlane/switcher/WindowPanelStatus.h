// What the window switcher's panel says about its snapshot: the status line, the text in place of
// an empty table, and the guidance shown while the Accessibility permission is missing.
//
//     WindowPanelStatus::line(&snapshot, false);  // "Snapshot · Captured over 0.5 seconds · 12
//     windows" WindowPanelStatus::emptyText(WindowPanelEmptyState::noMatches);  // "No matching
//     windows."
//
// Every text is looked up in the text bundle. Main thread.
#pragma once

#include "core/environment/Availability.h"

#include <cstddef>
#include <string>

namespace moorlane {

struct PanelCatalogSnapshot;

// In this order; `hasRows` is the only state with something in the table.
enum class WindowPanelEmptyState { noWindows, noMatches, listUnavailable, reading, hasRows };

namespace WindowPanelStatus {

// Whether the window list waits for the Accessibility permission.
bool needsAccessibility(const Availability &availability);
// `shownRows` counts the rows left after the search.
WindowPanelEmptyState emptyState(bool canOpen, const Availability &availability,
                                 const PanelCatalogSnapshot *snapshot, std::size_t shownRows);
// The parts joined by " · "; `filterDisplayMissing` when the panel's filter names a display that
// is not connected.
std::string line(const PanelCatalogSnapshot *snapshot, bool filterDisplayMissing);
// The text for every state but a missing permission; empty for `hasRows`.
std::string emptyText(WindowPanelEmptyState state);
// The Accessibility permission's name as this system's version calls it.
std::string permissionName();
// Why nothing was read: the guidance's first sentence, also what is announced.
std::string needsPermissionText();
// needsPermissionText and the numbered steps to grant the permission.
std::string guidance();

} // namespace WindowPanelStatus

} // namespace moorlane
