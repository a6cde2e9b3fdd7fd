// How the settings model decorates the rows of a dock's item list when it rebuilds its derived
// state. The tile list installs its decoration at launch (StackEntryDetails::install); until then
// the rows come back as the backend made them.
//
//     EntryDecoration::decorate(rows, settings.layout(dockID));
//
// Main thread only.
#pragma once

#include "Moorlane/settings/model/SettingsSnapshots.h"
#include "core/model/DockLayout.h"

#include <functional>
#include <vector>

namespace moorlane {

struct EntryDecoration {
    EntryDecoration() = delete;

    using Decorate =
        std::function<std::vector<DockEntry>(std::vector<DockEntry> rows, const DockLayout &)>;
    // Starts as the identity.
    static inline Decorate decorate = [](std::vector<DockEntry> rows, const DockLayout &) {
        return rows;
    };
};

} // namespace moorlane
