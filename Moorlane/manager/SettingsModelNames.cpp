#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/support/StringTables.h"

#include <algorithm>

namespace moorlane {

std::string SettingsModel::displayName(std::string_view uuid) const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        return StringTables::lookup("Unknown display");
    }
    return displayName(uuid, manager->displays.value(), manager->settings->knownDisplays);
}

std::string SettingsModel::displayName(std::string_view uuid,
                                       const std::vector<DisplayInfo> &displays,
                                       const std::map<std::string, std::string> &remembered) {
    const auto found = std::find_if(displays.begin(), displays.end(),
                                    [uuid](const DisplayInfo &d) { return d.uuid == uuid; });
    if (found == displays.end()) {
        const auto known = remembered.find(std::string(uuid));
        if (known != remembered.end() && !known->second.empty()) {
            return known->second;
        }
        return StringTables::lookup("Unknown display");
    }
    std::vector<const DisplayInfo *> sameName;
    for (const DisplayInfo &display : displays) {
        if (display.name == found->name) {
            sameName.push_back(&display);
        }
    }
    if (sameName.size() == 1) {
        return found->name;
    }
    // Left to right; of two at one left edge the one that reaches higher first.
    std::stable_sort(sameName.begin(), sameName.end(),
                     [](const DisplayInfo *a, const DisplayInfo *b) {
                         if (a->screen.frame.minX() != b->screen.frame.minX()) {
                             return a->screen.frame.minX() < b->screen.frame.minX();
                         }
                         return a->screen.frame.maxY() > b->screen.frame.maxY();
                     });
    const auto at = std::find(sameName.begin(), sameName.end(), &*found);
    return formatText("%@ (%d)", {found->name, static_cast<long long>(at - sameName.begin() + 1)});
}

} // namespace moorlane
