// The rows of a dock's tile list as the settings window shows them: group, spacer and folder
// rows get their titles, icons and second lines, an action sequence its step count; and a
// group's members as rows of their own.
//
//     rows = StackEntryDetails::decorated(std::move(rows), settings.layout(dockID));
//     StackEntryDetails::folderDetail(folder);       // "Grid · by date added, reversed"
//     StackEntryDetails::memberEntries(group);       // one row per member, missing apps marked
//
// install() makes decorated() the settings model's decoration of every dock's rows. Texts are
// looked up each time. Main thread only.
#pragma once

#include "Moorlane/settings/model/SettingsSnapshots.h"
#include "core/model/DockItem.h"
#include "core/model/DockLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace moorlane {

struct StackEntryDetails {
    StackEntryDetails() = delete;

    // Each row set from the layout's top-level tile of its ID (the first of a repeated ID);
    // rows without a tile, and tiles other than folders, groups, spacers and action sequences,
    // stay as they came. The order is kept.
    static std::vector<DockEntry> decorated(std::vector<DockEntry> rows, const DockLayout &layout);
    // "%@ · %@" of the style and the sort phrase, as "%@, reversed" against the key's natural
    // direction.
    static std::string folderDetail(const DockItem &folder);
    // "1 app" or "%d apps" when every member is an application (also for none), else items.
    static std::string groupDetail(const DockItem &group);
    // One row per member: its name or one made from where it points, its icon, and for an
    // application whose file is gone the missing mark. Checks the files each time it is asked.
    static std::vector<DockEntry> memberEntries(const DockItem &group);

    static std::string rowTitle(SpacerSize size);
    static std::string byPhrase(StackSortKey key);
    // "No steps yet", "1 step" or "%d steps".
    static std::string stepCount(std::int64_t count);

    // The settings model decorates its rows with decorated() from now on.
    static void install();
};

} // namespace moorlane
