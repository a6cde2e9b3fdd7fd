/*
 * Words a dock's appearance state and finds the override record that decides it: callers read a
 * null record, or an absent field in one, as following the default.
 */
#include "Moorlane/settings/model/AppearanceField.h"

#include "Moorlane/support/StringTables.h"

#include <algorithm>

namespace moorlane {

std::string DockAppearanceCopy::state(bool inherited, const std::string &value) {
    return formatText(inherited ? "As Default (%@)" : "Own value: %@", {value});
}

std::string DockAppearanceCopy::announcement(const std::string &title, bool inherited) {
    return formatText(inherited ? "%@: As Default" : "%@: Own value", {title});
}

const DockAppearanceOverrides *appearanceOverrides(const DockSettings &settings,
                                                   const Uuid &dockID) {
    const auto found =
        std::find_if(settings.docks.begin(), settings.docks.end(),
                     [&dockID](const DockConfig &dock) { return dock.id == dockID; });
    if (found == settings.docks.end() || !found->appearanceOverrides) {
        return nullptr;
    }
    // Points into the caller's settings, so it must not be kept once their docks change or the
    // settings are gone.
    return &*found->appearanceOverrides;
}

} // namespace moorlane
