// The details the settings list shows for stacks and folders. Stands in for the tile list's own
// until that list exists: the entries come back unchanged.
#pragma once

#include "Moorlane/settings/model/SettingsSnapshots.h"
#include "core/model/DockLayout.h"

#include <vector>

namespace moorlane {

struct StackEntryDetails {
    static std::vector<DockEntry> decorated(std::vector<DockEntry> entries,
                                            const DockLayout &layout) {
        static_cast<void>(layout);
        return entries;
    }
};

} // namespace moorlane
