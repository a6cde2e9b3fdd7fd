/*
 * Reduces a snapshot of the docks, panels, settings and system state to the conditions from which
 * polling is planned. The computation reads only the facts it is handed, so the same facts with
 * the same environment answers give the same conditions. Questions about "any" dock or panel are
 * false when there are none.
 */
#include "Moorlane/manager/PollConditions.h"

#include <algorithm>

namespace moorlane {

// A label that is merely flashing does not count, because it can show without the pointer being
// there; an expanded panel or a pointer inside counts regardless of the label.
bool PollConditions::countsAsHovered(const Panel &panel) {
    return panel.pointerInside || panel.expanded ||
           (panel.hoverLabelVisible && !panel.hoverLabelFlashing);
}

bool PollConditions::overlapFadingWanted(const DockSettings &settings, bool reduceTransparency,
                                         bool increaseContrast) {
    // Either accessibility setting rules fading out for all docks, whatever their appearance asks
    // for.
    if (reduceTransparency || increaseContrast) {
        return false;
    }
    return std::any_of(settings.docks.begin(), settings.docks.end(), [&](const DockConfig &dock) {
        // The effective appearance is asked for, not the dock's own record, so the settings have
        // the final word on what applies to it.
        return settings.effectiveAppearance(dock.id).fadeWhenOverlapped;
    });
}

PollPlan::Conditions PollConditions::compute(const Facts &facts) {
    const auto &panels = facts.panels;
    const auto &docks = facts.settings.docks;
    PollPlan::Conditions c;
    c.configurationBackupsWanted = facts.configurationBackupsWanted;
    c.windowPresenceWanted = facts.windowPresenceWanted;
    c.windowOverlapWanted =
        overlapFadingWanted(facts.settings, facts.reduceTransparency, facts.increaseContrast);
    c.anyDockOnScreen =
        std::any_of(panels.begin(), panels.end(), [](const Panel &panel) { return !panel.parked; });
    c.anyDockSuppressedByFullScreen = facts.anyDockSuppressedByFullScreen;
    c.anyDockSuppressedBySystemDock = facts.anyDockSuppressedBySystemDock;
    c.anyDockHovered = std::any_of(panels.begin(), panels.end(), countsAsHovered);
    // Both properties must belong to the same panel: a parked one with a trash tile beside an
    // unparked one without gives false.
    c.anyTrashTileOnScreen = std::any_of(panels.begin(), panels.end(), [](const Panel &panel) {
        return !panel.parked && panel.showsTrashTile;
    });
    c.trashAvailable = facts.environment.usable(Capability::trash).isAvailable();
    // One dock showing badges is enough, but only while the capability is usable; otherwise the
    // docks are not examined.
    c.badgesWanted = facts.environment.usable(Capability::badges).isAvailable() &&
                     std::any_of(docks.begin(), docks.end(), [&](const DockConfig &dock) {
                         return facts.settings.effectiveAppearance(dock.id).showBadges;
                     });
    c.avoidSystemDock = facts.settings.avoidSystemDock;
    c.systemDockHiddenByUs = facts.systemDockHiddenByUs;
    // Displays that are still being set up count as asleep.
    c.screensAwake = facts.screensAwake && facts.displayLifecycleReady;
    c.sessionActive = facts.sessionActive;
    c.pointerPushingAtEdgeSince = facts.pointerPushingSince;
    // The fallback is wanted only when the observer is missing, the user wants windows kept clear
    // and the capability is available; if one of these fails, it is off.
    c.avoiderFallbackWanted =
        facts.avoiderObserverMissing && facts.settings.keepWindowsClear &&
        facts.environment.availability(Capability::windowAvoidance).isAvailable();
    return c;
}

} // namespace moorlane
