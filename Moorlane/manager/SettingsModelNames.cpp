/*
 * Turns a display's UUID into a name to show: one form gathers the manager's current displays and
 * the names remembered in its settings, and hands them to the other, which works from its
 * arguments alone.
 */
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/support/StringTables.h"

namespace moorlane {

std::string SettingsModel::displayName(std::string_view uuid) const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    // Both sources of names belong to the manager, so without it only a fixed text is left.
    if (!manager) {
        return StringTables::lookup("Unknown display");
    }
    return displayName(uuid, manager->displays.value(), manager->settings->knownDisplays);
}

std::string SettingsModel::displayName(std::string_view uuid,
                                       const std::vector<DisplayInfo> &displays,
                                       const TextMap &remembered) {
    std::vector<DisplaySnapshot> snapshots;
    snapshots.reserve(displays.size());
    for (const DisplayInfo &display : displays) {
        snapshots.push_back(DisplaySnapshot{
            .uuid = display.uuid, .name = display.name, .frame = display.screen.frame});
    }
    return settingsDisplayName(uuid, snapshots, remembered);
}

} // namespace moorlane
