/*
 * Picks the one text that explains why a dock's window filters have no effect, testing the dock's
 * own setup before what the environment offers. The order matters when several causes hold: a
 * disconnected dock with running apps off reports the running apps.
 */
#include "Moorlane/settings/windows/DockWindowFilterCopy.h"

#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "Moorlane/support/StringTables.h"
#include "core/environment/Capability.h"

namespace moorlane {

std::optional<std::string> DockWindowFilterCopy::reason(const DockSettings &settings,
                                                        const DockConfig &dock,
                                                        const RuntimeEnvironment &environment,
                                                        bool connected) {
    // Tested first, since for a mirroring dock the later causes do not matter.
    if (dock.mirrorsSystemDock == true) {
        return StringTables::lookup(
            "These filters apply to Moorlane running apps, not the macOS Dock mirror.");
    }
    if (!WindowCatalogFeature::showsRunningApps(settings, dock.id)) {
        return StringTables::lookup(
            "Running apps are turned off for this tab. The saved filters are retained.");
    }
    if (!connected) {
        return StringTables::lookup("This dock is disconnected. The saved filters are retained.");
    }
    const Availability presence = environment.availability(Capability::windowPresence);
    if (presence.isAvailable()) {
        return std::nullopt;
    }
    // The availability's own reason is preferred; the general sentence stands in when it gives
    // none.
    return AvailabilityRow::reasonText(presence).value_or(
        StringTables::lookup("Window metadata is unavailable."));
}

} // namespace moorlane
