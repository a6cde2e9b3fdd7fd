// The options popover of a folder tile in the tile list: how the tile looks in the dock (its
// folder icon or a stack of its contents, a tint) and how its contents open and are ordered.
//
//     ui::Node options = FolderOptionsView{model, dockID, itemID};
//
// It keeps nothing: it reads the tile from the published settings on every draw (through the
// defaults, since absent fields mean them) and writes each change as one undo step to the list
// the dock shows when the change runs. A tile no longer at the top level of that list shows
// nothing. Main thread.
#pragma once

#include "core/model/DockItem.h"
#include "foundation/Uuid.h"
#include "platform/ui/Node.h"

#include <memory>
#include <optional>
#include <string>

namespace moorlane {

class SettingsModel;
class DockSettings;

struct FolderOptionsView {
    std::shared_ptr<SettingsModel> model;
    Uuid dockID;
    Uuid itemID;

    // The line under "View content as"; none for the styles that need none.
    static std::optional<std::string> caption(StackStyle style);
    // The top-level tile with that ID in the list the dock shows; group members are not looked at.
    static std::optional<DockItem> item(const DockSettings &settings, const Uuid &dockID,
                                        const Uuid &itemID);

    // The width of the option popovers, padding included.
    static constexpr double width = 330;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
